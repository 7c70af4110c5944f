/*
 * Runs the shared line converter with txt2bat's identity and format; its result becomes the exit
 * code.
 */
#include "lineconv/convert_lines.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  txt2::PosixPlatform system;
  return txt2::run_line_converter(system.platform(), txt2::kTxt2BatIdentity, txt2::bat_format,
                                  txt2::arguments_from(argc, argv));
}
