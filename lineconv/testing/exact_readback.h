// For the tests: what the lines of an exact form print, read as the target
// language reads them.
#pragma once

#include <string>
#include <vector>

namespace txt2 {

// The bytes the output lines of one text line print (its line end "\n"
// included), or false when a line is not what the form writes: an
// unescaped quote, a trigraph, a piece that does not end as it must.
bool printed_by_c(const std::vector<std::string>& lines, std::string& out);
bool printed_by_pascal(const std::vector<std::string>& lines, std::string& out);
bool printed_by_basic(const std::vector<std::string>& lines, std::string& out);

}  // namespace txt2
