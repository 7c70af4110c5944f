/*
 * Runs TextInput over the in-memory files of a FakePlatform and compares the lines, characters and
 * runs it gives with literal values or with lines_of, a plain reader that walks the same text a
 * byte at a time. The fake's read_chunk sets how many bytes one read may bring, so the same text
 * is met with block ends in many places. Its counters and error fields show how often the input
 * went to the system and what it did with a failure. Most tests go through Reader, which opens one
 * small file; those that need a room, a pipe or a device set up the fake themselves and read with
 * lines_read.
 */
#include "text/text_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

using Lines = std::vector<std::string>;

// An input opened on "in.txt". The fake is declared before the input that reads from it, so it is
// destroyed after it. Tests reach through `fake` to change read_chunk, the file or the read error
// between two reads.
struct Reader {
  FakePlatform fake;
  TextInput input;
  explicit Reader(const std::string& bytes, std::size_t read_chunk = SIZE_MAX) {
    fake.files.files["in.txt"] = bytes;
    fake.files.read_chunk = read_chunk;
    // EXPECT and not ASSERT: a failing ASSERT returns from the function, which a constructor or a
    // method with a result cannot do.
    EXPECT_EQ(input.open(fake.platform, "in.txt"), kOk);
  }
  // Expects kOk, so a test of a failing fetch has to call input.at_end itself.
  bool end() {
    bool e = false;
    EXPECT_EQ(input.at_end(e), kOk);
    return e;
  }
  std::string line() {
    BoundedString l;
    EXPECT_EQ(input.read_line(l), kOk);
    return std::string(l.view());
  }
  // Every line a converter would see: read until at_end holds.
  Lines all_lines() {
    // at_end is asked before each line because read_line gives kOk and an empty line at the end as
    // well; the text "a\n\nb" holds an empty line that must be told from that.
    Lines lines;
    while (!end()) lines.push_back(line());
    return lines;
  }
};

TEST(TextInput, LinesEndAtCrLfCrOrLfAndTheTextAtSubOrTheEnd) {
  // Longer than the 255 characters a line may keep, so the cut shows. In the literals below a
  // string is split behind \x1a where a letter from a to f follows: a hex escape would take that
  // letter in as one more digit.
  std::string long_line(300, 'y');
  struct Case {
    const char* name;
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"empty file", "", {}},
      {"no line end", "abc", {"abc"}},
      {"two CR LF lines", "abc\r\ndef\r\n", {"abc", "def"}},
      {"SUB after the last line", "abc\r\n\x1a", {"abc"}},
      {"LF alone ends a line", "a\nb", {"a", "b"}},
      {"CR LF", "a\r\nb", {"a", "b"}},
      {"CR alone ends a line", "a\rb", {"a", "b"}},
      {"LF LF is an empty line between", "a\n\nb", {"a", "", "b"}},
      {"LF-ended lines", "a\nb\nc\n", {"a", "b", "c"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"LF first", "\nb", {"", "b"}},
      {"SUB right after an LF",
       "ab\n\x1a"
       "cd",
       {"ab"}},
      {"SUB in the middle",
       "ab\x1a"
       "cd\r\nef",
       {"ab"}},
      {"SUB right after a line end",
       "ab\r\n\x1a"
       "cd",
       {"ab"}},
      {"SUB first",
       "\x1a"
       "ab",
       {}},
      {"300 characters, then x", long_line + "\r\nx", {std::string(255, 'y'), "x"}},
      {"tab and NUL are characters", std::string("a\t\0b", 4), {std::string("a\t\0b", 4)}},
      {"one LF only after CR", "a\r\n\nb", {"a", "", "b"}},
      {"300 characters, then LF and x", long_line + "\nx", {std::string(255, 'y'), "x"}},
  };
  for (const Case& c : cases) {
    // A new Reader for each pass, since one that has been read out stays at its end.
    EXPECT_EQ(Reader(c.bytes).all_lines(), c.expected) << c.name;
    // The same lines however the bytes arrive: one at a time, as from a pipe.
    EXPECT_EQ(Reader(c.bytes, 1).all_lines(), c.expected) << c.name << " (pipe)";
  }
}

