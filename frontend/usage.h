// What --help and --version print.
#pragma once

#include <string>

#include "frontend/arguments.h"
#include "frontend/front_end.h"

namespace txt2 {

std::string usage_text(const ConverterIdentity& identity);
std::string version_text(const ConverterIdentity& identity);

// The text to print when the one and only argument is --help or --version;
// empty for every other command line, which names files as always.
std::string information_asked(const ConverterIdentity& identity, const Arguments& arguments);

}  // namespace txt2
