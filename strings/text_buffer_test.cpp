#include "strings/text_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace txt2 {
namespace {

TEST(TextBuffer, PiecesAndNumbersAreJoinedInOrder) {
  struct Case {
    std::uint64_t number;
    const char* digits;
  } cases[] = {
      {0, "0"}, {7, "7"}, {10, "10"}, {32767, "32767"}, {UINT64_MAX, "18446744073709551615"}};
  for (const Case& c : cases) {
    TextBuffer text("n=");
    text.append_number(c.number).append(';').append("");
    EXPECT_EQ(text.view(), std::string("n=") + c.digits + ";");
  }
}

TEST(TextBuffer, ATextLongerThanItsPlaceGrowsWhole) {
  // Pieces that cross the inline size at every kind of boundary.
  for (std::size_t piece : {1u, 7u, 511u, 512u, 513u, 5000u}) {
    TextBuffer text;
    std::string expected;
    for (int i = 0; expected.size() < 3 * TextBuffer::kInlineSize; ++i) {
      std::string part(piece, static_cast<char>('a' + i % 26));
      text.append(part);
      expected += part;
    }
    EXPECT_EQ(text.view(), expected) << piece;
  }
}

TEST(TextBuffer, MovingKeepsTheTextHeldInPlaceOrOnTheHeap) {
  for (std::size_t size : {0u, 5u, 512u, 513u, 100000u}) {
    TextBuffer from(std::string(size, 'q'));
    TextBuffer to(std::move(from));
    EXPECT_EQ(to.view(), std::string(size, 'q')) << size;
    to.append("!");
    EXPECT_EQ(to.size(), size + 1) << size;
  }
}

const TextBuffer* g_growing = nullptr;

TEST(TextBuffer, ATextThatCannotGrowEndsTheRunInsteadOfBeingCut) {
  TextBuffer text("begun");
  g_growing = &text;
  // Ends the test's child process, as the program's end ends the run, and
  // tells the parent (EXPECT_EXIT) what the text holds then.
  when_text_cannot_grow([] {
    std::string_view held = g_growing->view();
    std::fwrite(held.data(), 1, held.size(), stderr);
    std::fflush(stderr);
    std::_Exit(8);
  });
  // More than any heap holds: the growth fails before a byte is copied.
  static const char kByte = 'x';
  std::string_view endless(&kByte, SIZE_MAX / 2);
  EXPECT_EXIT(text.append(endless), testing::ExitedWithCode(8), testing::Eq(std::string("begun")));
  when_text_cannot_grow(nullptr);
}

}  // namespace
}  // namespace txt2