// Every line of an open input, read with read_line to its end.
Lines lines_read(TextInput& input) {
  Lines lines;
  // An error from at_end ends the loop too, without a failure of its own; the caller sees it as
  // missing lines.
  for (bool end = false; input.at_end(end) == kOk && !end;) {
    BoundedString line;
    if (input.read_line(line) != kOk) {
      // ADD_FAILURE with a break, because ASSERT cannot be used in a function that returns a
      // value. Without the break an input that keeps failing might never reach its end.
      ADD_FAILURE() << "read_line failed after line " << lines.size();
      break;
    }
    lines.push_back(std::string(line.view()));
  }
  return lines;
}

// The lines of a text by the rules, one byte at a time.
Lines lines_of(const std::string& text) {
  Lines lines;
  std::size_t at = 0;
  // A SUB ends the text just as its last byte does. It is never stepped over, so nothing behind it
  // is reached.
  auto ended = [&] { return at >= text.size() || text[at] == '\x1a'; };
  while (!ended()) {
    std::string line;
    while (!ended() && text[at] != '\r' && text[at] != '\n') line += text[at++];
    // Steps over one line end. In "a\r\nb" the at++ passes the CR and the LF behind it is skipped
    // as well; in "a\n\rb" the byte passed is an LF, so the CR stays and ends an empty line of its
    // own.
    if (!ended() && text[at++] == '\r' && at < text.size() && text[at] == '\n') ++at;
    // The cut comes after the whole line has been passed: of 256 characters the last is dropped,
    // not carried into the next line.
    lines.push_back(line.substr(0, 255));
  }
  return lines;
}

TEST(TextInput, LineEndsAreFoundAtEveryPlaceOfABlockHoweverTheBlocksArrive) {
  // Each line end at each place around the block's halves and its end,
  // after lines of 254 to 256 characters and in blocks of several sizes.
  for (const char* end : {"\r\n", "\n", "\r", "\n\r", "\r\r\n", "\x1a"}) {
    for (std::size_t place : {0, 1, 15, 16, 62, 63, 64, 65, 126, 127}) {
      // With place 127 and CR LF, the CR is the last byte of a 128-byte block and the LF the first
      // of the next. With SUB the text ends right here: one line of `place` characters, or none
      // when place is 0.
      std::string text = std::string(place, 'a') + end;
      for (std::size_t length : {254, 255, 256}) text += std::string(length, 'b') + end;
      text += "c\rd";
      for (std::size_t chunk : {std::size_t{128}, std::size_t{100}, std::size_t{64},
                                std::size_t{63}, std::size_t{17}, std::size_t{1}}) {
        Reader r(text, chunk);
        EXPECT_EQ(r.all_lines(), lines_of(text)) << "line end " << place << ", blocks of " << chunk;
      }
    }
  }
}

TEST(TextInput, AShortBlockEndsWhereItsBytesEndNotWhereTheBlockBeforeHadALineEnd) {
  // The first block has a CR at 120; the next ones are 100 bytes long, and
  // the long line is cut and skipped in the fourth, past the CR's place.
  std::string text = std::string(120, 'a') + "\r" + std::string(400, 'b') + "\r\nc";
  Reader r(text);
  EXPECT_EQ(r.line(), std::string(120, 'a'));
  // Set after the first line, so the first fetch still brought 128 bytes, 7 of them b. Two blocks
  // of 100 make that 207, so the 255th b is the 48th byte of the fourth block, and the skipping
  // then runs to that block's end at byte 100.
  r.fake.files.read_chunk = 100;
  EXPECT_EQ(r.line(), std::string(255, 'b'));
  EXPECT_EQ(r.line(), "c");
  EXPECT_TRUE(r.end());
}

TEST(TextInput, LfEndedTextGivesTheLinesOfItsCrLfTwin) {
  std::string lf, crlf;
  for (int i = 0; i < 100; ++i) {
    // Lengths grow from 6 to 304 characters. From i = 83 on (7 + 249 = 256) the lines are cut at
    // 255, so the skip to an LF and to a CR LF is compared too.
    std::string line = "line " + std::to_string(i) + std::string(i * 3, 'x');
    lf += line + "\n";
    crlf += line + "\r\n";
  }
  Lines expected = Reader(crlf).all_lines();
  // Keeps the comparisons below from passing on two equally short results.
  ASSERT_EQ(expected.size(), 100u);
  EXPECT_EQ(Reader(lf).all_lines(), expected);
  EXPECT_EQ(Reader(lf, 7).all_lines(), expected);
}

