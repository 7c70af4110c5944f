// Text values of 0 to 255 single-byte characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace txt2 {

constexpr std::size_t kMaxStringLength = 255;

// Assigning keeps the first characters up to the capacity; joining keeps
// the first 255. Nothing is ever reported: the rest is simply dropped.
class BoundedString {
 public:
  // Empty; the unused characters are left as they are, since a line is
  // made many times over in the conversion loops.
  BoundedString() {}
  // The first `capacity` characters of `text` (capacity 1 to 255).
  BoundedString(std::string_view text, std::size_t capacity = kMaxStringLength);

  // The pieces joined, of which the first 255 characters remain.
  static BoundedString join(std::initializer_list<std::string_view> pieces);

  // Inline: the text reader appends a run of its block for every line.
  void append(std::string_view text) {
    std::size_t keep =
        text.size() < kMaxStringLength - length_ ? text.size() : kMaxStringLength - length_;
    if (keep > 0) std::memcpy(data_ + length_, text.data(), keep);
    length_ = static_cast<std::uint8_t>(length_ + keep);
  }
  void push_back(char c) {
    if (length_ < kMaxStringLength) data_[length_++] = c;
  }
  void clear() { length_ = 0; }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::string_view view() const { return std::string_view(data_, length_); }
  operator std::string_view() const { return view(); }

 private:
  char data_[kMaxStringLength];
  std::uint8_t length_ = 0;
};

}  // namespace txt2
