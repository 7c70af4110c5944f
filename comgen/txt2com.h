// txt2com as a whole: what its entry point, the tests and the fuzz targets call.
#pragma once

namespace txt2 {

struct Arguments;
struct Platform;

// The whole txt2com program; gives the exit code.
int run_txt2com(Platform& platform, const Arguments& arguments);

// The same on the words of the command line, the program's name first;
// `slash_options`: the system's users also spell options with '/'.
int run_txt2com(Platform& platform, int argc, const char* const* argv, bool slash_options);

}  // namespace txt2
