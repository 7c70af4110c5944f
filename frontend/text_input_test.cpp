/*
 * Checks how text from a fake file system is cut into lines, characters and blocks, and what the
 * calls report when nothing can be read. Most tests go through Reader, which opens the bytes it is
 * given and turns an unexpected error code into a test failure; the tests about names and failing
 * opens build their own FakePlatform. at_end and read_line take a SUB (0x1A) as the end of the
 * text, while read_char hands it out and moves on.
 */
#include "frontend/text_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_platform.h"

namespace txt2 {
namespace {

using Lines = std::vector<std::string>;

// The fake is declared before the input, so it is built first and destroyed last; reads made after
// open still go through it.
struct Reader {
  FakePlatform fake;
  TextInput input;
  explicit Reader(const std::string& bytes, std::size_t read_chunk = SIZE_MAX) {
    fake.files.files["in.txt"] = bytes;
    fake.files.read_chunk = read_chunk;
    EXPECT_EQ(open(input, fake.platform, "in.txt"), kOk);
  }
  bool end() {
    bool e = false;
    EXPECT_EQ(at_end(input, e), kOk);
    return e;
  }
  std::string line() {
    BoundedString l;
    EXPECT_EQ(read_line(input, l), kOk);
    return l.str();
  }
  // Every line a converter would see: read until at_end holds.
  Lines all_lines() {
    // Stops only when at_end holds, so a read_line that consumed nothing before the end would keep
    // this loop running.
    Lines lines;
    while (!end()) lines.push_back(line());
    return lines;
  }
};

TEST(TextInput, LinesEndAtCrOrCrLfAndTheTextAtSubOrTheEnd) {
  std::string long_line(300, 'y');
  // A CR takes at most one LF with it, so "a\r\n\nb" gives "a" and "\nb". Characters past the
  // 255th are dropped up to the line end and do not spill into a second line. Some literals are
  // split after \x1a because a following c or d would be read as another hex digit.
  struct Case {
    const char* name;
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"empty file", "", {}},
      {"no line end", "abc", {"abc"}},
      {"two CR LF lines", "abc\r\ndef\r\n", {"abc", "def"}},
      {"SUB after the last line", "abc\r\n\x1a", {"abc"}},
      {"LF alone is a character", "a\nb\nc\n", {"a\nb\nc\n"}},
      {"CR alone ends a line", "a\rb", {"a", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"LF CR", "a\n\rb", {"a\n", "b"}},
      {"SUB in the middle", "ab\x1a" "cd\r\nef", {"ab"}},
      {"SUB right after a line end", "ab\r\n\x1a" "cd", {"ab"}},
      {"SUB first", "\x1a" "ab", {}},
      {"300 characters, then x", long_line + "\r\nx", {std::string(255, 'y'), "x"}},
      {"tab and NUL are characters", std::string("a\t\0b", 4), {std::string("a\t\0b", 4)}},
      {"one LF only after CR", "a\r\n\nb", {"a", "\nb"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Reader(c.bytes).all_lines(), c.expected) << c.name;
    // The same lines however the bytes arrive: one at a time, as from a pipe.
    EXPECT_EQ(Reader(c.bytes, 1).all_lines(), c.expected) << c.name << " (pipe)";
  }
}

TEST(TextInput, LfOnlyFileIsOneLineOfItsFirst255Bytes) {
  std::string text;
  // These 500 bytes hold no CR; the 245 past the limit are consumed with the line, which is why
  // at_end holds after a single read.
  for (int i = 0; i < 100; ++i) text += "line\n";
  Reader r(text);
  EXPECT_EQ(r.line(), text.substr(0, 255));
  EXPECT_TRUE(r.end());
}

TEST(TextInput, ReadLineAtTheEndGivesEmptyAndConsumesNothing) {
  Reader r("abc\r\n\x1a" "def");
  EXPECT_EQ(r.line(), "abc");
  EXPECT_EQ(r.line(), "");
  EXPECT_EQ(r.line(), "");
  std::uint8_t c = 0;
  EXPECT_EQ(read_char(r.input, c), kOk);
  EXPECT_EQ(c, 0x1A);  // read_char consumes the SUB and goes on behind it
  EXPECT_EQ(read_char(r.input, c), kOk);
  EXPECT_EQ(c, 'd');
}

TEST(TextInput, ReadCharGivesEveryByteThenSubWithoutConsuming) {
  Reader r(std::string("\r\n\x1a\0", 4));
  std::string seen;
  // Six reads of four bytes: the last two give 0x1A with kOk, so read_char alone does not tell the
  // end from a real SUB.
  for (int i = 0; i < 6; ++i) {
    std::uint8_t c;
    ASSERT_EQ(read_char(r.input, c), kOk);
    seen += static_cast<char>(c);
  }
  EXPECT_EQ(seen, std::string("\r\n\x1a\0\x1a\x1a", 6));
}

TEST(TextInput, ReadTextStopsAtItsLimitAndLeavesTheRest) {
  Reader r("hello\r\nx");
  BoundedString part;
  EXPECT_EQ(read_text(r.input, 2, part), kOk);
  EXPECT_EQ(part.view(), "he");
  EXPECT_EQ(r.line(), "llo");
  EXPECT_EQ(r.line(), "x");
}

TEST(TextInput, ReadsBlocksOf128BytesWithOneCallEach) {
  Reader r(std::string(1000, 'a'));
  std::uint8_t c;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(read_char(r.input, c), kOk);
  // 8 blocks, the last one partial, then the call that finds no byte left.
  EXPECT_TRUE(r.end());
  EXPECT_EQ(r.fake.files.read_calls, 9);
}

TEST(TextInput, CrAtTheEndOfABlockSkipsTheLfAtTheStartOfTheNext) {
  // The letters and the CR fill the first 128-byte block exactly, so the LF is seen only after
  // another fetch; if it were kept, the second line would be "\nb".
  Reader r(std::string(127, 'a') + "\r\nb");
  EXPECT_EQ(r.line(), std::string(127, 'a'));
  EXPECT_EQ(r.line(), "b");
  EXPECT_TRUE(r.end());
}

TEST(TextInput, EmptyNameIsStandardInputWithoutAnySystemCall) {
  FakePlatform fake;
  fake.files.standard_input = "piped\r\n";
  TextInput input;
  EXPECT_EQ(open(input, fake.platform, ""), kOk);
  EXPECT_EQ(fake.files.opens, 0);
  BoundedString line;
  EXPECT_EQ(read_line(input, line), kOk);
  EXPECT_EQ(line.view(), "piped");
  EXPECT_EQ(close(input), kOk);
  EXPECT_TRUE(fake.files.open_handles.empty());
}

TEST(TextInput, NamesAreUsedWholeAndAnOverlongOneIsNotOpened) {
  FakePlatform fake;
  std::string name100(100, 'n');
  fake.files.files[name100] = "x";
  // A decoy: a name cut to 79 characters would open this file and read "cut".
  fake.files.files[name100.substr(0, 79)] = "cut";
  TextInput input;
  ASSERT_EQ(open(input, fake.platform, name100), kOk);
  BoundedString line;
  read_line(input, line);
  EXPECT_EQ(line.view(), "x");

  std::string name256(256, 'n');
  fake.files.files[name256] = "x";
  fake.files.files[name256.substr(0, 255)] = "cut";
  TextInput other;
  // The whole name exists as a file and so does its 255-character beginning, so only a check of
  // the length explains this result.
  EXPECT_EQ(open(other, fake.platform, name256), kPathNotFound);
  EXPECT_FALSE(other.is_open);
}

TEST(TextInput, FailuresLeaveItClosedAndItsUseGives104And103) {
  FakePlatform fake;
  TextInput input;
  EXPECT_EQ(open(input, fake.platform, "missing"), kFileNotFound);
  EXPECT_FALSE(input.is_open);
  // Starts filled, to show that a refused read also clears the line.
  BoundedString line("old");
  EXPECT_EQ(read_line(input, line), kNotOpenForInput);
  EXPECT_TRUE(line.empty());
  std::uint8_t c = 0;
  EXPECT_EQ(read_char(input, c), kNotOpenForInput);
  EXPECT_EQ(c, 0x1A);
  bool end = false;
  EXPECT_EQ(at_end(input, end), kNotOpenForInput);
  // The refused calls still report an ended text, so a loop that tests only the flag stops.
  EXPECT_TRUE(end);
  EXPECT_EQ(close(input), kFileNotOpen);
}

TEST(TextInput, AFailedFetchGivesTheSystemErrorAndNoByteLeft) {
  Reader r("abc");
  // Set after open has succeeded, so the error is met by the first fetch, which at_end makes.
  r.fake.files.read_error = 162;
  bool end = false;
  EXPECT_EQ(at_end(r.input, end), 162);
  EXPECT_TRUE(end);
}

TEST(TextInput, OpeningAgainClosesFirstAndStartsFromTheFirstByte) {
  Reader r("ab\r\ncd");
  EXPECT_EQ(r.line(), "ab");
  ASSERT_EQ(open(r.input, r.fake.platform, "in.txt"), kOk);
  // One handle left means that the first was closed and not merely replaced.
  EXPECT_EQ(r.fake.files.open_handles.size(), 1u);
  EXPECT_EQ(r.line(), "ab");
}

}  // namespace
}  // namespace txt2
