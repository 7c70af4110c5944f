/*
 * Types keys into a fake console and checks both the answer read through TextInput and what
 * edit_line echoed. Reading goes through the input's block, so the tests also show when a new line
 * is asked for.
 */
#include "frontend/line_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/text_input.h"
#include "platform/fake_platform.h"

namespace txt2 {
namespace {

TEST(LineEditor, AnswersAreEditedAndEchoed) {
  struct Case {
    const char* name;
    std::string keys;
    std::string answer;
    std::string echo;
  } cases[] = {
      {"plain", "abc\n", "abc", "abc\r\n"},
      {"blanks stay", " a b \n", " a b ", " a b \r\n"},
      {"enter alone", "\n", "", "\r\n"},
      {"backspace", "abx\bc\n", "abc", "abx\b \bc\r\n"},
      {"backspace on empty line", "\b\ba\n", "a", "a\r\n"},
      {"escape clears", "abc\x1bxy\n", "xy", "abc\b \b\b \b\b \bxy\r\n"},
      {"ignored keys", "a\x01\tb\r\n", "ab", "ab\r\n"},
      {"high bytes", "\xb3\xff\n", "\xb3\xff", "\xb3\xff\r\n"},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.console.type(c.keys);
    TextInput keyboard = console_input(fake.platform);
    BoundedString answer;
    EXPECT_EQ(read_line(keyboard, answer), kOk);
    EXPECT_EQ(answer.view(), c.answer) << c.name;
    EXPECT_EQ(fake.console.screen, c.echo) << c.name;
    EXPECT_FALSE(fake.console.in_answer) << c.name;
  }
}

TEST(LineEditor, TheLineHoldsAtMost126Characters) {
  FakePlatform fake;
  // Of the 130 characters 126 are kept and 4 dropped; the backspace removes the 126th and "!"
  // takes its place, after 125 others.
  fake.console.type(std::string(130, 'k') + "\b!\n");
  TextInput keyboard = console_input(fake.platform);
  BoundedString answer;
  read_line(keyboard, answer);
  EXPECT_EQ(answer.view(), std::string(125, 'k') + "!");
}

TEST(LineEditor, ReadTextOfOneTakesTheFirstCharacterAndLeavesTheRest) {
  FakePlatform fake;
  fake.console.type("42\nnext\n");
  TextInput keyboard = console_input(fake.platform);
  BoundedString first;
  read_text(keyboard, 1, first);
  EXPECT_EQ(first.view(), "4");
  EXPECT_EQ(fake.console.answers_begun, 1);  // the rest waits in the block
}

TEST(LineEditor, CtrlBreakEmptiesTheKeyboardShowsCaretCAndEnds255) {
  FakePlatform fake;
  // Split in two because \x03cd would be read as a single hexadecimal escape.
  fake.console.type("ab\x03" "cd\n");
  TextInput keyboard = console_input(fake.platform);
  BoundedString answer;
  // The fake reports the end of the process by throwing FakeExit, so the abort behind exit is not
  // reached.
  try {
    read_line(keyboard, answer);
    FAIL() << "the run went on";
  } catch (const FakeExit& exit) {
    EXPECT_EQ(exit.code, 255);
  }
  // The flush mark stands before ^C: typeahead is thrown away first, and "cd" is not echoed.
  EXPECT_EQ(fake.console.screen, "ab<flush>^C\r\n");
  EXPECT_FALSE(fake.console.in_answer);
  EXPECT_TRUE(fake.console.keys.empty());
}

}  // namespace
}  // namespace txt2
