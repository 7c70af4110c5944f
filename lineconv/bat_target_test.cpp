/*
 * Tests the batch target from two sides: which texts the default "echo TEXT" line shows unchanged,
 * and which lines the exact form writes for a text. The exact form runs on a fake platform, and
 * its output file is read back and split into lines. Short texts are compared with expected lines
 * written out in full. Long texts, cut into chunks at several places, are checked by reading the
 * cmd pieces back as cmd would and comparing the result with the text.
 */
#include "lineconv/target_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/fake_platform.h"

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
      {"DEL",
       "a\x7f"
       "b",
       true},
      {"bytes above 0x7F", "\x80\xa5\xff", true},
      {"full stop", ".", true},
      {"on inside", "one on", true},
      {"onx", "onx", true},
      {"slash-question inside", "a /? b", true},
      {"slash then question", "/ ?", true},
      {"slash alone", "/", true},
      {"255 characters", std::string(255, 'x'), true},
  };
  // Each of these is a mark wherever it stands, so even a "<" between double quotes, which DOS
  // would show, makes the text inexact.
  const char* special[] = {"%", "<", ">", "|", "&", "^"};
  for (const auto& c : cases) EXPECT_EQ(shows_exactly(bat_format, c.text), c.exact) << c.name;
  for (std::string s : special) {
    for (std::string text :
         {s, s + s, s + "ab", "ab" + s, "a" + s + "b", "\"a" + s + "b\"", s + "<>|&^%"}) {
      EXPECT_FALSE(shows_exactly(bat_format, text)) << text;
    }
  }
}

// Blanks around a word do not hide it, so " on" fails like "on", while "onx" above passes. For
// "/?" the first two characters after the blanks decide: "/?x" fails, but "a /? b" and "/ ?" pass.
TEST(BatShowsExactly, EchoWordsBlanksAndControlBytesAreNot) {
  const std::string texts[] = {
      "on",
      "off",
      "ON",
      "Off",
      "oN",
      " on",
      "off ",
      "\ton\t",  // switch the echo
      "/?",
      " /?",
      "/?x",
      "/?/?",  // cmd's help
      " ",
      "   ",
      "\t",
      " \t ",  // echo's state
      "a ",
      "a\t",
      "x  ",  // DOS drops them
      std::string(1, '\0'),
      "a\x01"
      "b",
      "\x07",
      "a\x08",
      "\x0b",
      "\x1b[1m",
      "\x1f",
  };
  for (const std::string& text : texts) EXPECT_FALSE(shows_exactly(bat_format, text)) << text;
}

// The lines bat_format.exact_form writes for one text line, cut into chunks of the
// given sizes (the rest in one), and whether it counted the line as exact.
struct Written {
  // In file order, without their CR LF.
  std::vector<std::string> lines;
  bool exact;
};

// Each cut is passed on as a chunk that is not the last, and what remains, even nothing, as the
// last one. The cuts together must not exceed the text's size, as remove_prefix may not go past
// the end.
Written write_exact(const std::string& text, std::vector<std::size_t> cuts = {}) {
  FakePlatform fake;
  TextOutput output;
  EXPECT_EQ(output.create(fake.platform, "out"), kOk);
  ExactFile exact{output};
  // One ExactLine serves all the chunks: it carries whether a DOS line was already written and
  // whether the text so far ends in a blank.
  ExactLine line;
  std::string_view rest = text;
  for (std::size_t cut : cuts) {
    EXPECT_EQ(bat_format.exact_form->write(exact, rest.substr(0, cut), false, line), kOk);
    rest.remove_prefix(cut);
  }
  EXPECT_EQ(bat_format.exact_form->write(exact, rest, true, line), kOk);
  EXPECT_EQ(output.close(), kOk);
  EXPECT_EQ(fake.files.put_output_in_place(), kOk);
  Written written{{}, line.exact};
  std::string_view file = fake.files.files["out"];
  // Counts on a CR LF after every line, the last one included.
  while (!file.empty()) {
    std::size_t end = file.find("\r\n");
    written.lines.emplace_back(file.substr(0, end));
    file.remove_prefix(end + 2);
  }
  // This and the length check below run for every text written here, so each case also tests the
  // line count and the limit of 255 characters.
  EXPECT_EQ(exact.lines, static_cast<std::int32_t>(written.lines.size()));
  for (const std::string& l : written.lines) EXPECT_LE(l.size(), 255u) << l;
  return written;
}

