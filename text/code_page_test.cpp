#include "text/code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "strings/utf8.h"
#include "text/dos_code_pages.h"

namespace txt2 {
namespace {

CodePage polish() {
  CodePage page;
  make_code_page(*dos_code_page_table(852), page);
  return page;
}

struct Converted {
  std::string bytes;
  Utf8Conversion done;
};

Converted convert(const CodePage& page, std::string_view utf8, bool input_ends = true,
                  std::size_t room = 4096) {
  std::uint8_t out[4096];
  Converted c;
  c.done = convert_utf8(page, reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(),
                        input_ends, out, room);
  c.bytes.assign(reinterpret_cast<const char*>(out), c.done.produced);
  return c;
}

TEST(CodePage, EachPolishLetterInBothCasesIsItsByteOf852) {
  struct Case {
    const char* letter;
    unsigned char byte;
  } cases[] = {{"ą", 0xA5}, {"ć", 0x86}, {"ę", 0xA9}, {"ł", 0x88}, {"ń", 0xE4}, {"ó", 0xA2},
               {"ś", 0x98}, {"ź", 0xAB}, {"ż", 0xBE}, {"Ą", 0xA4}, {"Ć", 0x8F}, {"Ę", 0xA8},
               {"Ł", 0x9D}, {"Ń", 0xE3}, {"Ó", 0xE0}, {"Ś", 0x97}, {"Ź", 0x8D}, {"Ż", 0xBD}};
  CodePage page = polish();
  for (const Case& c : cases) {
    Converted got = convert(page, c.letter);
    EXPECT_EQ(got.bytes, std::string(1, static_cast<char>(c.byte))) << c.letter;
    EXPECT_EQ(got.done.consumed, 2u);
    EXPECT_EQ(got.done.replaced, 0u);
  }
  EXPECT_EQ(convert(page, "Zażółć gęślą jaźń").bytes,
            "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4");
}

TEST(CodePage, MissingCharactersBecomeTheirStandInsOrAQuestionMark) {
  struct Case {
    const char* text;
    const char* bytes;
    std::size_t replaced;
  } cases[] = {
      {"„cytat”", "\"cytat\"", 0},
      {"“a” ‘b’", "\"a\" 'b'", 0},
      {"raz – dwa — trzy", "raz - dwa - trzy", 0},
      {"i tak dalej…", "i tak dalej...", 0},
      {"«a»\u00A0b",
       "\xAE"
       "a\xAF\xFF"
       "b",
       0},  // 852 has these: their own bytes
      {"5 €", "5 ?", 1},
      {"\U0001F600 ok \u0416", "? ok ?", 2},
      {"\u00F1", "?", 1},    // 852 has no ñ
      {"\uFEFFx", "?x", 1},  // a byte order mark past the start is a character
      {"tab\t\r\n\x1A\x7F", "tab\t\r\n\x1A\x7F", 0},
  };
  CodePage page = polish();
  for (const Case& c : cases) {
    Converted got = convert(page, c.text);
    EXPECT_EQ(got.bytes, c.bytes) << c.text;
    EXPECT_EQ(got.done.replaced, c.replaced) << c.text;
    EXPECT_FALSE(got.done.invalid) << c.text;
    EXPECT_EQ(got.done.consumed, std::string_view(c.text).size()) << c.text;
  }
}

TEST(CodePage, BytesThatAreNotUtf8StopTheConversionWhereTheyBegin) {
  struct Case {
    std::string text;
    std::size_t good;  // bytes before the bad ones
  } cases[] = {
      {"ab\x80", 2},  // a lone continuation byte
      {"\xBF", 0},
      {"x\xC4", 1},  // cut off at the end of the text
      {"\xE2\x80", 0},
      {"\xF0\x9F\x98", 0},
      {"\xC4"
       "a",
       0},              // a lead byte without its continuation
      {"\xC0\xAF", 0},  // overlong forms
      {"\xC1\xBF", 0},
      {"\xE0\x80\xAF", 0},
      {"\xF0\x80\x80\xAF", 0},
      {"\xED\xA0\x80", 0},      // a surrogate
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"ok\xFF", 2},
      {"\xC5\x82\xFE", 2},
  };
  CodePage page = polish();
  for (const Case& c : cases) {
    Converted got = convert(page, c.text);
    EXPECT_TRUE(got.done.invalid) << testing::PrintToString(c.text);
    EXPECT_EQ(got.done.consumed, c.good) << testing::PrintToString(c.text);
  }
  // The largest and the smallest forms of each length are UTF-8.
  Converted edges = convert(page, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80"
                                  "\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
  EXPECT_FALSE(edges.done.invalid);
  EXPECT_EQ(edges.bytes, "\x7F????????");
}

TEST(CodePage, ACutOffSequenceWaitsForTheRestUnlessTheInputEnds) {
  CodePage page = polish();
  Converted got = convert(page, "a\xC5", /*input_ends=*/false);
  EXPECT_EQ(got.bytes, "a");
  EXPECT_EQ(got.done.consumed, 1u);
  EXPECT_FALSE(got.done.invalid);
  got = convert(page, "\xE2\x80", false);
  EXPECT_EQ(got.done.consumed, 0u);
  EXPECT_FALSE(got.done.invalid);
  // A cut-off sequence that is already wrong is not waited for.
  EXPECT_TRUE(convert(page, "\xE0\x80", false).done.invalid);
}

TEST(CodePage, AFormThatDoesNotFitWaitsForTheNextCall) {
  CodePage page = polish();
  Converted got = convert(page, "ab…", true, 4);
  EXPECT_EQ(got.bytes, "ab");
  EXPECT_EQ(got.done.consumed, 2u);
  got = convert(page, "abcdef", true, 4);
  EXPECT_EQ(got.bytes, "abcd");
  got = convert(page, "ąę", true, 1);
  EXPECT_EQ(got.bytes, "\xA5");
  EXPECT_EQ(got.done.consumed, 2u);
}

TEST(CodePage, ControlBytesStayThemselvesAndTheLowerOfTwoBytesStandsForTheirCharacter) {
  DosCodePageTable table = *dos_code_page_table(852);
  CodePage page;
  // Control bytes stay themselves, whatever glyph a screen shows for them.
  make_code_page(table, page);
  EXPECT_EQ(convert(page, "\r\x1A→").bytes, "\r\x1A?");
  // Of two bytes with one character, the lower one stands for it.
  table.high[0xF0 - 0x80] = U'ł';
  make_code_page(table, page);
  EXPECT_EQ(convert(page, "ł").bytes, "\x88");
  table.high[0x88 - 0x80] = 0;
  make_code_page(table, page);
  EXPECT_EQ(convert(page, "ł").bytes, "\xF0");
}

}  // namespace
}  // namespace txt2

