// What --help and --version print, and the refusal of a command line.
#pragma once

#include <string>

#include "frontend/arguments.h"
#include "frontend/converter_identity.h"

namespace txt2 {

constexpr int kRefusedExitCode = 1;

// "Uzycie: txt2bat [opcje] [plik_tekstowy [plik_BAT]]" and a line end.
std::string usage_line(const ConverterIdentity& identity);
std::string usage_text(const ConverterIdentity& identity);
std::string version_text(const ConverterIdentity& identity);

// The text to print for --help or --version; empty for every other request.
std::string information_asked(const ConverterIdentity& identity, const Arguments& arguments);

// For a refused command line: what is wrong, the usage line and where to
// read more, for the standard error.
std::string refusal_text(const ConverterIdentity& identity, Refusal refusal,
                         std::string_view refused);

}  // namespace txt2
