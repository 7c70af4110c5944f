/*
 * Joins the pieces compose_pieces gives for a text line, in their order, into one string for
 * tests.
 */
#include "lineconv/testing/compose_line.h"

#include "lineconv/convert_lines.h"

namespace txt2 {

BoundedString compose_line(const TargetFormat& format, std::string_view text_line) {
  BoundedString line;
  ComposedLine pieces = compose_pieces(format, text_line);
  for (std::string_view piece : pieces.view()) line.append(piece);
  return line;
}

}  // namespace txt2