TEST(TextInput, ReadLineAtTheEndGivesEmptyAndConsumesNothing) {
  Reader r("abc\r\n\x1a"
           "def");
  EXPECT_EQ(r.line(), "abc");
  // Asked twice: had the first call stepped over the SUB, the second would give "def".
  EXPECT_EQ(r.line(), "");
  EXPECT_EQ(r.line(), "");
  std::uint8_t c = 0;
  EXPECT_EQ(r.input.read_char(c), kOk);
  EXPECT_EQ(c, 0x1A);  // read_char consumes the SUB and goes on behind it
  EXPECT_EQ(r.input.read_char(c), kOk);
  EXPECT_EQ(c, 'd');
}

TEST(TextInput, ReadCharGivesEveryByteThenSubWithoutConsuming) {
  // The length is given because the text ends in a NUL, which a plain literal would lose.
  Reader r(std::string("\r\n\x1a\0", 4));
  std::string seen;
  // Four bytes of the file, then two reads past its end. The SUB that stands in the file and the
  // one given at the end look the same to the caller.
  for (int i = 0; i < 6; ++i) {
    std::uint8_t c;
    ASSERT_EQ(r.input.read_char(c), kOk);
    seen += static_cast<char>(c);
  }
  EXPECT_EQ(seen, std::string("\r\n\x1a\0\x1a\x1a", 6));
}

TEST(TextInput, ReadTextStopsAtItsLimitAndLeavesTheRest) {
  Reader r("hello\r\nx");
  BoundedString part;
  EXPECT_EQ(r.input.read_text(2, part), kOk);
  EXPECT_EQ(part.view(), "he");
  // read_line goes on where read_text stopped and takes the CR LF with it, so the next line is
  // "x".
  EXPECT_EQ(r.line(), "llo");
  EXPECT_EQ(r.line(), "x");
}

TEST(TextInput, ALineOfAnyLengthIsReadInPiecesUpToItsEnd) {
  // Pieces of 255 across blocks of any size; each line end and SUB tells
  // where a line ends, and the next line starts after that end.
  const std::string long_line(700, 'q');
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{128}, SIZE_MAX}) {
    Reader r(long_line + "\r\n" + std::string(255, 'w') +
                 "\rlast\x1a"
                 "after",
             chunk);
    Lines pieces;
    std::vector<bool> ends;
    // 700 characters come as 255, 255 and 190. The line of exactly 255 is one piece already at its
    // line end, with no empty piece after it. The sixth round stands at the SUB and gets an empty
    // piece.
    for (int i = 0; i < 6; ++i) {
      BoundedString piece;
      bool end = false;
      ASSERT_EQ(r.input.read_text(kMaxStringLength, piece), kOk);
      ASSERT_EQ(r.input.at_line_end(end), kOk);
      // read_text stops before the line end, and read_line then has no characters left to give but
      // steps over it. At the SUB it consumes nothing, which is why the round after "last" finds
      // the end again.
      if (end) {
        BoundedString rest;
        ASSERT_EQ(r.input.read_line(rest), kOk);
        ASSERT_TRUE(rest.empty());
      }
      pieces.push_back(std::string(piece.view()));
      ends.push_back(end);
    }
    EXPECT_EQ(pieces, (Lines{std::string(255, 'q'), std::string(255, 'q'), std::string(190, 'q'),
                             std::string(255, 'w'), "last", ""}))
        << chunk;
    EXPECT_EQ(ends, (std::vector<bool>{false, false, true, true, true, true})) << chunk;
    EXPECT_TRUE(r.end());
  }
}

TEST(TextInput, ReadsBlocksOf128BytesWithOneCallEach) {
  Reader r(std::string(1000, 'a'));
  std::uint8_t c;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(r.input.read_char(c), kOk);
  // 8 blocks, the last one partial, then the call that finds no byte left.
  EXPECT_TRUE(r.end());
  // 1000 is 7 * 128 + 104. The short eighth block does not count as the end; it takes a read of no
  // bytes to show that.
  EXPECT_EQ(r.fake.files.read_calls, 9);
}

