/*
 * Puts the same text to the warning rules of the C, Pascal and BASIC targets and compares the
 * three answers with expected ones. One test runs a table of short texts; the other moves a single
 * mark, then a trigraph, through lines of up to 255 characters. No output line is written: both go
 * through the shown helper or shows_exactly, which finds the first mark and asks the target's
 * rule.
 */
#include "lineconv/target_format.h"

#include <gtest/gtest.h>

#include <string>

namespace txt2 {
namespace {

// The field order is the order of the three values in every expected result below, so changing it
// silently changes what the tests demand.
struct Shown {
  bool cpp, pas, bas;
  bool operator==(const Shown&) const = default;
};

Shown shown(std::string_view text) {
  return {shows_exactly(cpp_format, text), shows_exactly(pas_format, text),
          shows_exactly(bas_format, text)};
}

TEST(SourceTargets, EachTargetCountsTheCharactersItGivesAMeaningTo) {
  // Trigraphs in the table are split between adjacent literals, which are joined only after
  // trigraph replacement, so the compiler cannot turn them into other characters.
  struct Case {
    // Owns its characters with a length, so the text with a NUL inside keeps all 8 bytes instead
    // of ending at "nul".
    std::string text;
    Shown shown;
  } cases[] = {
      {"", {true, true, true}},
      {"Ala ma kota, a kot ma Ale.", {true, true, true}},
      // printf passes a tab on; Crt and bwBASIC move to stops of their own.
      {"tab\tinside", {true, false, false}},
      {"a \"quote\"", {false, true, false}},
      {"\"", {false, true, false}},
      {"rock'n'roll", {true, false, true}},
      {"'", {true, false, true}},
      {"back\\slash", {false, true, true}},
      {"100%", {false, true, true}},
      {"why?", {true, true, true}},
      {"? ? ?", {true, true, true}},
      {"what?"
       "?!",
       {false, true, true}},
      // Two question marks are a trigraph only before one of nine characters.
      {"??", {true, true, true}},
      {"why??", {true, true, true}},
      {"????", {true, true, true}},
      {"?? x", {true, true, true}},
      {"?"
       "?=",
       {false, true, true}},
      {"?"
       "?/",
       {false, true, true}},
      {"?"
       "?'",
       {false, false, true}},
      {"?"
       "?(",
       {false, true, true}},
      {"?"
       "?)",
       {false, true, true}},
      {"?"
       "?<",
       {false, true, true}},
      {"?"
       "?>",
       {false, true, true}},
      {"?"
       "?-",
       {false, true, true}},
      {"???"
       "?=",
       {false, true, true}},
      {std::string("nul\0byte", 8), {false, false, false}},
      {"bell\x07", {false, false, false}},
      {"\x1b[2J", {false, false, false}},
      {"del\x7f", {false, false, false}},
      {"\xb9\xe6\xf3\xb3", {true, true, true}},  // letters of a code page
      {"\xff\x80", {true, true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.text;
}

TEST(SourceTargets, AMarkIsFoundAtEveryPlaceOfALongLine) {
  // The line is looked at sixteen bytes at a time, then byte by byte.
  for (std::size_t length : {1, 15, 16, 17, 31, 32, 33, 64, 255}) {
    for (std::size_t at = 0; at < length; ++at) {
      // Made anew for each position, since the trigraph step leaves three changed characters
      // behind.
      std::string text(length, 'a');
      EXPECT_TRUE(shown(text) == (Shown{true, true, true}));
      for (char mark : {'"', '\'', '\\', '%', '\x01', '\x1f', '\x7f', '\t', '?'}) {
        // Each mark overwrites the one before, so the line never holds two.
        text[at] = mark;
        bool control = static_cast<unsigned char>(mark) < 0x20 || mark == 0x7f;
        // A tab counts as control but is excused for C alone, giving true, false, false; a lone
        // '?' gives true for all three.
        Shown expected{(!control || mark == '\t') && mark != '"' && mark != '\\' && mark != '%',
                       !control && mark != '\'', !control && mark != '"'};
        EXPECT_EQ(shown(text), expected) << length << " " << at << " " << int(mark);
      }
      // A trigraph, across the groups of sixteen too.
      if (at + 2 < length) {
        text[at] = text[at + 1] = '?';
        EXPECT_TRUE(shows_exactly(cpp_format, text)) << length << " " << at;
        // With length 17 and at 14, the question marks are bytes 14 and 15 and this one is byte
        // 16, past the first sixteen.
        text[at + 2] = '=';
        EXPECT_FALSE(shows_exactly(cpp_format, text)) << length << " " << at;
      }
    }
  }
}

}  // namespace
}  // namespace txt2
