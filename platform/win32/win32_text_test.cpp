/*
 * Runs the text helpers over tables of small inputs: characters cut after one, two or three bytes,
 * a round trip through UTF-16, and line ends with and without their CR.
 */
#include "platform/win32/win32_text.h"

#include <gtest/gtest.h>

namespace txt2 {
namespace {

TEST(Win32Text, TheUnfinishedCharacterAtTheEndOfAWriteWaits) {
  struct Case {
    std::string_view text;
    std::size_t unfinished;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"z\xC5\xBC", 0},
      {"z\xC5", 1},
      {"\xE2\x82", 2},
      {"x\xF0\x9F\x98", 3},
      {"\xF0\x9F\x98\x80", 0},
      {"a\x80", 0},  // a continuation byte with no first byte
      {"\x80\x80\x80", 0},
      {"a\xE2", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unfinished_utf8(c.text), c.unfinished) << testing::PrintToString(c.text);
  }
}

TEST(Win32Text, WideAndUtf8AreEachOthersInverse) {
  // Four letters of two bytes and one character of four, which UTF-16 holds as a surrogate pair.
  const std::string text = "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x98\x80";
  EXPECT_EQ(wide_from_utf8(text), std::wstring(L"Za\u017C\u00F3\u0142\u0107 \U0001F600"));
  EXPECT_EQ(utf8_from_wide(wide_from_utf8(text)), text);
}

TEST(Win32Text, LineEndsBecomeCrLfOnce) {
  struct Case {
    std::string_view text, crlf;
  } cases[] = {
      {"", ""},
      {"a\nb\n", "a\r\nb\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\r\nb", "a\r\nb"},
      {"a\rb\r", "a\rb\r"},
      {"a\r\r\n", "a\r\r\n"},
  };
  // In "a\r\r\n" the LF already follows a CR, so the text stays as it is.
  for (const Case& c : cases)
    EXPECT_EQ(with_crlf(c.text), c.crlf) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace txt2
