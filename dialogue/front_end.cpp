#include "dialogue/front_end.h"

#include "dialogue/causes.h"
#include "dialogue/screen.h"
#include "text/names.h"

namespace txt2 {

namespace {

// Argument n when it was given, empty or not; or else the answer to
// `prompt`, exactly as typed, kept in `answer`.
std::string_view obtain_name(Platform& platform, const Arguments& arguments, std::size_t n,
                             std::string_view prompt, TextInput& keyboard, BoundedString& answer) {
  if (has_argument(arguments, n)) return argument(arguments, n);
  show_after_break_check(platform, prompt);
  answer.clear();
  // The answer is what was read: no error of the keyboard ends the run.
  static_cast<void>(keyboard.read_line(answer));
  return answer.view();
}

// Why the open of `name` failed, in words.
std::string_view cause_of(Platform& platform, std::string_view name, OpenFailure failure) {
  failure.kind =
      name_fits(platform.files, name) ? platform.files.name_kind(name) : NameKind::kTooLong;
  return open_failure_cause(failure);
}

}  // namespace

void show_failure_screen(Platform& platform, std::initializer_list<std::string_view> message,
                         unsigned tone_ms, std::string_view cause) {
  clear_screen(platform);
  set_text_color(platform, kFailureColor);
  for (std::string_view piece : message) show_after_break_check(platform, piece);
  show_after_break_check(platform, "\r\n");
  if (!cause.empty()) show_line(platform, cause);
  platform.speaker.tone(kFailureToneHz, tone_ms * 1000);
  platform.console.wait_for_key();
  if (platform.console.break_pending()) end_by_break(platform);
}

ErrorNumber open_output(Platform& platform, const TextInput& input, std::string_view name,
                        TextOutput& output, bool* same_file) {
  if (ErrorNumber e = output.create(platform, name); e != kOk) return e;
  if (!input.is_open) return kOk;
  bool same = false;
  ErrorNumber e = platform.files.same_regular_file(input.handle, output.handle, same);
  if (e == kOk && !same) return kOk;
  output.abandon();
  if (same_file != nullptr) *same_file = e == kOk;
  return e != kOk ? e : kAccessDenied;
}

int run_front_end(Platform& platform, const ConverterIdentity& identity, const Arguments& arguments,
                  TextInput& keyboard, ConversionFiles& files) {
  clear_screen(platform);
  show_after_break_check(platform, BoundedString::join({identity.title, "\r\n\r\n"}));

  files.input.room = &files.input_room;
  files.output.room = &files.output_room;
  files.input_name =
      obtain_name(platform, arguments, 1, kInputPrompt, keyboard, files.input_answer);
  if (ErrorNumber e = files.input.open(platform, files.input_name); e != kOk) {
    show_failure_screen(platform, {kMissingFileMessage, shown_name(platform, files.input_name)},
                        kInputFailureToneMs, cause_of(platform, files.input_name, {e}));
    return e;
  }
  platform.console.text_comes_from(files.input.handle);

  files.output_name =
      obtain_name(platform, arguments, 2, identity.output_prompt, keyboard, files.output_answer);
  bool same = false;
  if (ErrorNumber e = open_output(platform, files.input, files.output_name, files.output, &same);
      e != kOk) {
    BoundedString message =
        BoundedString::join({"Blad dysku lub plik ", shown_name(platform, files.output_name),
                             " jest otwarty przez inny program"});
    show_failure_screen(platform, {message.view()}, kOutputFailureToneMs,
                        cause_of(platform, files.output_name, {e, {}, true, same}));
    return e;
  }
  return 0;
}

}  // namespace txt2
