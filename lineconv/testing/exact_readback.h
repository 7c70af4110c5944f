// For the tests: what the lines of an exact form print, read as the target
// language reads them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace txt2 {

// The bytes the output lines of one text line print (its line end "\n"
// included), or false when a line is not what the form writes: an
// unescaped quote, a trigraph, a piece that does not end as it must.
bool printed_by_c(const std::vector<std::string>& lines, std::string& out);
bool printed_by_pascal(const std::vector<std::string>& lines, std::string& out);
bool printed_by_basic(const std::vector<std::string>& lines, std::string& out);

// What a terminal shows of a text line that holds tabs, as `cat` shows it:
// each tab as the blanks up to the next stop of 8 columns, a control byte in
// no column (a backspace one back), and each character in one, a character
// of a text in UTF-8 being its bytes (with `single_byte`, each byte).
std::string tabs_expanded(std::string_view text, bool single_byte);

// The statements of a whole --exact Pascal file, the lines between the
// fixed ones, or false when it is not the form's frame: the program's two
// heading lines, procedures Czesc1, Czesc2, ... of at most `part_size`
// statements each (all full but the last), then a main block calling each
// once, in order.
bool pascal_statements(const std::vector<std::string>& file, std::size_t part_size,
                       std::vector<std::string>& statements);

}  // namespace txt2
