/*
 * Feeds word lists to the command line parser and compares the request, code page, flags, names
 * and refusals that come out. Most tests are tables whose rows go through parse or parse_windows;
 * the two differ only in whether '/' spellings are accepted. Each row starts from fresh Arguments,
 * so rows can be added or reordered freely. Refusing surplus names is a second step after parsing,
 * and its test makes the two calls in that order.
 */
#include "dialogue/arguments.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace txt2 {
namespace {

// The words kept, as strings.
std::vector<std::string> kept(const Arguments& a) {
  // size() counts words past the array too: five names give size 5 but only four stored, so the
  // minimum keeps the copy inside the array.
  std::size_t n = std::min(a.words.size(), Words::kKept);
  return std::vector<std::string>(a.words.kept.begin(), a.words.kept.begin() + n);
}

// The program's name goes in front because parsing starts at index 1. The vector is gone when the
// result is used, which is fine as long as the words are string literals: the result's views point
// at their characters, not into the vector.
Arguments parse(std::vector<const char*> words) {
  words.insert(words.begin(), "txt2bat");
  return arguments_from(static_cast<int>(words.size()), words.data());
}

Arguments parse_windows(std::vector<const char*> words) {
  words.insert(words.begin(), "txt2bat");
  return arguments_from(static_cast<int>(words.size()), words.data(), true);
}

// A command line and what it parses to.
struct ParseCase {
  // Without the program's name, which the parse helpers add.
  std::vector<const char*> words;
  Request request;
  // The value left after parsing, also when the request is not a conversion: "--codepage=852
  // --help" still gives 852.
  unsigned code_page;
  bool exact;
  // The expected names; empty for help, version and refusals, since the parser drops the words it
  // gathered for these.
  std::vector<std::string> names;
};

void expect_parsed(std::span<const ParseCase> cases, bool slash_options) {
  for (const ParseCase& c : cases) {
    std::string line;
    // The words are joined for the failure message, as a table row has no name of its own.
    for (const char* w : c.words) line += std::string(w) + " ";
    Arguments a = slash_options ? parse_windows(c.words) : parse(c.words);
    EXPECT_EQ(a.request, c.request) << line;
    EXPECT_EQ(a.code_page, c.code_page) << line;
    EXPECT_EQ(a.exact, c.exact) << line;
    EXPECT_EQ(kept(a), c.names) << line;
  }
}

// "/?" is looked for after the main loop, so it replaces a request or refusal already made, but
// flags set before it stay: "--exact /?" is help with exact still true. "/:852" has an empty name
// before the ':'; the table's entry without a Windows spelling is skipped, not matched, so the
// word remains a name.
TEST(Arguments, OnWindowsSlashSpellsAKnownOptionAndSlashQuestionMarkIsTheHelp) {
  const ParseCase cases[] = {
      {{"a.txt", "a.bat", "/exact"}, Request::kConvert, 0, true, {"a.txt", "a.bat"}},
      {{"/EXACT", "a.txt"}, Request::kConvert, 0, true, {"a.txt"}},
      {{"a.txt", "A.COM", "0", "/compact"}, Request::kConvert, 0, false, {"a.txt", "A.COM", "0"}},
      {{"a.txt", "/codepage:852"}, Request::kConvert, 852, false, {"a.txt"}},
      {{"/codepage=437", "a.txt"}, Request::kConvert, 437, false, {"a.txt"}},
      {{"/CodePage", "866", "a.txt"}, Request::kConvert, 866, false, {"a.txt"}},
      {{"/codepage:Mazovia", "a.txt"}, Request::kConvert, 667, false, {"a.txt"}},
      {{"a.txt", "/?"}, Request::kHelp, 0, false, {}},
      {{"--exact", "/?"}, Request::kHelp, 0, true, {}},
      {{"/?", "a.txt", "b.bat"}, Request::kHelp, 0, false, {}},
      {{"a.txt", "/help"}, Request::kHelp, 0, false, {}},
      {{"/version"}, Request::kVersion, 0, false, {}},
      // Any other word that begins with '/' is a name, as is every word after "--".
      {{"/tmp/a.txt", "/exactly"}, Request::kConvert, 0, false, {"/tmp/a.txt", "/exactly"}},
      {{"a.txt", "/exact:1"}, Request::kConvert, 0, false, {"a.txt", "/exact:1"}},
      {{"/", "/:852"}, Request::kConvert, 0, false, {"/", "/:852"}},
      {{"--", "/exact", "/x"}, Request::kConvert, 0, false, {"/exact", "/x"}},
      // "/?" is the help wherever it stands, even where another request or
      // a refusal came first, and after "--".
      {{"--", "a.txt", "/?"}, Request::kHelp, 0, false, {}},
      {{"--version", "/?"}, Request::kHelp, 0, false, {}},
      {{"/version", "a.txt", "/?"}, Request::kHelp, 0, false, {}},
      {{"--bogus", "/?"}, Request::kHelp, 0, false, {}},
  };
  expect_parsed(cases, true);
  // ParseCase has no field for compact, so the flag is checked apart from the table.
  EXPECT_TRUE(parse_windows({"a.txt", "/Compact"}).compact);
  // An option that takes no value does not match when one is attached; the whole word becomes a
  // name and the flag stays off.
  EXPECT_FALSE(parse_windows({"a.txt", "/compact:1"}).compact);
  // A value refused as "--codepage"'s would be.
  Arguments missing = parse_windows({"a.txt", "/codepage"});
  EXPECT_EQ(missing.refusal, Refusal::kMissingValue);
  // The refusal carries the option's name from the table, not the "/codepage" that was typed.
  EXPECT_EQ(missing.refused, "--codepage");
  Arguments unknown = parse_windows({"/codepage:12x", "a.txt"});
  EXPECT_EQ(unknown.refusal, Refusal::kUnknownCodePage);
  // Only the part after the ':' is reported, not the whole word.
  EXPECT_EQ(unknown.refused, "12x");
  // Elsewhere these are names.
  Arguments posix = parse({"a.txt", "/exact", "/?"});
  EXPECT_EQ(posix.request, Request::kConvert);
  EXPECT_EQ(kept(posix), (std::vector<std::string>{"a.txt", "/exact", "/?"}));
}

TEST(Arguments, NamesAreKeptWholeEmptyOnesIncluded) {
  Arguments a = parse({"", "my notes.txt", "", "-", "fifth"});
  EXPECT_EQ(a.request, Request::kConvert);
  // A fourth word is kept to be named when it is refused; a fifth is counted.
  EXPECT_EQ(kept(a), (std::vector<std::string>{"", "my notes.txt", "", "-"}));
  // The fifth word exists by count although its text was not stored, so has_argument is true while
  // argument gives an empty view. Callers that must tell an empty word from an absent one need
  // has_argument.
  EXPECT_TRUE(has_argument(a, 5));
  EXPECT_EQ(argument(a, 5), "");
  EXPECT_FALSE(has_argument(a, 6));
  EXPECT_EQ(argument(a, 2), "my notes.txt");
  EXPECT_EQ(argument(a, 1), "");
  EXPECT_EQ(argument(a, 9), "");
  EXPECT_EQ(a.code_page, 0u);
}

// A repeated option overwrites the earlier value, so 852 then 866 ends as 866. Only the first "--"
// is consumed; a second one is a name. An unknown dash word is refused only while no name has been
// taken, and even an empty word counts as a name, hence "-x" after "" is kept. Parsing stops once
// the request changes, so of "--version --help" the first wins.
TEST(Arguments, OptionsComeBeforeOrAfterTheNames) {
  const ParseCase cases[] = {
      {{"--codepage=852", "a", "b"}, Request::kConvert, 852, false, {"a", "b"}},
      {{"--codepage", "437", "a"}, Request::kConvert, 437, false, {"a"}},
      {{"--codepage=852", "--codepage=866"}, Request::kConvert, 866, false, {}},
      // Mazovia by its name, in any case.
      {{"--codepage=mazovia", "a"}, Request::kConvert, 667, false, {"a"}},
      {{"--codepage", "MAZOVIA", "a"}, Request::kConvert, 667, false, {"a"}},
      {{"--", "--help", "-x"}, Request::kConvert, 0, false, {"--help", "-x"}},
      {{"--codepage=850", "--", "--", "b"}, Request::kConvert, 850, false, {"--", "b"}},
      // After the first name the known options are options; other words are names.
      {{"a", "b", "--codepage=852"}, Request::kConvert, 852, false, {"a", "b"}},
      {{"a", "--codepage", "852", "b"}, Request::kConvert, 852, false, {"a", "b"}},
      {{"a.txt", "A.COM", "2", "--codepage=852"},
       Request::kConvert,
       852,
       false,
       {"a.txt", "A.COM", "2"}},
      {{"a.txt", "A.COM", "-1"}, Request::kConvert, 0, false, {"a.txt", "A.COM", "-1"}},
      {{"a", "-x", "--bogus"}, Request::kConvert, 0, false, {"a", "-x", "--bogus"}},
      {{"a", "--", "--exact"}, Request::kConvert, 0, false, {"a", "--exact"}},
      {{"--exact", "a", "b"}, Request::kConvert, 0, true, {"a", "b"}},
      {{"a", "b", "--exact"}, Request::kConvert, 0, true, {"a", "b"}},
      {{"a", "--help", "--codepage=852"}, Request::kHelp, 0, false, {}},
      {{"-", "-x"}, Request::kConvert, 0, false, {"-", "-x"}},
      {{"", "-x"}, Request::kConvert, 0, false, {"", "-x"}},
      {{"--help"}, Request::kHelp, 0, false, {}},
      {{"-h"}, Request::kHelp, 0, false, {}},
      {{"a", "-h"}, Request::kHelp, 0, false, {}},
      {{"--version"}, Request::kVersion, 0, false, {}},
      {{"--codepage=852", "--help", "a"}, Request::kHelp, 852, false, {}},
      {{"--version", "--help"}, Request::kVersion, 0, false, {}},
      {{"--help", "--bogus"}, Request::kHelp, 0, false, {}},
      {{"--bogus", "--help"}, Request::kRefused, 0, false, {}},
  };
  expect_parsed(cases, false);
}

// "--compact=1" does not match, as the option takes no value; it passes as a name only because "a"
// came before it. "--compacts" stands first, so it is refused as an unknown option.
TEST(Arguments, CompactIsAnOptionBeforeOrAfterTheNames) {
  struct Case {
    std::vector<const char*> words;
    Request request;
    bool compact;
    std::vector<std::string> names;
  } cases[] = {
      {{"--compact", "a.txt", "A.COM", "2"}, Request::kConvert, true, {"a.txt", "A.COM", "2"}},
      {{"a.txt", "A.COM", "2", "--compact"}, Request::kConvert, true, {"a.txt", "A.COM", "2"}},
      {{"a.txt", "--compact", "A.COM"}, Request::kConvert, true, {"a.txt", "A.COM"}},
      {{"--exact", "--compact", "a"}, Request::kConvert, true, {"a"}},
      {{"a.txt", "A.COM"}, Request::kConvert, false, {"a.txt", "A.COM"}},
      {{"--", "--compact"}, Request::kConvert, false, {"--compact"}},
      {{"a", "--compact=1"}, Request::kConvert, false, {"a", "--compact=1"}},
      {{"--compacts", "a"}, Request::kRefused, false, {}},
  };
  for (const Case& c : cases) {
    Arguments a = parse(c.words);
    std::string line;
    for (const char* w : c.words) line += std::string(w) + " ";
    EXPECT_EQ(a.request, c.request) << line;
    EXPECT_EQ(a.compact, c.compact) << line;
    EXPECT_EQ(kept(a), c.names) << line;
  }
}

TEST(Arguments, AWordPastTheLastOneTakenIsRefused) {
  struct Case {
    std::vector<const char*> words;
    // How many names the program uses. It must be below Words::kKept, because the refused word is
    // read from the stored ones at this index: with 3 taken, "x" is at index 3, the last slot.
    std::size_t taken;
    Request request;
    std::string refused;
  } cases[] = {
      {{"a.txt", "b.txt", "c.txt"}, 2, Request::kRefused, "c.txt"},
      {{"a.txt", "b.txt", ""}, 2, Request::kRefused, ""},
      {{"a.txt", "b.txt"}, 2, Request::kConvert, ""},
      {{"a.txt", "A.COM", "2"}, 3, Request::kConvert, ""},
      {{"a.txt", "A.COM", "2", "x", "y"}, 3, Request::kRefused, "x"},
      {{"a", "b", "c", "--help"}, 2, Request::kHelp, ""},
      {{"a", "b", "c", "--codepage=0"}, 2, Request::kRefused, "0"},
  };
  for (const Case& c : cases) {
    Arguments a = parse(c.words);
    // Acts only on a request that is still a conversion. Thus "--help" after three names stays
    // help, and "--codepage=0" keeps its own refusal of "0" instead of blaming "c".
    refuse_extra_words(a, c.taken);
    EXPECT_EQ(a.request, c.request) << c.refused;
    // The refused word has a meaning only for a refusal; it may itself be empty, as in the row
    // with "" as third word.
    if (c.request == Request::kRefused) {
      EXPECT_EQ(a.refused, c.refused);
    }
  }
}

// Code page values longer than five characters are turned down before any arithmetic, so
// "99999999999" cannot overflow; "65536" passes that length check and fails the upper limit. An
// empty value counts as missing, whether it follows '=' or is the next word. Options match whole:
// "-help" is not "-h" with more letters.
TEST(Arguments, UnknownOptionsAndCodePagesAreRefused) {
  struct Case {
    std::vector<const char*> words;
    Refusal refusal;
    std::string refused;
  } cases[] = {
      {{"-x", "a"}, Refusal::kUnknownOption, "-x"},
      {{"--helpme"}, Refusal::kUnknownOption, "--helpme"},
      {{"--codepages=852"}, Refusal::kUnknownOption, "--codepages=852"},
      {{"-help"}, Refusal::kUnknownOption, "-help"},
      {{"--codepage"}, Refusal::kMissingValue, "--codepage"},
      {{"--codepage="}, Refusal::kMissingValue, "--codepage"},
      {{"--codepage", ""}, Refusal::kMissingValue, "--codepage"},
      {{"--codepage=0"}, Refusal::kUnknownCodePage, "0"},
      {{"--codepage=abc"}, Refusal::kUnknownCodePage, "abc"},
      {{"--codepage=85x"}, Refusal::kUnknownCodePage, "85x"},
      {{"--codepage=-852"}, Refusal::kUnknownCodePage, "-852"},
      {{"--codepage=65536"}, Refusal::kUnknownCodePage, "65536"},
      {{"--codepage=99999999999"}, Refusal::kUnknownCodePage, "99999999999"},
      {{"--codepage=mazowia"}, Refusal::kUnknownCodePage, "mazowia"},
      {{"--codepage=mazovia1"}, Refusal::kUnknownCodePage, "mazovia1"},
  };
  for (const Case& c : cases) {
    Arguments a = parse(c.words);
    EXPECT_EQ(a.request, Request::kRefused) << c.refused;
    EXPECT_EQ(a.refusal, c.refusal) << c.refused;
    EXPECT_EQ(a.refused, c.refused);
    // Names gathered before or after the refused word must not reach a caller.
    EXPECT_TRUE(a.words.empty());
  }
}

}  // namespace
}  // namespace txt2
