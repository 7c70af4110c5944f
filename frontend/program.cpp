#include "frontend/program.h"

#include "frontend/runtime_error.h"

namespace txt2 {

int run_program(Platform& platform, const ConverterIdentity& identity,
                const Arguments& arguments, const Conversion& conversion) {
  TextInput keyboard = console_input(platform);
  ConversionFiles files;
  if (int code = run_front_end(platform, identity, arguments, keyboard, files); code != 0) {
    return code;
  }
  if (ErrorNumber error = conversion(files, keyboard); error != kOk) {
    return report_runtime_error(platform, error);
  }
  return 0;
}

}  // namespace txt2
