#include "dialogue/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/text_input.h"
#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

// A C1 control typed (CSI as U+009B or as the byte 0x9B) would drive the
// terminal when echoed: it is echoed as '?', and kept in the answer.
TEST(LineEditor, COneControlsAreEchoedAsQuestionMarks) {
  for (bool utf8 : {true, false}) {
    FakePlatform fake;
    fake.console.utf8 = utf8;
    if (utf8) fake.console.type_character("\xC2\x9B");
    fake.console.type("2J");
    fake.console.type_character("\x9B");
    fake.console.type("x");
    if (utf8) fake.console.type_character("\xC2\xA0");  // a no-break space is a character
    fake.console.type("\n");
    TextInput keyboard = console_input(fake.platform);
    BoundedString answer;
    EXPECT_EQ(keyboard.read_line(answer), kOk);
    EXPECT_EQ(answer.view(), utf8 ? "\xC2\x9B"
                                    "2J\x9Bx\xC2\xA0"
                                  : "2J\x9Bx")
        << utf8;
    EXPECT_EQ(fake.console.screen, utf8 ? "?2J?x\xC2\xA0\r\n" : "2J?x\r\n") << utf8;
  }
}

// The answer comes without the CR LF that edit_line adds, while the echo shows it. Backspace on an
// empty line must echo nothing, or it would rub out what stands before the answer.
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
    EXPECT_EQ(keyboard.read_line(answer), kOk);
    EXPECT_EQ(answer.view(), c.answer) << c.name;
    EXPECT_EQ(fake.console.screen, c.echo) << c.name;
    EXPECT_FALSE(fake.console.in_answer) << c.name;
  }
}

// Of the 130 keys the first 126 are kept and 4 are dropped. Backspace then removes the 126th, not
// a dropped one, which frees one byte for the "!".
TEST(LineEditor, TheLineHoldsAtMost126Characters) {
  FakePlatform fake;
  fake.console.type(std::string(130, 'k') + "\b!\n");
  TextInput keyboard = console_input(fake.platform);
  BoundedString answer;
  EXPECT_EQ(keyboard.read_line(answer), kOk);
  EXPECT_EQ(answer.view(), std::string(125, 'k') + "!");
}

// Keys of several bytes (a UTF-8 terminal's characters) are kept, removed
// and counted whole.
TEST(LineEditor, ACharacterOfSeveralBytesIsOneKey) {
  // At the limit, 124 + 2 bytes fill the line exactly and the "x" is dropped; 125 + 2 would make
  // 127, so the two-byte character is dropped and the "x" still fits as byte 126.
  struct Case {
    const char* name;
    std::size_t before;             // 'k' keys typed first
    std::vector<std::string> keys;  // "\b" Backspace, "\x1b" Esc
    std::string answer;
    std::string echo_end;
  } cases[] = {
      {"kept whole",
       0,
       {"u", "\xc5\xbc", "\xc3\xb3", "\xe2\x82\xac"},
       "u\xc5\xbc\xc3\xb3\xe2\x82\xac",
       "u\xc5\xbc\xc3\xb3\xe2\x82\xac\r\n"},
      {"backspace removes all its bytes and one column",
       0,
       {"u", "\xc5\xbc", "\b", "x", "\xe2\x82\xac", "\b", "\xc3\xb3", "\b"},
       "ux",
       "u\xc5\xbc\b \bx\xe2\x82\xac\b \b\xc3\xb3\b \b\r\n"},
      {"escape removes each character's column",
       0,
       {"\xc5\xbc", "a", "\x1b", "b"},
       "b",
       "\xc5\xbc"
       "a\b \b\b \bb\r\n"},
      {"the limit counts bytes",
       124,
       {"\xc5\xbc", "x"},
       std::string(124, 'k') + "\xc5\xbc",
       "\xc5\xbc\r\n"},
      {"a character that does not fit whole is left out",
       125,
       {"\xc5\xbc", "x"},
       std::string(125, 'k') + "x",
       "kx\r\n"},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.console.type(std::string(c.before, 'k'));
    for (const std::string& key : c.keys) {
      // A string of several bytes must arrive as one key, so it goes in by type_character; typed
      // plainly it would not test removal as a whole.
      if (key.size() == 1) {
        fake.console.type(key);
      } else {
        fake.console.type_character(key);
      }
    }
    fake.console.type("\n");
    TextInput keyboard = console_input(fake.platform);
    BoundedString answer;
    EXPECT_EQ(keyboard.read_line(answer), kOk);
    EXPECT_EQ(answer.view(), c.answer) << c.name;
    const std::string& screen = fake.console.screen;
    // Only the end of the echo is compared, as the "k" keys come first. The min keeps the start
    // from wrapping below zero when the screen holds less than expected.
    EXPECT_EQ(screen.substr(screen.size() - std::min(screen.size(), c.echo_end.size())), c.echo_end)
        << c.name;
  }
}

// One line is edited, "42", and only its "4" is handed out; a second begun answer would mean that
// the "2" was thrown away.
TEST(LineEditor, ReadTextOfOneTakesTheFirstCharacterAndLeavesTheRest) {
  FakePlatform fake;
  fake.console.type("42\nnext\n");
  TextInput keyboard = console_input(fake.platform);
  BoundedString first;
  EXPECT_EQ(keyboard.read_text(1, first), kOk);
  EXPECT_EQ(first.view(), "4");
  EXPECT_EQ(fake.console.answers_begun, 1);  // the rest waits in the block
}

TEST(LineEditor, CtrlBreakEmptiesTheKeyboardShowsCaretCAndEnds255) {
  FakePlatform fake;
  fake.console.type("ab\x03"
                    "cd\n");
  TextInput keyboard = console_input(fake.platform);
  BoundedString answer;
  // Reports the state at the moment the process ends, which the parent cannot see in its own copy
  // of the fake. The expected text has neither suffix, so the answer was ended and the keys "cd"
  // were emptied.
  fake.process.last_words = [&] {
    return fake.console.screen + (fake.console.in_answer ? ", in the answer" : "") +
           (fake.console.keys.empty() ? "" : ", keys left");
  };
  EXPECT_EXIT(static_cast<void>(keyboard.read_line(answer)), testing::ExitedWithCode(255),
              testing::Eq(std::string("by break: ab<flush>^C\r\n")));
}

}  // namespace

// Three lines are typed and five are read: with no keys left, the fake keyboard still gives empty
// lines and kOk, not an error.
TEST(ConsoleInput, TheKeyboardAnswersEveryRead) {
  FakePlatform fake;
  fake.console.type("ab\n\ncd\n");
  TextInput keyboard = console_input(fake.platform);
  BoundedString line;
  for (const char* expected : {"ab", "", "cd", "", ""}) {
    EXPECT_EQ(keyboard.read_line(line), kOk);
    EXPECT_EQ(line.view(), expected);
  }
}

}  // namespace txt2
