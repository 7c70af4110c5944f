/*
 * Runs the line converter on the words and slash setting that CommandLine supplies, not on argv
 * directly.
 */
#include "lineconv/convert_lines.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  txt2::CommandLine line(argc, argv);
  return txt2::run_line_converter(
      txt2::system_platform(), txt2::pas_format,
      txt2::arguments_from(line.argc(), line.argv(), line.slash_options()));
}
