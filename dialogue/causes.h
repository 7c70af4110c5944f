// The line that says, in words, why a file could not be opened or why a
// run ended by a run-time error, and what to do: shown under the fixed
// line of the failure, where that line goes.
#pragma once

#include <string_view>

#include "platform/error_number.h"
#include "platform/files.h"

namespace txt2 {

// What is known of a failed open besides its error number.
struct OpenFailure {
  ErrorNumber error = kOk;
  NameKind kind = NameKind::kUnknown;  // what the name leads to
  bool creating = false;               // the output, not the text
  bool same_as_text = false;           // the output would be the text itself
};

// The cause of a failed open, for the line under "Brak pliku :NAME" or
// "Blad dysku lub plik NAME jest otwarty przez inny program".
std::string_view open_failure_cause(const OpenFailure& failure);

// The error of a run-time error (or of txt2com's second open) in words,
// for the line under its own.
std::string_view error_cause(ErrorNumber error);

}  // namespace txt2
