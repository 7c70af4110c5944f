#include "text/dos_code_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <iconv.h>

#include <cerrno>
#endif

namespace txt2 {
namespace {

TEST(DosCodePages, TheListHoldsTheDosCodePagesAndNothingElse) {
  const std::vector<unsigned> listed(dos_code_pages().begin(), dos_code_pages().end());
  EXPECT_EQ(listed, (std::vector<unsigned>{437, 667, 737, 775, 790, 850, 852, 855, 857, 860, 861,
                                           862, 863, 865, 866, 869, 874}));
  for (unsigned number : listed) {
    EXPECT_TRUE(is_dos_code_page(number));
    ASSERT_NE(dos_code_page_table(number), nullptr);
    EXPECT_EQ(dos_code_page_table(number)->number, number);
  }
  // Windows' stand-ins for the current code pages, Windows and ISO code
  // pages, UTF-8, EBCDIC, FreeDOS's 991 (not Mazovia), and DOS code pages
  // without a table here.
  for (unsigned number : {0u, 1u, 2u, 3u, 37u, 436u, 438u, 720u, 858u, 864u, 991u, 1125u, 1250u,
                          1252u, 10000u, 20127u, 20866u, 28592u, 65001u}) {
    EXPECT_FALSE(is_dos_code_page(number)) << number;
    EXPECT_EQ(dos_code_page_table(number), nullptr) << number;
  }
}

// Mazovia's Polish letters, the bytes Polish DOS software wrote them in.
const std::map<char16_t, unsigned> kMazoviaLetters = {
    {u'ą', 0x86}, {u'ć', 0x8D}, {u'ę', 0x91}, {u'ł', 0x92}, {u'ń', 0xA4}, {u'ó', 0xA2},
    {u'ś', 0x9E}, {u'ź', 0xA6}, {u'ż', 0xA7}, {u'Ą', 0x8F}, {u'Ć', 0x95}, {u'Ę', 0x90},
    {u'Ł', 0x9C}, {u'Ń', 0xA5}, {u'Ó', 0xA3}, {u'Ś', 0x98}, {u'Ź', 0xA0}, {u'Ż', 0xA1}};

TEST(DosCodePages, MazoviaIs437WithThePolishLettersAnd790AlsoWithThePolishQuotes) {
  const DosCodePageTable& us = *dos_code_page_table(437);
  const DosCodePageTable& mazovia = *dos_code_page_table(667);
  const DosCodePageTable& freedos = *dos_code_page_table(790);
  for (unsigned byte = 0x80; byte < 0x100; ++byte) {
    const unsigned i = byte - 0x80;
    auto letter = std::find_if(kMazoviaLetters.begin(), kMazoviaLetters.end(),
                               [&](const auto& entry) { return entry.second == byte; });
    const char16_t expected = letter != kMazoviaLetters.end() ? letter->first : us.high[i];
    EXPECT_EQ(mazovia.high[i], expected) << std::hex << byte;
    const char16_t quote = byte == 0x9D ? u'„' : byte == 0xA9 ? u'”' : expected;
    EXPECT_EQ(freedos.high[i], quote) << std::hex << byte;
  }
  // The block graphics (0xB0 to 0xDF) are all 437's.
  EXPECT_TRUE(
      std::equal(us.high.begin() + 0x30, us.high.begin() + 0x60, mazovia.high.begin() + 0x30));
  EXPECT_EQ(mazovia.high[0xB0 - 0x80], u'░');
  EXPECT_EQ(mazovia.high[0xDB - 0x80], u'█');
}

#if !defined(_WIN32)
// The character of one byte converted alone by iconv: its code point, 0 when
// the byte stands for none.
char32_t iconv_character(iconv_t cd, unsigned byte) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in = static_cast<char>(byte);
  unsigned char out[16];
  char* in_next = &in;
  char* out_next = reinterpret_cast<char*>(out);
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  if (iconv(cd, &in_next, &in_left, &out_next, &out_left) == static_cast<std::size_t>(-1)) {
    EXPECT_EQ(errno, EILSEQ) << "byte " << byte << " is no whole character";
    return 0;
  }
  iconv(cd, nullptr, nullptr, &out_next, &out_left);
  if (sizeof out - out_left != 4) return 0;
  return char32_t{out[0]} << 24 | char32_t{out[1]} << 16 | char32_t{out[2]} << 8 | out[3];
}

// The built-in tables against the C library's iconv, for every page it has
// (no library has Mazovia, and a system without its conversion modules has
// none of them).
TEST(DosCodePages, EachTableIsTheOneTheCLibraryHasWhereItHasIt) {
  int compared = 0;
  for (unsigned number : dos_code_pages()) {
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    for (const char* prefix : {"CP", "IBM"}) {
      char name[16];
      std::snprintf(name, sizeof name, "%s%u", prefix, number);
      cd = iconv_open("UTF-32BE", name);
      if (cd != reinterpret_cast<iconv_t>(-1)) break;
    }
    if (cd == reinterpret_cast<iconv_t>(-1)) continue;  // Mazovia, or no module
    const DosCodePageTable& table = *dos_code_page_table(number);
    for (unsigned byte = 0; byte < 0x80; ++byte) EXPECT_EQ(iconv_character(cd, byte), byte);
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
      EXPECT_EQ(char32_t{table.high[byte - 0x80]}, iconv_character(cd, byte))
          << "code page " << number << ", byte " << std::hex << byte;
    }
    iconv_close(cd);
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "the C library has none of the code pages";
}
#endif

}  // namespace
}  // namespace txt2