// Spelled out again because the target's own constants are local to its source file: a change of
// wording there must be made here too.
constexpr std::string_view kSkip = "if \"%OS%\"==\"Windows_NT\" goto x";
constexpr std::string_view kPiece = "if \"%OS%\"==\"Windows_NT\" <nul set /p x^\"=";
constexpr std::string_view kEnd = "if \"%OS%\"==\"Windows_NT\" echo.";

constexpr std::string_view kBlockPiece = "if \"%OS%\"==\"Windows_NT\" (<nul set /p x^\"=";

// Takes the text as it stands in the file, with "^" and "%%" already written; nothing is escaped
// here.
std::string piece(std::string_view text) {
  return std::string(kPiece) + std::string(text);
}

std::string block_piece(std::string_view text) {
  return std::string(kBlockPiece) + std::string(text) + ")";
}

// Each text goes in as one whole chunk, without which the single "echo." line is not possible.
// Otherwise the order is the goto, the DOS line, the label, the cmd pieces and the line end. In
// the last-column cases the cursor stands at column 79 when the redirection character comes: 78
// "x" and "y" fill columns 0 to 78, and nine tabs lead to column 72, from where seven digits lead
// to 79. So the added quote and backspace go before the "y" or the "7".
TEST(BatExactForm, EachInterpreterGetsTheLinesItCanShow) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    bool exact;
  } cases[] = {
      {"plain", "Ala ma kota", {"echo.Ala ma kota"}, true},
      {"empty", "", {"echo."}, true},
      {"percent", "100% %OS%", {"echo.100%% %%OS%%"}, true},
      {"parentheses and quotes", "(\"a\")", {"echo.(\"a\")"}, true},
      {"trailing blank", "a ", {"echo.a "}, false},
      {"redirection",
       "a>b",
       {std::string(kSkip), "echo.a\"\b>b", ":x", piece("a^>b"), std::string(kEnd)},
       true},
      {"a quote of the text turns DOS out of the piece's quotes",
       "\"a>b\" & c",
       {std::string(kSkip), "echo.\"a>b\" & c", ":x", piece("^\"a"), piece("^>b^\" ^& c"),
        std::string(kEnd)},
       true},
      {"and a second one back in",
       "\"x\"<y",
       {std::string(kSkip), "echo.\"x\"\"\b<y", ":x", piece("^\"x^\"^<y"), std::string(kEnd)},
       true},
      {"a run of them and a quote of the text after",
       "a<<|b\"c>d\"",
       {std::string(kSkip), "echo.a\"\b<<|b\"c\"\b>d\"", ":x", piece("a^<^<^|b^\"c"),
        piece("^>d^\""), std::string(kEnd)},
       true},
      // A character at the last of 80 columns takes DOS's cursor to the next
      // row, where the backspace could not go back over the quote: there the
      // quote stands before the character before.
      {"at the last column",
       std::string(78, 'x') + "y<z",
       {std::string(kSkip), "echo." + std::string(78, 'x') + "\"\by<z", ":x",
        piece(std::string(78, 'x') + "y^<z"), std::string(kEnd)},
       true},
      {"at the last column, after tabs",
       std::string(9, '\t') + "1234567|",
       {std::string(kSkip), "echo." + std::string(9, '\t') + "123456\"\b7|", ":x",
        piece(std::string(9, '\t') + "1234567^|"), std::string(kEnd)},
       true},
      {"at the last column, after a quote of the text",
       "\"" + std::string(77, 'x') + "\">",
       {std::string(kSkip), "echo.\"" + std::string(77, 'x') + "\"\b\">", ":x",
        piece("^\"" + std::string(77, 'x') + "^\"^>"), std::string(kEnd)},
       true},
      {"at the first column of the next row",
       std::string(80, 'x') + "<",
       {std::string(kSkip), "echo." + std::string(80, 'x') + "\"\b<", ":x",
        piece(std::string(80, 'x') + "^<"), std::string(kEnd)},
       true},
      {"on", " ON", {std::string(kSkip), "echo. ON", ":x", piece(" ON"), std::string(kEnd)}, true},
      {"slash and question mark on two pieces",
       "(/?) &",
       {std::string(kSkip), "echo.(/?) &", ":x", piece("^(/"), piece("?^) ^&"), std::string(kEnd)},
       true},
      // Wine's cmd takes a word beginning "/i" on an "if" line for the
      // switch of its comparison: in a block it shows it.
      {"/i with a redirection",
       "x /i <",
       {std::string(kSkip), "echo.x /i \"\b<", ":x", block_piece("x /i ^<"), std::string(kEnd)},
       true},
      {"/I in two pieces",
       "a /I \"b > c",
       {std::string(kSkip), "echo.a /I \"b > c", ":x", block_piece("a /I ^\"b "),
        block_piece("^> c"), std::string(kEnd)},
       true},
      {"/i alone", "see /i", {"echo.see /i"}, true},
      {"/i once NUL is left out",
       std::string("a /\0i &", 7),
       {std::string(kSkip), "echo.a /i &", ":x", block_piece("a /i ^&"), std::string(kEnd)},
       false},
      {"NUL",
       std::string("a\0&", 3),
       {std::string(kSkip), "echo.a&", ":x", piece("a^&"), std::string(kEnd)},
       false},
  };
  for (const auto& c : cases) {
    Written w = write_exact(c.text);
    EXPECT_EQ(w.lines, c.lines) << c.name;
    EXPECT_EQ(w.exact, c.exact) << c.name;
  }
}

