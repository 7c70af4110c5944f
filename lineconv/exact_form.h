// How a line converter writes a text line in its --exact form.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "text/text_output.h"

namespace txt2 {

// The state of one text line being written, across the chunks it is read in.
struct ExactLine {
  bool first = true;         // the next chunk starts the text line
  bool exact = true;         // false once a character could not be shown as it is
  std::int32_t lines = 0;    // output lines written for this text line so far
  std::uint32_t state = 0;   // the form's own, 0 at the start of each text line
};

// Writes the output lines of `chunk`, the next piece of one text line; `last` comes
// with the chunk that ends the text line (a chunk may be empty only then). A text line
// of at most 255 characters comes whole, as one chunk with `first` and `last`; a longer
// one in chunks of at most 255 characters, cut anywhere. Every output line written is
// at most 255 characters before its CR LF; `line.lines` counts them; the writer sets
// `line.first` to false after the first chunk.
using ExactWriter = ErrorNumber (*)(TextOutput& output, std::string_view chunk, bool last,
                                    ExactLine& line);

// The --exact form of a target: its fixed lines and its writer of text lines.
struct ExactForm {
  std::span<const std::string_view> header_lines;
  std::span<const std::string_view> footer_lines;
  ExactWriter write;
};

}  // namespace txt2
