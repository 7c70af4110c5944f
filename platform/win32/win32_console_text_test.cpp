/*
 * Checks the conversion of console UTF-16 to UTF-8 without a console: literal strings stand in for
 * what the reads gave. The first test feeds them to take_console_units and looks at both fields of
 * ConsoleText, the second drains `pending` through hand_on.
 */
#include "platform/win32/win32_console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace txt2 {
namespace {

struct ReadsCase {
  const char* what;
  std::vector<std::wstring> reads;  // what each console read gave
  std::string utf8;                 // what is handed on
  // 0 when none is left; after "x\xD83D" it is 0xD83D, and only "x" is in `pending`.
  wchar_t waiting;                  // a first half still waiting at the end
};

TEST(ConsoleText, EveryReadOfTheConsoleIsHandedOnAsUtf8) {
  const ReadsCase cases[] = {
      {"ASCII and a line end", {L"abc\r\n"}, "abc\r\n", 0},
      {"Polish letters",
       {L"za\u017C\u00F3\u0142\u0107\r\n"},
       "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\r\n",
       0},
      {"the end key of a text", {L"a\x1A\r\n"}, "a\x1A\r\n", 0},
      {"a pair in one read", {L"\xD83D\xDE00"}, "\xF0\x9F\x98\x80", 0},
      {"a pair cut between two reads", {L"x\xD83D", L"\xDE00y"}, "x\xF0\x9F\x98\x80y", 0},
      {"a first half waiting at the end", {L"x\xD83D"}, "x", 0xD83D},
      {"a first half followed by no second",
       {L"\xD83D", L"a"},
       "\xEF\xBF\xBD"
       "a",
       0},
      {"a second half alone",
       {L"a\xDE00"
        L"b"},
       "a\xEF\xBF\xBD"
       "b",
       0},
      {"two first halves", {L"\xD83D\xD83D\xDE00"}, "\xEF\xBF\xBD\xF0\x9F\x98\x80", 0},
  };
  for (const ReadsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh for each case, but shared by its reads: a half kept from one read must meet the next.
    ConsoleText text;
    for (const std::wstring& read : c.reads) take_console_units(text, read);
    EXPECT_EQ(text.pending, c.utf8);
    EXPECT_EQ(text.high_surrogate, c.waiting);
  }
}

TEST(ConsoleText, BytesThatDoNotFitWaitForTheNextCall) {
  ConsoleText text;
  take_console_units(text, L"\u017C\u00F3\u0142w");  // 7 bytes
  std::uint8_t buffer[3];
  std::string handed;
  // Chunks are cut by bytes, not characters: 3, 3 and 1, the first ending inside U+00F3. The 0
  // from an empty `pending` ends the loop.
  for (std::size_t n; (n = hand_on(text, buffer, sizeof buffer)) > 0;) {
    EXPECT_LE(n, sizeof buffer);
    handed.append(reinterpret_cast<const char*>(buffer), n);
  }
  EXPECT_EQ(handed, "\xC5\xBC\xC3\xB3\xC5\x82w");
  EXPECT_TRUE(text.pending.empty());
}

}  // namespace
}  // namespace txt2
