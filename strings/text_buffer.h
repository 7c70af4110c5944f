// A text put together from pieces and numbers: the usage and refusal texts,
// the reports and warnings, a name as the screen shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace txt2 {

// What a text that cannot grow (no memory) calls: it never goes on cut
// short. The program sets an end that does not return (the run-time error
// rule, 8); until one is set, such a text aborts.
void when_text_cannot_grow(void (*end)());

// Held in place up to kInlineSize bytes, so that a run's messages need no
// heap; a longer text (a long name, --help) grows on the heap. Should the
// heap run out, the run ends by when_text_cannot_grow.
class TextBuffer {
 public:
  static constexpr std::size_t kInlineSize = 512;

  TextBuffer() = default;
  explicit TextBuffer(std::string_view text) { append(text); }
  TextBuffer(TextBuffer&& other) noexcept;
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  TextBuffer& operator=(TextBuffer&&) = delete;
  ~TextBuffer();

  TextBuffer& append(std::string_view text);
  TextBuffer& append(char c) { return append(std::string_view(&c, 1)); }
  // `value` in decimal digits.
  TextBuffer& append_number(std::uint64_t value);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return std::string_view(data_, size_); }
  operator std::string_view() const { return view(); }
  // For changing bytes in place.
  char* data() { return data_; }

 private:
  // Whether `more` bytes fit, after growing if need be.
  bool make_room(std::size_t more);

  char* data_ = inline_;
  std::size_t size_ = 0;
  std::size_t capacity_ = kInlineSize;
  char inline_[kInlineSize];
};

}  // namespace txt2
