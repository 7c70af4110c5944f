#include "dialogue/program.h"

#include "dialogue/line_editor.h"
#include "dialogue/replacement_warning.h"
#include "dialogue/runtime_error.h"
#include "dialogue/screen.h"
#include "dialogue/usage.h"
#include "text/dos_code_pages.h"
#include "text/names.h"

namespace txt2 {
namespace {

Platform* g_platform = nullptr;
TextOutput* g_output = nullptr;  // the output of the run, while it lasts

struct RunOutput {
  explicit RunOutput(TextOutput& output) { g_output = &output; }
  ~RunOutput() { g_output = nullptr; }
  RunOutput(const RunOutput&) = delete;
  RunOutput& operator=(const RunOutput&) = delete;
};

// A text of the run that cannot grow: the run-time error rule with 8.
void end_without_memory() {
  if (g_output != nullptr) g_output->hand_over_whole_blocks();
  report_runtime_error(*g_platform, kInsufficientMemory);
  g_platform->process.exit(kInsufficientMemory);
}

// The error that ends the run in words: what the conversion told of it, or
// for a text that is not UTF-8 the line where it stops being so; empty for
// the error number's own words.
BoundedString cause_of_error(ErrorNumber error, const ConversionFiles& files,
                             const TextDecoder& decoder) {
  if (!files.error_cause.empty()) return files.error_cause;
  if (error != kInvalidData || decoder.page == nullptr || !decoder.line_known) {
    return BoundedString();
  }
  TextBuffer words("Linia ");
  words.append_number(current_line(decoder));
  words.append(" tekstu nie jest w UTF-8: tekst w stronie kodowej DOS konwertuj bez --codepage");
  return BoundedString(words.view());
}

}  // namespace

int run_program(Platform& platform, const ConverterIdentity& identity, const Arguments& given,
                const Conversion& conversion) {
  g_platform = &platform;
  when_text_cannot_grow(end_without_memory);
  Arguments arguments = given;
  refuse_extra_words(arguments, identity.third_argument.empty() ? 2 : 3);
  if (arguments.request == Request::kRefused) {
    platform.process.write_standard_error(
        refusal_text(identity, arguments.refusal, shown_name(platform, arguments.refused)));
    return kRefusedExitCode;
  }
  if (TextBuffer text = information_asked(identity, arguments); !text.empty()) {
    // A text that cannot be written ends the run as any failed write does.
    ErrorNumber error = platform.process.write_standard_output(text);
    return error == kOk ? 0 : report_runtime_error(platform, error);
  }
  // Some 17 KiB, kept off the stack and untouched without --codepage.
  static CodePage page;
  TextDecoder decoder;
  ConversionFiles files;
  if (arguments.code_page != 0) {
    // The list is fixed and each of its pages built in: a page off it is a
    // refused command line, one on it always converts.
    const DosCodePageTable* table = dos_code_page_table(arguments.code_page);
    if (table == nullptr) {
      TextBuffer number;
      number.append_number(arguments.code_page);
      platform.process.write_standard_error(
          refusal_text(identity, Refusal::kUnknownCodePage, number));
      return kRefusedExitCode;
    }
    make_code_page(*table, page);
    decoder.page = &page;
    files.input.decoder = &decoder;
  } else {
    files.input.look_for_utf8 = true;
  }
  TextInput keyboard = console_input(platform);
  RunOutput run_output(files.output);
  if (int code = run_front_end(platform, identity, arguments, keyboard, files); code != 0) {
    return code;
  }
  ErrorNumber error = conversion(files, keyboard);
  // A Ctrl-C during the conversion, which shows nothing more on the screen,
  // is noticed as it ends.
  if (platform.console.break_pending()) {
    // The file holds every whole block written before the break, however
    // large the blocks it is written in.
    files.output.hand_over_whole_blocks();
    end_by_break(platform);
  }
  if (decoder.replaced > 0) show_line(platform, replacement_warning(page.number, decoder.replaced));
  if (error == kOk && files.input.utf8_seen) show_line(platform, kUtf8Warning);
  // Only now, the run complete, does the new output take its name.
  if (error == kOk) error = platform.files.put_output_in_place();
  if (error == kBreakInterrupted && platform.console.break_pending()) end_by_break(platform);
  if (error != kOk) {
    // The file holds every whole block written before the error, however
    // large the blocks it is written in.
    files.output.hand_over_whole_blocks();
    return report_runtime_error(platform, error, names_standard_handle(files.output_name),
                                cause_of_error(error, files, decoder));
  }
  return 0;
}

}  // namespace txt2
