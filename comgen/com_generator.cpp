#include "comgen/com_generator.h"

#include "comgen/com_image.h"
#include "comgen/txt2com.h"
#include "dialogue/arguments.h"
#include "dialogue/causes.h"
#include "dialogue/converter_identity.h"
#include "dialogue/front_end.h"
#include "dialogue/line_editor.h"
#include "dialogue/program.h"
#include "dialogue/runtime_error.h"
#include "dialogue/screen.h"
#include "platform/platform.h"
#include "strings/text_buffer.h"
#include "text/text_input.h"
#include "text/text_output.h"

namespace txt2 {

const ConverterIdentity kTxt2ComIdentity{
    "Konwerter plikow TXT na COM z opoznieniem",
    "Podaj nazwe pliku COM >>",
    "txt2com",
    "COM",
    "program DOS typu COM, ktory wypisuje tekst znak po znaku",
    "opoznienie",
    "Opoznienie po kazdym znaku: od 1 do 5 (0 - brak); bez trzeciego argumentu\n"
    "program pyta o nie. Program COM miesci najwyzej 10836 znakow tekstu (5001\n"
    "z opoznieniem); z opcja --compact trzyma tekst jako dane za krotka petla\n"
    "i miesci 64991 znakow przy kazdym opoznieniu.\n"};

namespace {

// n units of 65,536 microseconds: the interval whose high word is n.
constexpr std::uint32_t units(std::uint16_t n) {
  return std::uint32_t{n} << 16;
}

// A silence of n units, timed by the speaker: where nobody can hear it
// (no terminal) it takes no time, like the tones around it.
void wait_units(Platform& platform, std::uint16_t n) {
  platform.speaker.silence(units(n));
}

constexpr int kAlarmCycles = 5;
constexpr std::uint16_t kAlarmSilenceUnits = 4;
constexpr std::uint16_t kAlarmToneUnits = 7;
constexpr unsigned kAlarmHz = 60;

// A failed reopen is shown with its number and the alarm.
void report_reopen_failure(Platform& platform, ErrorNumber error) {
  show_after_break_check(platform, kReopenFailure);
  show_line(platform, TextBuffer().append_number(error));
  show_line(platform, error_cause(error));
  sound_alarm(platform);
}

// Opens both files again, each that is a regular file. Nothing has been
// written through the first open of the output, which is released as it
// stands (a system may refuse a second writer while it is open); the new
// file made for it goes as the second open makes another.
ErrorNumber open_again(Platform& platform, ConversionFiles& files) {
  // Only a regular file is opened again, from its first byte: a FIFO, a
  // pipe or a device keeps the open it has, which alone holds its bytes.
  if (platform.files.is_regular_file(files.input.handle)) {
    if (ErrorNumber e = files.input.open(platform, files.input_name); e != kOk) return e;
  }
  if (platform.files.is_regular_file(files.output.handle)) {
    files.output.release();
    if (ErrorNumber e = open_output(platform, files.input, files.output_name, files.output);
        e != kOk) {
      return e;
    }
  }
  return kOk;
}

// The text does not fit a COM program: said below what the screen shows,
// in the failure colour with the short failure tone, and no key waited for.
void report_text_too_long(Platform& platform, const ComImage& image) {
  set_text_color(platform, kFailureColor);
  TextBuffer line(kTextTooLong);
  line.append_number(image.most).append(kCharacters);
  if (!image.compact) line.append(kCompactHint);
  show_line(platform, line);
  show_line(platform, kLineEndsCount);
  platform.speaker.tone(kFailureToneHz, kOutputFailureToneMs * 1000);
}

}  // namespace

int read_pause(Platform& platform, const Arguments& arguments, TextInput& keyboard) {
  char answer = '\0';
  if (has_argument(arguments, 3)) {
    if (std::string_view given = argument(arguments, 3); !given.empty()) answer = given[0];
  } else {
    show_after_break_check(platform, kPausePrompt);
    BoundedString first;
    // The answer is what was read: no error of the keyboard ends the run.
    static_cast<void>(keyboard.read_text(1, first));
    if (!first.empty()) answer = first.view()[0];
  }
  int pause = answer >= '0' && answer <= '9' ? answer - '0' : 0;
  return pause > kMaxPause ? kMaxPause : pause;
}

BoundedString make_delay_code(int pause) {
  if (pause == 0) return BoundedString();
  const char code[] = {'\xB4', '\x86', '\xB9', static_cast<char>(pause), '\x00', '\xCD', '\x15'};
  return BoundedString(std::string_view(code, sizeof code));
}

void sound_alarm(Platform& platform) {
  for (int cycle = 1; cycle <= kAlarmCycles; ++cycle) {
    wait_units(platform, kAlarmSilenceUnits);
    platform.speaker.tone(kAlarmHz, units(kAlarmToneUnits));
  }
}

ComEnd generate_com_program(Platform& platform, ConversionFiles& files, const Arguments& arguments,
                            TextInput& keyboard) {
  using Kind = ComEnd::Kind;
  if (platform.files.is_terminal(files.output.handle)) {
    files.output.abandon();
    set_text_color(platform, kFailureColor);
    show_line(platform, kNotToTerminal);
    return {Kind::kShown, kTerminalExitCode};
  }
  int pause = read_pause(platform, arguments, keyboard);
  // Some 64 KiB, kept off the stack.
  static ComImage image;
  if (arguments.compact) {
    start_compact_image(image, pause);
  } else {
    start_image(image, make_delay_code(pause));
  }

  if (ErrorNumber e = open_again(platform, files); e != kOk) {
    // Released by now or not, the output is left as it was; made, removed.
    files.output.release();
    platform.files.discard_output();
    report_reopen_failure(platform, e);
    return {Kind::kShown, e};
  }

  // The first byte gets its record whatever it is, a SUB included; the
  // rest run up to a SUB. Reading stops at the first byte that does not fit.
  // An empty text gives the records image the SUB that reading past the end
  // gives, as DOS's program typed it; the compact image types nothing.
  std::uint8_t first;
  if (ErrorNumber e = files.input.read_char(first); e != kOk) return {Kind::kRuntimeError, e};
  const bool empty = first == kEndOfText && files.input.exhausted;
  bool fits = (empty && image.compact) ||
              add_records(image, std::string_view(reinterpret_cast<char*>(&first), 1));
  while (fits) {
    std::string_view run;
    if (ErrorNumber e = files.input.read_bytes(run); e != kOk) return {Kind::kRuntimeError, e};
    if (run.empty()) break;
    fits = add_records(image, run);
  }
  ComEnd end;
  if (!fits) {
    // Nothing has been written: the output stays as it was, and no
    // character of the text was replaced in it.
    files.output.abandon();
    if (files.input.decoder != nullptr) files.input.decoder->replaced = 0;
    report_text_too_long(platform, image);
    end = {Kind::kShown, kTextTooLongExitCode};
  } else if (ErrorNumber e = write_image(image, files.output); e != kOk) {
    return {Kind::kRuntimeError, e};
  }
  if (ErrorNumber e = files.input.close(); e != kOk) return {Kind::kRuntimeError, e};
  if (files.output.is_open) {
    if (ErrorNumber e = files.output.close(); e != kOk) return {Kind::kRuntimeError, e};
  }
  return end;
}

int run_txt2com(Platform& platform, const Arguments& arguments) {
  ComEnd end;
  int code = run_program(platform, kTxt2ComIdentity, arguments,
                         [&](ConversionFiles& files, TextInput& keyboard) {
                           end = generate_com_program(platform, files, arguments, keyboard);
                           return end.kind == ComEnd::Kind::kRuntimeError ? end.number : kOk;
                         });
  return code == 0 && end.kind == ComEnd::Kind::kShown ? end.number : code;
}

int run_txt2com(Platform& platform, int argc, const char* const* argv, bool slash_options) {
  return run_txt2com(platform, arguments_from(argc, argv, slash_options));
}

}  // namespace txt2
