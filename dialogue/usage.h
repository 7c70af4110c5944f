// What --help and --version print, and the refusal of a command line.
#pragma once

#include "dialogue/arguments.h"
#include "dialogue/converter_identity.h"
#include "strings/text_buffer.h"

namespace txt2 {

constexpr int kRefusedExitCode = 1;

// The help; with `slash_options` (Windows) each option is also named as it
// is spelled with '/'.
TextBuffer usage_text(const ConverterIdentity& identity, bool slash_options = false);
TextBuffer version_text(const ConverterIdentity& identity);

// The text to print for --help or --version; empty for every other request.
TextBuffer information_asked(const ConverterIdentity& identity, const Arguments& arguments);

// For a refused command line: what is wrong, the usage line and where to
// read more, for the standard error; empty for Refusal::kNone.
TextBuffer refusal_text(const ConverterIdentity& identity, Refusal refusal,
                        std::string_view refused);

}  // namespace txt2
