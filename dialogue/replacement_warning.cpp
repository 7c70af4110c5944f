/*
 * Builds the warning about replaced characters, with the Polish noun that fits their count.
 */
#include "dialogue/replacement_warning.h"

namespace txt2 {

std::string_view characters_noun(std::uint64_t count) {
  // Compared whole, not by its last digit: 21 takes "znakow".
  if (count == 1) return "znak";
  unsigned last = static_cast<unsigned>(count % 10);
  unsigned last_two = static_cast<unsigned>(count % 100);
  // 1002 ends in 2 and takes "znaki"; 1012 ends in 12 and takes "znakow".
  if (last >= 2 && last <= 4 && !(last_two >= 12 && last_two <= 14)) return "znaki";
  return "znakow";
}

TextBuffer replacement_warning(unsigned code_page, std::uint64_t replaced) {
  TextBuffer text;
  text.append("Uwaga: ").append_number(replaced).append(' ').append(characters_noun(replaced));
  text.append(" bez odpowiednika w stronie kodowej ").append_number(code_page);
  text.append(" zastapiono znakiem ?");
  return text;
}

}  // namespace txt2
