// The conversion of txt2com, a DOS COM program that types the text: the
// generator's parts, for its own file and its tests (comgen/txt2com.h is
// the whole program).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/error_number.h"
#include "strings/bounded_string.h"

namespace txt2 {

struct Arguments;
struct ConversionFiles;
struct ConverterIdentity;
struct Platform;
struct TextInput;

// txt2com at the front end.
extern const ConverterIdentity kTxt2ComIdentity;

constexpr std::string_view kPausePrompt = "Podaj opoznienie ( od 1 do 5, 0-brak ) >> ";
constexpr std::string_view kReopenFailure = "Blad nr : ";
constexpr int kMaxPause = 5;
// A text whose image would not fit: "... najwyzej 10836 znakow (opcja
// --compact)" (or 5001); with --compact "... najwyzej 64991 znakow".
constexpr std::string_view kTextTooLong = "Tekst jest za dlugi na program COM: najwyzej ";
constexpr std::string_view kCharacters = " znakow";
constexpr std::string_view kCompactHint = " (opcja --compact)";
// The line under it: what counts as a character there.
constexpr std::string_view kLineEndsCount =
    "Koniec linii (CR LF, takze samo LF) to dwa znaki programu COM";
// A COM program is no text to show: the standard output as the output is
// refused where it is a terminal, as compressors refuse it, with this line
// and kTerminalExitCode.
constexpr std::string_view kNotToTerminal =
    "Program COM nie trafi na terminal: podaj nazwe pliku COM albo uzyj > PLIK.COM";
constexpr int kTerminalExitCode = 1;
// DOS's "insufficient memory", which it gives a COM program too big to load.
constexpr ErrorNumber kTextTooLongExitCode = kInsufficientMemory;

// How a run of the generator ends: one of three, with the number that goes
// with it.
struct [[nodiscard]] ComEnd {
  enum class Kind : std::uint8_t {
    kWritten,       // the image is written and both files closed; `number` 0
    kShown,         // an end the generator has shown itself; `number` is the exit code
    kRuntimeError,  // `number` ends the run by the run-time error report
  };
  Kind kind = Kind::kWritten;
  ErrorNumber number = kOk;
};

// The pause 0..5 from the first character of argument 3, or else from the
// first character of the answer to the pause prompt.
int read_pause(Platform& platform, const Arguments& arguments, TextInput& keyboard);

// The wait after each character: MOV AH,86h; MOV CX,pause; INT 15h.
// Empty for pause 0.
BoundedString make_delay_code(int pause);

// Opens again each file that is a regular file, builds the COM image in
// memory (the records image: for each typed character MOV AH,02h; MOV DL,c;
// INT 21h; the delay code; then the end record; with --compact the loop and
// the characters), writes it in blocks and closes both files. Two ends are
// the generator's own, each with the output abandoned (an existing file as
// it was, one the run made removed): a failed second open, shown with its
// number and the alarm, ends with that number; a text whose image would be
// larger than kComImageLimit, reported on the screen, with 8; and a
// terminal as the output, refused before anything is asked, with
// kTerminalExitCode.
ComEnd generate_com_program(Platform& platform, ConversionFiles& files, const Arguments& arguments,
                            TextInput& keyboard);

// Five cycles of silence and a 60 Hz tone, about 3.6 seconds; no time at
// all where the speaker is silent.
void sound_alarm(Platform& platform);

}  // namespace txt2
