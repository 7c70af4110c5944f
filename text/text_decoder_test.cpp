#include "text/text_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "text/text_input.h"
#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

// A file read through a TextInput that converts from UTF-8 to 852.
struct Decoding {
  FakePlatform fake;
  CodePage page;
  TextDecoder decoder;
  TextInput input;
  explicit Decoding(const std::string& utf8, std::size_t read_chunk = SIZE_MAX, bool pipe = false) {
    make_code_page(*dos_code_page_table(852), page);
    decoder.page = &page;
    input.decoder = &decoder;
    fake.files.files["in.txt"] = utf8;
    if (pipe) fake.files.pipes.insert("in.txt");
    fake.files.read_chunk = read_chunk;
    EXPECT_EQ(input.open(fake.platform, "in.txt"), kOk);
  }
  // Every byte up to the end, and the error that ended the reading.
  std::string bytes(ErrorNumber& error) {
    std::string all;
    for (;;) {
      bool end = true;
      if ((error = input.at_end(end)) != kOk || end) return all;
      std::uint8_t byte;
      if ((error = input.read_char(byte)) != kOk) return all;
      all += static_cast<char>(byte);
    }
  }
  std::string bytes() {
    ErrorNumber error;
    std::string all = bytes(error);
    EXPECT_EQ(error, kOk);
    return all;
  }
};

std::size_t blocks_of(std::size_t size) {
  return (size + 127) / 128;
}

TEST(TextDecoder, ConvertsAsItReadsWithOneReadPer128Bytes) {
  std::string letters;
  for (int i = 0; i < 300; ++i) letters += "ł";
  Decoding d(kPangram + "\r\n" + letters);
  BoundedString line;
  ASSERT_EQ(d.input.read_line(line), kOk);
  EXPECT_EQ(line.view(), kPangram852);
  ASSERT_EQ(d.input.read_line(line), kOk);
  // 255 letters of two bytes each are one character each again.
  EXPECT_EQ(line.view(), std::string(255, '\x88'));
  bool end = false;
  ASSERT_EQ(d.input.at_end(end), kOk);
  EXPECT_TRUE(end);
  // 26 bytes of pangram, 2 of line end and 600 of letters make 628, hence five reads; the one more
  // is the empty read that tells the end.
  EXPECT_EQ(d.fake.files.read_calls,
            static_cast<int>(blocks_of(kPangram.size() + 2 + letters.size())) + 1);
}

TEST(TextDecoder, ASequenceSplitByTheBlockBoundaryIsDecodedWhole) {
  struct Case {
    const char* character;
    const char* form;
  } cases[] = {{"ż", "\xBE"}, {"…", "..."}, {"€", "?"}, {"\U0001F600", "?"}};
  for (const Case& c : cases) {
    std::size_t length = std::string_view(c.character).size();
    // The boundary falls after each of the character's bytes but the last.
    for (std::size_t before = 1; before < length; ++before) {
      // For a character of three bytes and `before` 2, 126 letters and two of its bytes fill the
      // first read; the decoder must hold those two until the third arrives.
      std::string prefix(128 - before, 'a');
      Decoding d(prefix + c.character + "b" + std::string(200, 'c'));
      EXPECT_EQ(d.bytes(), prefix + c.form + "b" + std::string(200, 'c'))
          << c.character << " " << before;
    }
  }
}

TEST(TextDecoder, AByteOrderMarkAtTheVeryStartIsDropped) {
  struct Case {
    std::string text;
    std::size_t chunk;
    std::string bytes;
  } cases[] = {
      {"\xEF\xBB\xBFżaba", SIZE_MAX,
       "\xBE"
       "aba"},
      {"\xEF\xBB\xBFżaba", 1,
       "\xBE"
       "aba"},  // the mark arrives a byte at a time
      {"\xEF\xBB\xBF", SIZE_MAX, ""},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", SIZE_MAX, "?"},
      {"a\xEF\xBB\xBF", SIZE_MAX, "a?"},
      {"ża", 1,
       "\xBE"
       "a"},
  };
  for (const Case& c : cases) {
    Decoding d(c.text, c.chunk);
    EXPECT_EQ(d.bytes(), c.bytes) << testing::PrintToString(c.text);
  }
}

