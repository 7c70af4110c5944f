#include "frontend/program.h"

#include "frontend/runtime_error.h"
#include "frontend/screen.h"
#include "frontend/usage.h"

namespace txt2 {

int run_program(Platform& platform, const ConverterIdentity& identity,
                const Arguments& arguments, const Conversion& conversion) {
  if (arguments.request == Request::kRefused) {
    platform.process.write_standard_error(refusal_text(identity, arguments));
    return kRefusedExitCode;
  }
  if (arguments.code_page != 0 && arguments.request == Request::kConvert) {
    Arguments refused = arguments;
    refused.refusal = Refusal::kUnknownCodePage;
    refused.refused = std::to_string(arguments.code_page);
    platform.process.write_standard_error(refusal_text(identity, refused));
    return kRefusedExitCode;
  }
  if (std::string text = information_asked(identity, arguments); !text.empty()) {
    // A text that cannot be written ends the run as any failed write does.
    ErrorNumber error = platform.process.write_standard_output(text);
    return error == kOk ? 0 : report_runtime_error(platform, error);
  }
  TextInput keyboard = console_input(platform);
  ConversionFiles files;
  if (int code = run_front_end(platform, identity, arguments, keyboard, files); code != 0) {
    return code;
  }
  ErrorNumber error = conversion(files, keyboard);
  // A Ctrl-C during the conversion, which shows nothing more on the screen,
  // is noticed as it ends.
  if (platform.console.break_pending()) end_by_break(platform);
  if (error != kOk) return report_runtime_error(platform, error);
  return 0;
}

}  // namespace txt2
