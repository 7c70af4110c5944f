/*
 * Keeps a text in the object's own array until it outgrows it, then in a heap block whose size
 * doubles. Whether data_ equals inline_ tells which one is in use, and moving, growing and freeing
 * depend on that.
 */
#include "strings/text_buffer.h"

#include <cstdlib>
#include <cstring>

namespace txt2 {
namespace {

void (*g_cannot_grow)() = nullptr;

}  // namespace

void when_text_cannot_grow(void (*end)()) {
  g_cannot_grow = end;
}

TextBuffer::TextBuffer(TextBuffer&& other) noexcept : size_(other.size_) {
  // Inline text is copied, since data_ must point into this object's own array, as its default
  // does.
  if (other.data_ == other.inline_) {
    std::memcpy(inline_, other.inline_, size_);
    return;
  }
  data_ = other.data_;
  capacity_ = other.capacity_;
  // The source lets go of the block, so it is freed once.
  other.data_ = other.inline_;
  other.size_ = 0;
  other.capacity_ = kInlineSize;
}

TextBuffer::~TextBuffer() {
  if (data_ != inline_) std::free(data_);
}

bool TextBuffer::make_room(std::size_t more) {
  if (more <= capacity_ - size_) return true;
  // With the sum at most SIZE_MAX / 2, the doubling below cannot wrap to zero.
  if (more > SIZE_MAX / 2 - size_) return false;
  std::size_t capacity = capacity_ * 2;
  while (capacity < size_ + more) capacity *= 2;
  char* grown =
      static_cast<char*>(data_ == inline_ ? std::malloc(capacity) : std::realloc(data_, capacity));
  if (grown == nullptr) return false;
  if (data_ == inline_) std::memcpy(grown, inline_, size_);
  data_ = grown;
  capacity_ = capacity;
  return true;
}

TextBuffer& TextBuffer::append(std::string_view text) {
  if (!make_room(text.size())) {
    if (g_cannot_grow != nullptr) g_cannot_grow();
    std::abort();
  }
  if (!text.empty()) std::memcpy(data_ + size_, text.data(), text.size());
  size_ += text.size();
  return *this;
}

TextBuffer& TextBuffer::append_number(std::uint64_t value) {
  // UINT64_MAX has 20 digits; they are filled from the end, lowest first.
  char digits[20];
  std::size_t start = sizeof digits;
  do {
    digits[--start] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  return append(std::string_view(digits + start, sizeof digits - start));
}

}  // namespace txt2
