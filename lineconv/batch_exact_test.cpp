/*
 * Puts two tables of texts to bat_shows_exactly, one that must pass and one that must fail,
 * without writing any output. The first test also builds failing texts around each character
 * special to the interpreters.
 */
#include "lineconv/batch_exact.h"

#include <gtest/gtest.h>

#include <string>

namespace txt2 {
namespace {

TEST(BatShowsExactly, WhatEchoShowsAsItIsInBothInterpreters) {
  struct Case {
    const char* name;
    std::string text;
    bool exact;
  } cases[] = {
      {"empty", "", true},
      {"plain", "Ala ma kota", true},
      {"punctuation", "Zdanie: raz, dwa; (trzy) [4] 5+6=7 ! ? . / \\ @ ~ `", true},
      {"quotes", "\"a b\" 'c'", true},
      {"a lone quote", "\"", true},
      {"blank-led", "   lead", true},
      {"tab-led", "\tlead", true},
      {"tab inside", "a\tb", true},
      {"DEL", "a\x7f" "b", true},
      {"bytes above 0x7F", "\x80\xa5\xff", true},
      {"full stop", ".", true},
      {"on inside", "one on", true},
      {"onx", "onx", true},
      {"slash-question inside", "a /? b", true},
      {"slash then question", "/ ?", true},
      {"slash alone", "/", true},
      {"255 characters", std::string(255, 'x'), true},
  };
  const char* special[] = {"%", "<", ">", "|", "&", "^"};
  for (const auto& c : cases) EXPECT_EQ(bat_shows_exactly(c.text), c.exact) << c.name;
  for (std::string s : special) {
    // For "%" this gives %, %%, %ab, ab%, a%b, the same a%b in quotes, and a run of all six
    // specials. Quotes do not make any of them exact.
    for (std::string text : {s, s + s, s + "ab", "ab" + s, "a" + s + "b", "\"a" + s + "b\"",
                             s + "<>|&^%"}) {
      EXPECT_FALSE(bat_shows_exactly(text)) << text;
    }
  }
}

TEST(BatShowsExactly, EchoWordsBlanksAndControlBytesAreNot) {
  // "/?" counts at the start, even after a blank or with more behind it, while "a /? b" passes
  // above. A blank at the end is enough to fail, though blanks in front of other text are not.
  const std::string texts[] = {
      "on", "off", "ON", "Off", "oN", " on", "off ", "\ton\t",  // switch the echo
      "/?", " /?", "/?x", "/?/?",                               // cmd's help
      " ", "   ", "\t", " \t ",                                  // echo's state
      "a ", "a\t", "x  ",                                       // DOS drops them
      std::string(1, '\0'), "a\x01" "b", "\x07", "a\x08", "\x0b", "\x1b[1m", "\x1f",
  };
  for (const std::string& text : texts) EXPECT_FALSE(bat_shows_exactly(text)) << text;
}

}  // namespace
}  // namespace txt2