namespace txt2 {
namespace {

// A text's characters converted one by one, each alone, up to the first
// that is not UTF-8.
struct OneByOne {
  std::string bytes;
  std::size_t replaced = 0;
  std::size_t good = 0;
  bool invalid = false;
};

OneByOne one_by_one(const CodePage& page, const std::string& text) {
  OneByOne alone;
  while (alone.good < text.size()) {
    char32_t c = 0;
    std::size_t size = 0;
    if (decode_utf8(reinterpret_cast<const std::uint8_t*>(text.data() + alone.good),
                    text.size() - alone.good, c, size) != Utf8Decoded::kCharacter) {
      alone.invalid = true;
      break;
    }
    Converted one = convert(page, std::string_view(text).substr(alone.good, size));
    alone.bytes += one.bytes;
    alone.replaced += one.done.replaced;
    alone.good += size;
  }
  return alone;
}

// The text converted whole gives what its characters give alone.
void expect_whole_as_alone(const CodePage& page, const std::string& text) {
  const OneByOne alone = one_by_one(page, text);
  Converted whole = convert(page, text, true, 4096);
  ASSERT_EQ(whole.bytes, alone.bytes) << testing::PrintToString(text);
  EXPECT_EQ(whole.done.replaced, alone.replaced);
  EXPECT_EQ(whole.done.consumed, alone.good);
  EXPECT_EQ(whole.done.invalid, alone.invalid);
}

// A letter at every place around the ends of the 32- and 64-byte blocks, and after
// it, near or in the next block, a character of every kind: a letter, one
// the page lacks, punctuation of three bytes, a byte that is not UTF-8.
TEST(CodePage, CharactersAroundTheEndsOfBlocksConvertAsTheyDoAlone) {
  const CodePage page = polish();
  for (const char* second : {"ł", "ñ", "\xC4\x80", "„", "…", "€", "\x80",
                             "\xC5"
                             "a"}) {
    for (std::size_t before = 0; before < 134; ++before) {
      for (std::size_t between = 0; between < 36; ++between) {
        // Behind, room enough for the 64-byte blocks, with letters in it.
        const std::string text = std::string(before, 'a') + "ł" + std::string(between, 'b') +
                                 second + std::string(100, 'c') + "żółw" + std::string(90, 'd');
        expect_whole_as_alone(page, text);
      }
    }
  }
}

// Long texts of every kind of character at every offset, converted whole
// (32 and 16 bytes at a time where it can) against the same text converted
// a character at a time, each alone: the same bytes, count and stop.
TEST(CodePage, ALongTextConvertsAsItsCharactersDoOneByOne) {
  const std::string_view pieces[] = {"a",        "Zażółć ",  "ł",        "ó",         "Ś",
                                     "\xC3\xA9", "ñ",        "€",        "„",         "…",
                                     "\t",       "\x7F",     "\xC4\x80", "\xD0\x96",  "\xDF\xBF",
                                     "\xC2\xA0", "\xC2\xAB", "☺",        "\U0001F600"};
  const std::string_view bad[] = {"\x80", "\xC5", "\xC0\xAF", "\xC5\x41", "\xFF"};
  const CodePage page = polish();
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    // Mostly ASCII runs, as prose is, or letters a few bytes apart, which
    // end the 32-byte blocks at every place of a character.
    const bool dense = round % 2 == 1;
    const std::size_t length = next(dense ? 1500 : 400);
    while (text.size() < length) {
      if (next(3) == 0) {
        text += pieces[next(std::size(pieces))];
      } else {
        text.append(next(dense ? 4 : 40), static_cast<char>('a' + next(26)));
      }
    }
    const bool broken = next(4) == 0;
    if (broken) text.insert(next(static_cast<std::uint32_t>(text.size()) + 1), bad[next(5)]);
    const OneByOne alone = one_by_one(page, text);
    const std::string& expected = alone.bytes;
    const std::size_t good = alone.good;
    expect_whole_as_alone(page, text);
    // With little room, it stops at a character and takes up again there.
    std::string pieced;
    std::size_t at = 0;
    for (int call = 0; call < 2000 && at < good; ++call) {
      Converted part = convert(page, std::string_view(text).substr(at), true, 1 + next(80));
      pieced += part.bytes;
      at += part.done.consumed;
      if (part.done.invalid) break;
    }
    EXPECT_EQ(pieced, expected);
  }
}

}  // namespace
}  // namespace txt2
