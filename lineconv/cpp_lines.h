// The lines that both forms of the C program share.
#pragma once

#include <string_view>

namespace txt2 {

inline constexpr std::string_view kCppInclude = "#include <stdio.h>";
inline constexpr std::string_view kCppTitle =
    "/* Ten plik zostal zrobiony przy pomocy konwertera plikow TXT na CPP v 1.0 */";
inline constexpr std::string_view kCppCredit =
    "/* Autorami konwerterow plikow txt2 sa tworcy projektu txt2 */";

}  // namespace txt2