// What cmd shows of the pieces: the text after each piece's "=", "^" taking
// the next character as it is, "%%" as "%".
std::string cmd_shows(const std::vector<std::string>& lines) {
  std::string shown;
  for (std::string l : lines) {
    std::size_t from = kPiece.size();
    // The final ")" closes the block and is not text; a parenthesis of the text has "^" before it,
    // so a text ending in one gives "^))".
    if (l.starts_with(kBlockPiece) && l.ends_with(")")) {
      from = kBlockPiece.size();
      l.pop_back();
    } else if (!l.starts_with(kPiece)) {
      // The goto, the DOS lines, the label and the closing echo show nothing of a piece's text.
      continue;
    }
    for (std::size_t i = from; i < l.size(); ++i) {
      // Steps over the first character of the pair and takes the second: ^"c%% gives "c%.
      if (l[i] == '^' || (l[i] == '%' && l[i + 1] == '%')) ++i;
      shown += l[i];
    }
  }
  return shown;
}

TEST(BatExactForm, ALongLineShowsTheSameInCmdWhereverItIsCut) {
  std::string text;
  while (text.size() < 1000) text += "a>b \"c|d\" %e% ^f (/?) & ";
  // The pattern has 24 characters, so 1000 end after "^f", not in a blank: the line is inexact
  // because DOS shows it on several lines.
  text.resize(1000);
  // And the same with Wine's "/i" in each of its chunks.
  std::string with_switch = text;
  // Three characters replace three, so the size stays 1000 and the same cuts fit.
  for (std::size_t at = 100; at < with_switch.size(); at += 250) with_switch.replace(at, 3, " /i");
  // The remainders are 235, 235, 438 and 0 characters. The 438 need more than one DOS line within
  // a chunk, and the empty one must still write the line end.
  const std::vector<std::size_t> cuts[] = {
      {255, 255, 255}, {1, 254, 255, 255}, {100, 7, 255, 200}, {255, 255, 255, 235}};
  for (const auto& c : cuts) {
    Written w = write_exact(text, c);
    EXPECT_EQ(cmd_shows(w.lines), text);
    EXPECT_EQ(w.lines.back(), kEnd);
    EXPECT_FALSE(w.exact);
    Written blocks = write_exact(with_switch, c);
    EXPECT_EQ(cmd_shows(blocks.lines), with_switch);
    // The block is chosen for each chunk, so one without "/i", such as the single first character
    // of the second cut, still gives plain pieces.
    for (const std::string& l : blocks.lines) {
      EXPECT_FALSE(l.starts_with(kPiece) && l.find("/i") != std::string::npos) << l;
    }
  }
}

// With a cut of 256 the blank ends the first chunk and the empty last chunk leaves its state bit
// set; with 255 the blank is the whole last chunk.
TEST(BatExactForm, ATrailingBlankInAnEarlierChunkIsStillCounted) {
  const std::string text = std::string(255, 'x') + " ";
  EXPECT_FALSE(write_exact(text, {256}).exact);  // the last chunk empty
  EXPECT_FALSE(write_exact(text, {255}).exact);
}

}  // namespace
}  // namespace txt2
