// What every program does around its conversion: heading, file names,
// opening the input, creating the output, the failure screens.
#pragma once

#include <initializer_list>
#include <string_view>

#include "dialogue/arguments.h"
#include "strings/bounded_string.h"
#include "dialogue/converter_identity.h"
#include "text/text_input.h"
#include "text/text_output.h"
#include "platform/platform.h"

namespace txt2 {

constexpr std::string_view kInputPrompt = "Podaj nazwe pliku tekstowego >>";
constexpr std::string_view kMissingFileMessage = "Brak pliku :";
constexpr unsigned kFailureToneHz = 100;
constexpr unsigned kInputFailureToneMs = 400;
constexpr unsigned kOutputFailureToneMs = 100;
constexpr int kFailureColor = 5;

// Both names exactly as given, and both files open. A name is a view of
// its argument, or of the answer typed for it, kept here; so is the room
// in which a regular file or a pipe is read or written in large blocks.
struct ConversionFiles {
  std::string_view input_name;
  std::string_view output_name;
  BoundedString input_answer;
  BoundedString output_answer;
  TextInput input;
  TextOutput output;
  InputRoom input_room;
  OutputRoom output_room;
  // What the conversion tells, in words, of the error it ends the run with,
  // for the line under the run-time error line; empty: the number's own.
  BoundedString error_cause;
};

// Runs the front end up to the conversion. Returns 0 when `files` are ready;
// otherwise a failure screen has been shown and the run ends with the
// returned exit code, the error number of the failed open.
int run_front_end(Platform& platform, const ConverterIdentity& identity, const Arguments& arguments,
                  TextInput& keyboard, ConversionFiles& files);

// Opens `output` by `name` (the standard output for an empty name or "-")
// and asks the system whether what it opened is the file open as `input`:
// the same file is refused with 5, since writing it would destroy the text
// being read, and a question the system cannot answer with the error it
// met. A refused output is abandoned, and a file the run made removed.
// `same`, when given, tells whether the refusal was for the same file.
[[nodiscard]] ErrorNumber open_output(Platform& platform, const TextInput& input,
                                      std::string_view name, TextOutput& output,
                                      bool* same = nullptr);

// Clears the screen, shows the message pieces in magenta and a line end,
// then `cause` (when not empty) and a line end, sounds 100 Hz for
// `tone_ms` and waits for a key, which it takes.
void show_failure_screen(Platform& platform, std::initializer_list<std::string_view> message,
                         unsigned tone_ms, std::string_view cause = {});

}  // namespace txt2
