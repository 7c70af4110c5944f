#include "dialogue/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace txt2 {
namespace {

// The words kept, as strings.
std::vector<std::string> kept(const Arguments& a) {
  std::size_t n = std::min(a.words.size(), Words::kKept);
  return std::vector<std::string>(a.words.kept.begin(), a.words.kept.begin() + n);
}

Arguments parse(std::vector<const char*> words) {
  words.insert(words.begin(), "txt2bat");
  return arguments_from(static_cast<int>(words.size()), words.data());
}

TEST(Arguments, NamesAreKeptWholeEmptyOnesIncluded) {
  Arguments a = parse({"", "my notes.txt", "", "-"});
  EXPECT_EQ(a.request, Request::kConvert);
  // A fourth word is counted, but no program takes it.
  EXPECT_EQ(kept(a), (std::vector<std::string>{"", "my notes.txt", ""}));
  EXPECT_TRUE(has_argument(a, 4));
  EXPECT_EQ(argument(a, 4), "");
  EXPECT_FALSE(has_argument(a, 5));
  EXPECT_EQ(argument(a, 2), "my notes.txt");
  EXPECT_EQ(argument(a, 1), "");
  EXPECT_EQ(argument(a, 9), "");
  EXPECT_EQ(a.code_page, 0u);
}

TEST(Arguments, OptionsComeBeforeTheNames) {
  struct Case {
    std::vector<const char*> words;
    Request request;
    unsigned code_page;
    std::vector<std::string> names;
  } cases[] = {
      {{"--codepage=852", "a", "b"}, Request::kConvert, 852, {"a", "b"}},
      {{"--codepage", "437", "a"}, Request::kConvert, 437, {"a"}},
      {{"--codepage=852", "--codepage=866"}, Request::kConvert, 866, {}},
      {{"--", "--help", "-x"}, Request::kConvert, 0, {"--help", "-x"}},
      {{"--codepage=850", "--", "--", "b"}, Request::kConvert, 850, {"--", "b"}},
      {{"a", "--help", "--codepage=852"}, Request::kConvert, 0, {"a", "--help", "--codepage=852"}},
      {{"-", "-x"}, Request::kConvert, 0, {"-", "-x"}},
      {{"", "-x"}, Request::kConvert, 0, {"", "-x"}},
      {{"--help"}, Request::kHelp, 0, {}},
      {{"--version"}, Request::kVersion, 0, {}},
      {{"--codepage=852", "--help", "a"}, Request::kHelp, 852, {}},
      {{"--version", "--help"}, Request::kVersion, 0, {}},
      {{"--help", "--bogus"}, Request::kHelp, 0, {}},
      {{"--bogus", "--help"}, Request::kRefused, 0, {}},
  };
  for (const Case& c : cases) {
    Arguments a = parse(c.words);
    std::string line;
    for (const char* w : c.words) line += std::string(w) + " ";
    EXPECT_EQ(a.request, c.request) << line;
    EXPECT_EQ(a.code_page, c.code_page) << line;
    EXPECT_EQ(kept(a), c.names) << line;
  }
}

TEST(Arguments, UnknownOptionsAndCodePagesAreRefused) {
  struct Case {
    std::vector<const char*> words;
    Refusal refusal;
    std::string refused;
  } cases[] = {
      {{"-x", "a"}, Refusal::kUnknownOption, "-x"},
      {{"--helpme"}, Refusal::kUnknownOption, "--helpme"},
      {{"--codepages=852"}, Refusal::kUnknownOption, "--codepages=852"},
      {{"-h"}, Refusal::kUnknownOption, "-h"},
      {{"--codepage"}, Refusal::kMissingValue, "--codepage"},
      {{"--codepage="}, Refusal::kMissingValue, "--codepage"},
      {{"--codepage", ""}, Refusal::kMissingValue, "--codepage"},
      {{"--codepage=0"}, Refusal::kUnknownCodePage, "0"},
      {{"--codepage=abc"}, Refusal::kUnknownCodePage, "abc"},
      {{"--codepage=85x"}, Refusal::kUnknownCodePage, "85x"},
      {{"--codepage=-852"}, Refusal::kUnknownCodePage, "-852"},
      {{"--codepage=65536"}, Refusal::kUnknownCodePage, "65536"},
      {{"--codepage=99999999999"}, Refusal::kUnknownCodePage, "99999999999"},
  };
  for (const Case& c : cases) {
    Arguments a = parse(c.words);
    EXPECT_EQ(a.request, Request::kRefused) << c.refused;
    EXPECT_EQ(a.refusal, c.refusal) << c.refused;
    EXPECT_EQ(a.refused, c.refused);
    EXPECT_TRUE(a.words.empty());
  }
}

}  // namespace
}  // namespace txt2
