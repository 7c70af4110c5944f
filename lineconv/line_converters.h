// The six line converters as wholes: what their entry points, the tests and
// the fuzz targets call.
#pragma once

namespace txt2 {

struct Arguments;
struct Platform;
struct TargetFormat;

// The targets, one for each program (lineconv/target_format.h tells what
// they hold).
extern const TargetFormat cpp_format;
extern const TargetFormat pas_format;
extern const TargetFormat bas_format;
extern const TargetFormat bat_format;
extern const TargetFormat kvt_format;
extern const TargetFormat log_format;

// A whole line converter program; gives the exit code.
int run_line_converter(Platform& platform, const TargetFormat& format, const Arguments& arguments);

// The same on the words of the command line, the program's name first;
// `slash_options`: the system's users also spell options with '/'.
int run_line_converter(Platform& platform, const TargetFormat& format, int argc,
                       const char* const* argv, bool slash_options);

}  // namespace txt2
