/*
 * Builds strings by copying only what fits; join leaves the cut to append.
 */
#include "strings/bounded_string.h"

#include <algorithm>
#include <cstring>

namespace txt2 {

BoundedString::BoundedString(std::string_view text, std::size_t capacity) {
  // At most 255, so the count fits both data_ and the one-byte length_.
  std::size_t keep = std::min({text.size(), capacity, kMaxStringLength});
  if (keep > 0) std::memcpy(data_, text.data(), keep);
  length_ = static_cast<std::uint8_t>(keep);
}

BoundedString BoundedString::join(std::initializer_list<std::string_view> pieces) {
  BoundedString result;
  for (std::string_view piece : pieces) result.append(piece);
  return result;
}

}  // namespace txt2
