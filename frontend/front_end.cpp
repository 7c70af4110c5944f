/*
 * Leads the user from the command line to two open files. run_front_end shows the title, gets and
 * opens the input, then gets and creates the output, taking each name from the arguments or else
 * asking for it. The files are left in the caller's ConversionFiles, and a failure is shown on the
 * screen before its error number is returned. The order matters: create_output compares the output
 * name with the input already open.
 */
#include "frontend/front_end.h"

#include "frontend/names.h"
#include "frontend/screen.h"

namespace txt2 {

// The first two texts are the title shown at the start and the question asked when no output name
// was given. The values are string literals given by position, so two swapped ones would still
// compile.
const ConverterIdentity kTxt2ComIdentity{"Konwerter plikow TXT na COM z opoznieniem",
                                         "Podaj nazwe pliku COM >>",
                                         "txt2com", "COM",
                                         "program DOS typu COM, ktory wypisuje tekst znak po znaku"};
const ConverterIdentity kTxt2CppIdentity{"Konwerter plikow tekstowych na pliki CPP v 1.0",
                                         "Podaj nazwe pliku CPP >>",
                                         "txt2cpp", "CPP",
                                         "program w jezyku C z jednym printf na kazda linie tekstu"};
const ConverterIdentity kTxt2PasIdentity{"Konwerter plikow tekstowych na pliki PAS v 1.0",
                                         "Podaj nazwe pliku PAS >>",
                                         "txt2pas", "PAS",
                                         "program w Pascalu z jednym WRITELN na kazda linie tekstu"};
const ConverterIdentity kTxt2BatIdentity{"Konwerter plikow tekstowych na pliki BAT v 1.0",
                                         "Podaj nazwe pliku BAT >>",
                                         "txt2bat", "BAT",
                                         "plik wsadowy DOS z jednym echo na kazda linie tekstu"};
const ConverterIdentity kTxt2KvtIdentity{"Konwerter plikow tekstowych na pliki KVT v 1.0",
                                         "Podaj nazwe pliku KVT >>",
                                         "txt2kvt", "KVT",
                                         "skrypt KVT z jednym PiszL na kazda linie tekstu"};
const ConverterIdentity kTxt2LogIdentity{"Konwerter plikow tekstowych na pliki LOG v 1.0",
                                         "Podaj nazwe pliku LOG >>",
                                         "txt2log", "LOG",
                                         "plik LOG z jedna linia PISZ [ ] na kazda linie tekstu"};
const ConverterIdentity kTxt2BasIdentity{"Konwerter plikow tekstowych na pliki BAS v 1.0",
                                         "Podaj nazwe pliku BAS >>",
                                         "txt2bas", "BAS",
                                         "program w BASIC-u z jednym PRINT na kazda linie tekstu"};

namespace {

// Argument n when it was given, empty or not; or else the answer to
// `prompt`, exactly as typed.
std::string obtain_name(Platform& platform, const Arguments& arguments, std::size_t n,
                        std::string_view prompt, TextInput& keyboard) {
  // argument gives an empty view for a missing n too, so presence is asked for separately.
  if (has_argument(arguments, n)) return std::string(argument(arguments, n));
  show(platform, prompt);
  BoundedString answer;
  keyboard.read_line(answer);
  return answer.str();
}

}  // namespace

// Holds the message on the screen until a key is pressed. Each piece goes through show, so a
// pending break can end the run before the tone. tone_ms is multiplied by 1000 for the speaker:
// 200 is passed as 200000.
void show_failure_screen(Platform& platform, std::initializer_list<std::string_view> message,
                         unsigned tone_ms) {
  clear_screen(platform);
  set_text_color(platform, kFailureColor);
  for (std::string_view piece : message) show(platform, piece);
  show(platform, "\r\n");
  platform.speaker.tone(kFailureToneHz, tone_ms * 1000);
  platform.console.wait_for_key();
  // Nothing is written after the wait, so a break during it would otherwise go unnoticed here and
  // the file's error number would be returned instead.
  if (platform.console.break_pending()) end_by_break(platform);
}

// Refuses to write over the file being read. The open handle is compared with the new name, not
// one name with another; the comparison is skipped when the output is a standard handle, which is
// no file to look up by name.
ErrorNumber create_output(Platform& platform, ConversionFiles& files) {
  if (files.input.is_open && !names_standard_handle(files.output_name) &&
      platform.files.same_regular_file(files.input.handle, files.output_name)) {
    return kAccessDenied;
  }
  return files.output.create(platform, files.output_name);
}

int run_front_end(Platform& platform, const ConverterIdentity& identity,
                  const Arguments& arguments, TextInput& keyboard, ConversionFiles& files) {
  clear_screen(platform);
  show(platform, BoundedString::join({identity.title, "\r\n\r\n"}));

  files.input_name = obtain_name(platform, arguments, 1, kInputPrompt, keyboard);
  // Opened before the second question, so a missing input ends the run without asking for an
  // output or creating one.
  if (ErrorNumber e = files.input.open(platform, files.input_name); e != kOk) {
    show_failure_screen(platform, {kMissingFileMessage, shown_name(files.input_name)},
                        kInputFailureToneMs);
    return e;
  }

  files.output_name = obtain_name(platform, arguments, 2, identity.output_prompt, keyboard);
  if (ErrorNumber e = create_output(platform, files); e != kOk) {
    BoundedString message = BoundedString::join(
        {"Blad dysku lub plik ", shown_name(files.output_name), " jest otwarty przez inny program"});
    show_failure_screen(platform, {message.view()}, kOutputFailureToneMs);
    return e;
  }
  return 0;
}

}  // namespace txt2
