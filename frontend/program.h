// The straight run of every program: front end, conversion, end.
#pragma once

#include <functional>

#include "frontend/front_end.h"

namespace txt2 {

// Gives 0 when the conversion completed, or the error number that ends the
// run by the run-time error report.
using Conversion = std::function<ErrorNumber(ConversionFiles& files, TextInput& keyboard)>;

// Runs the front end and then the conversion; returns the exit code.
int run_program(Platform& platform, const ConverterIdentity& identity,
                const Arguments& arguments, const Conversion& conversion);

}  // namespace txt2