TEST(TextDecoder, OpeningAgainStartsTheTextAgainAndKeepsTheCount) {
  Decoding d("\xEF\xBB\xBF€ż");
  EXPECT_EQ(d.bytes(), "?\xBE");
  ASSERT_EQ(d.input.open(d.fake.platform, "in.txt"), kOk);
  EXPECT_EQ(d.bytes(), "?\xBE");
  // One euro sign is replaced in each of the two passes, and restart() leaves the sum alone.
  EXPECT_EQ(d.decoder.replaced, 2u);
}

TEST(TextDecoder, BytesThatAreNotUtf8End13AfterTheGoodOnes) {
  struct Case {
    std::string text;
    std::string good;
  } cases[] = {
      {"ab\x80"
       "cd",
       "ab"},
      {"abc\xC5", "abc"},  // cut off at the end
      {std::string(127, 'x') + "\xC5", std::string(127, 'x')},
      {"\xEF\xBB", ""},  // half a byte order mark
      {"\xC0\x80", ""},  // overlong
      {"ż\xE0\x9F\xBF", "\xBE"},
  };
  for (const Case& c : cases) {
    Decoding d(c.text);
    ErrorNumber error;
    EXPECT_EQ(d.bytes(error), c.good) << testing::PrintToString(c.text);
    // The error comes only once the good bytes are handed on: after 127 letters a lone lead byte
    // is held, and it turns invalid when the next read gives nothing.
    EXPECT_EQ(error, kInvalidData) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace txt2

namespace txt2 {
namespace {

// The line where the bytes stop being UTF-8, counted across blocks and 16
// bytes at a time: every kind of line end, at every place, CR LF split too;
// in a pipe block by block, in a regular file by reading it again.
TEST(TextDecoder, TheLineOfBytesThatAreNotUtf8IsCountedByEveryKindOfLineEnd) {
  const char* const ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r", "\n\n"};
  std::uint32_t seed = 7;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 40; ++round) {
    std::string text;
    std::uint64_t lines = 1;
    const std::size_t size = next(12000);
    while (text.size() < size) {
      text.append(next(40), 'a');
      if (next(2) == 0) text += "ł";
      const std::string end = ends[next(std::size(ends))];
      text += end;
      for (std::size_t i = 0; i < end.size(); ++i) {
        lines += end[i] == '\r' || (end[i] == '\n' && (i == 0 || end[i - 1] != '\r'));
      }
      // A CR LF of two ends joined: the CR of the one before.
      if (end[0] == '\n' && text.size() > end.size() && text[text.size() - end.size() - 1] == '\r')
        --lines;
    }
    for (bool pipe : {false, true}) {
      Decoding d(text + "\xC5" + std::string(next(300), 'z'), next(3) == 0 ? 1000 : SIZE_MAX, pipe);
      ErrorNumber error = kOk;
      d.bytes(error);
      EXPECT_EQ(error, kInvalidData);
      EXPECT_TRUE(d.decoder.line_known);
      EXPECT_EQ(current_line(d.decoder), lines) << round << (pipe ? " pipe" : " file");
    }
  }
}

// A regular file that cannot be read again leaves the line untold, never a
// wrong one; the error stays 13.
TEST(TextDecoder, ALineThatCannotBeCountedAgainIsNotTold) {
  Decoding d(std::string(70000, 'a') + "\nb\n\x80");
  d.fake.files.read_at_error = kGeneralFailure;
  ErrorNumber error = kOk;
  EXPECT_EQ(d.bytes(error), std::string(70000, 'a') + "\nb\n");
  EXPECT_EQ(error, kInvalidData);
  EXPECT_FALSE(d.decoder.line_known);
}

}  // namespace
}  // namespace txt2
