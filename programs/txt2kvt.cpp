#include "lineconv/line_converters.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  txt2::CommandLine line(argc, argv);
  return txt2::run_line_converter(txt2::system_platform(), txt2::kvt_format, line.argc(),
                                  line.argv(), line.slash_options());
}