// With room for large blocks: a file or a pipe is read in large calls, a
// device (a terminal) in 128-byte ones; the lines are the same either way.
TEST(TextInput, WithRoomAFileOrAPipeIsReadInLargeBlocksADeviceIn128) {
  const std::size_t size = 3 * kLargeBlockSize + 1000;
  struct Case {
    const char* name;
    const char* kind;
    int calls;
  } cases[] = {
      {"regular file", "file", 5},  // 3 whole, 1 partial, 1 empty
      {"FIFO", "pipe", 5},
      {"device", "device", static_cast<int>(size / kBlockSize) + 2},
  };
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) {
    // Lengths go up by one from 0, past 255 if the text is long enough, and the three line ends
    // take turns.
    text += std::string(i % 300, 'a' + i % 26) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  }
  // The loop overshoots, and the call counts hold for exactly `size` bytes. The cut may fall
  // inside a CR LF, which does no harm as lines_of reads the same text.
  text.resize(size);
  for (const Case& c : cases) {
    // A new fake for each case, so that read_calls starts from zero.
    FakePlatform fake;
    fake.files.files["in"] = text;
    if (c.kind == std::string("pipe")) fake.files.pipes.insert("in");
    if (c.kind == std::string("device")) fake.files.devices.insert("in");
    // Declared before the input that points to it, so that it outlives it.
    InputRoom room;
    TextInput input;
    input.room = &room;
    ASSERT_EQ(input.open(fake.platform, "in"), kOk);
    EXPECT_EQ(lines_read(input), lines_of(text)) << c.name;
    EXPECT_EQ(fake.files.read_calls, c.calls) << c.name;
    EXPECT_EQ(input.close(), kOk);
  }
}

TEST(TextInput, WithRoomLineEndsAndSubAreFoundAcrossLargeBlocksHoweverTheyArrive) {
  for (const char* end : {"\r\n", "\n", "\r", "\x1a"}) {
    // The line end starts at the last byte of the first large block, or at the first or second
    // byte of the next. For CR LF the first of these parts the CR from its LF.
    for (std::size_t place : {kLargeBlockSize - 1, kLargeBlockSize, kLargeBlockSize + 1}) {
      std::string text = std::string(place, 'a') + end + std::string(300, 'b') + end + "c";
      // Blocks three bytes short move the seams away from the places above; blocks of 1000 put
      // many seams into the long first line.
      for (std::size_t chunk : {SIZE_MAX, kLargeBlockSize - 3, std::size_t{1000}}) {
        FakePlatform fake;
        fake.files.files["in"] = text;
        fake.files.read_chunk = chunk;
        InputRoom room;
        TextInput input;
        input.room = &room;
        ASSERT_EQ(input.open(fake.platform, "in"), kOk);
        EXPECT_EQ(lines_read(input), lines_of(text)) << place << " " << chunk;
      }
    }
  }
}

// A Latin letter in UTF-8 anywhere in a block of ASCII is seen, whether the
// block is a large one or a small one, and the bytes past ASCII that are no
// such letter are not.
TEST(TextInput, AUtf8LetterIsSeenWhereverItStandsInTheBlock) {
  // The letters run from c3 80 to c9 bf, with c3 97 and c3 b7 left out; c2 a0 and ca 80 lie just
  // outside. The last two are a first byte without its second, and the two bytes in the wrong
  // order.
  struct Sequence {
    std::string bytes;
    bool letter;
  } sequences[] = {{"\xc5\x82", true},
                   {"\xc3\x80", true},
                   {"\xc9\xbf", true},
                   {"\xc3\x97", false},
                   {"\xc3\xb7", false},
                   {"\xc2\xa0", false},
                   {"\xca\x80", false},
                   {"\xc5"
                    "a",
                    false},
                   {"\x82\xc5", false}};
  for (bool large : {true, false}) {
    const std::size_t size = large ? 700 : kBlockSize;
    for (const Sequence& q : sequences) {
      // The last place has the sequence end at the last byte of `text`, which for the small size
      // is also the last byte of the block.
      for (std::size_t place = 0; place + q.bytes.size() <= size; ++place) {
        std::string text(size, 'a');
        text.replace(place, q.bytes.size(), q.bytes);
        // Now and then (places 37, 74, 111 and so on) the sequence starts a line, so it is also
        // met right behind a line end. The byte changed lies before the sequence and leaves it
        // whole.
        if (place > 0 && place % 37 == 0) text[place - 1] = '\n';
        FakePlatform fake;
        fake.files.files["in"] = text + std::string(3, 'z');
        InputRoom room;
        TextInput input;
        if (large) input.room = &room;
        input.look_for_utf8 = true;
        ASSERT_EQ(input.open(fake.platform, "in"), kOk);
        // The lines themselves do not matter here: reading to the end has every block fetched, and
        // only then is utf8_seen complete.
        lines_read(input);
        EXPECT_EQ(input.utf8_seen, q.letter) << large << " " << place;
      }
    }
  }
}

