// The warning after a run that wrote characters of the text as '?', because
// the code page of --codepage has no counterpart for them.
#pragma once

#include <cstdint>
#include <string_view>

#include "strings/text_buffer.h"

namespace txt2 {

// The noun after a count of characters, as Polish takes it: 1 znak; 2, 3,
// 4, 22, 104 znaki; 0, 5, 11, 12, 13, 14, 25, 112 znakow.
std::string_view characters_noun(std::uint64_t count);

// "Uwaga: N znakow bez odpowiednika w stronie kodowej 852 zastapiono znakiem ?",
// with the noun N takes.
TextBuffer replacement_warning(unsigned code_page, std::uint64_t replaced);

}  // namespace txt2