TEST(TextInput, CrAtTheEndOfABlockSkipsTheLfAtTheStartOfTheNext) {
  // 127 characters and the CR fill the block exactly. If the LF at the start of the next block
  // were taken as a line end, an empty line would come before "b".
  Reader r(std::string(127, 'a') + "\r\nb");
  EXPECT_EQ(r.line(), std::string(127, 'a'));
  EXPECT_EQ(r.line(), "b");
  EXPECT_TRUE(r.end());
}

TEST(TextInput, ALineLongerThanABlockIsSkippedToItsLfAcrossBlocks) {
  // The 255th character falls in the second block, and the LF is byte 16, counted from 0, of the
  // fourth (400 - 3 * 128).
  Reader r(std::string(400, 'a') + "\nb\n");
  EXPECT_EQ(r.line(), std::string(255, 'a'));
  EXPECT_EQ(r.line(), "b");
  EXPECT_TRUE(r.end());
}

TEST(TextInput, AFetchOfNoBytesEndsTheOpenForGood) {
  // A terminal gives an empty read for an end-of-file key and then reads
  // on: the text ends at the first one.
  Reader r("ab");
  r.fake.files.read_chunk = 1;
  EXPECT_EQ(r.line(), "ab");
  EXPECT_TRUE(r.end());
  // Taken once the empty read has been met; none of the calls up to the comparison below may read
  // again, though the file has grown.
  int calls = r.fake.files.read_calls;
  r.fake.files.files["in.txt"] += "cd\r\n";  // typed after the end
  EXPECT_TRUE(r.end());
  EXPECT_EQ(r.line(), "");
  std::uint8_t c = 0;
  EXPECT_EQ(r.input.read_char(c), kOk);
  EXPECT_EQ(c, 0x1A);
  // Not empty beforehand, so that the empty result must come from read_bytes.
  std::string_view bytes = "x";
  EXPECT_EQ(r.input.read_bytes(bytes), kOk);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(r.fake.files.read_calls, calls);
  // A new open starts afresh.
  ASSERT_EQ(r.input.open(r.fake.platform, "in.txt"), kOk);
  // The bytes added meanwhile belong to the text now, as the new open reads from the first byte.
  EXPECT_EQ(r.line(), "abcd");
}

TEST(TextInput, ReadBytesGivesRunsUpToTheSubAcrossBlocks) {
  // The length 6 keeps the NUL and what follows it: CR, LF, NUL, SUB and two z.
  std::string text = std::string(200, 'a') + std::string("\r\n\0\x1a"
                                                         "zz",
                                                         6);
  Reader r(text, 50);
  std::string got;
  std::vector<std::size_t> runs;
  for (;;) {
    std::string_view bytes;
    ASSERT_EQ(r.input.read_bytes(bytes), kOk);
    if (bytes.empty()) break;
    runs.push_back(bytes.size());
    // Copied before the next call, so the test does not depend on how long the view stays valid.
    got += bytes;
  }
  // 203 is the 200 letters with CR, LF and NUL: line ends are plain bytes to read_bytes. The fifth
  // block holds 6 bytes, of which the 3 before the SUB make the last run.
  EXPECT_EQ(got, text.substr(0, 203));
  EXPECT_EQ(runs, (std::vector<std::size_t>{50, 50, 50, 50, 3}));
  EXPECT_TRUE(r.end());
  std::uint8_t c = 0;
  EXPECT_EQ(r.input.read_char(c), kOk);
  EXPECT_EQ(c, 0x1A);  // the SUB was left for read_char
  EXPECT_EQ(r.input.read_char(c), kOk);
  EXPECT_EQ(c, 'z');
}

TEST(TextInput, EmptyNameIsStandardInputWithoutAnySystemCall) {
  FakePlatform fake;
  fake.files.standard_input = "piped\r\n";
  TextInput input;
  EXPECT_EQ(input.open(fake.platform, ""), kOk);
  EXPECT_EQ(fake.files.opens, 0);
  BoundedString line;
  EXPECT_EQ(input.read_line(line), kOk);
  EXPECT_EQ(line.view(), "piped");
  EXPECT_EQ(input.close(), kOk);
  EXPECT_TRUE(fake.files.open_handles.empty());
}

TEST(TextInput, NamesAreUsedWholeAndAnOverlongOneIsNotOpened) {
  FakePlatform fake;
  std::string name100(100, 'n');
  fake.files.files[name100] = "x";
  // A decoy under the first 79 characters: an open that shortened the name would read "cut"
  // instead of "x".
  fake.files.files[name100.substr(0, 79)] = "cut";
  TextInput input;
  ASSERT_EQ(input.open(fake.platform, name100), kOk);
  BoundedString line;
  EXPECT_EQ(input.read_line(line), kOk);
  EXPECT_EQ(line.view(), "x");

  std::string name256(256, 'n');
  fake.files.files[name256] = "x";
  // Both the whole name and its first 255 characters exist in the fake, so kPathNotFound can only
  // come from the length.
  fake.files.files[name256.substr(0, 255)] = "cut";
  TextInput other;
  EXPECT_EQ(other.open(fake.platform, name256), kPathNotFound);
  EXPECT_FALSE(other.is_open);
}

TEST(TextInput, FailuresLeaveItClosedAndItsUseGives104And103) {
  FakePlatform fake;
  TextInput input;
  EXPECT_EQ(input.open(fake.platform, "missing"), kFileNotFound);
  EXPECT_FALSE(input.is_open);
  // The line, the character and the flag start with other values than those expected, so the test
  // sees that a failing call sets them: to empty, SUB and true. A loop that asks only the flag
  // therefore ends.
  BoundedString line("old");
  EXPECT_EQ(input.read_line(line), kNotOpenForInput);
  EXPECT_TRUE(line.empty());
  std::uint8_t c = 0;
  EXPECT_EQ(input.read_char(c), kNotOpenForInput);
  EXPECT_EQ(c, 0x1A);
  bool end = false;
  EXPECT_EQ(input.at_end(end), kNotOpenForInput);
  EXPECT_TRUE(end);
  EXPECT_EQ(input.close(), kFileNotOpen);
}

TEST(TextInput, AFailedFetchGivesTheSystemErrorAndNoByteLeftForGood) {
  Reader r("abc");
  r.fake.files.read_error = 162;
  bool end = false;
  EXPECT_EQ(r.input.at_end(end), 162);
  EXPECT_TRUE(end);
  r.fake.files.read_error = 0;
  // The error is reported once. Afterwards the input is simply at its end, and the count of one
  // read shows that it did not try again though the fake would now deliver "abc".
  EXPECT_EQ(r.input.at_end(end), kOk);
  EXPECT_TRUE(end);
  EXPECT_EQ(r.fake.files.read_calls, 1);
}

TEST(TextInput, OpeningAgainClosesFirstAndStartsFromTheFirstByte) {
  Reader r("ab\r\ncd");
  EXPECT_EQ(r.line(), "ab");
  ASSERT_EQ(r.input.open(r.fake.platform, "in.txt"), kOk);
  // One handle, not two: the first was closed by the second open.
  EXPECT_EQ(r.fake.files.open_handles.size(), 1u);
  EXPECT_EQ(r.line(), "ab");
}

}  // namespace
}  // namespace txt2
