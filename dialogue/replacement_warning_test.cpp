/*
 * Checks the full text of the warning and, apart from it, the choice of the noun by the count.
 */
#include "dialogue/replacement_warning.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace txt2 {
namespace {

// The counts 1, 3 and 12 bring out the three forms of the noun within the sentence.
TEST(ReplacementWarning, TheWarningNamesTheCountAndTheCodePage) {
  EXPECT_EQ(replacement_warning(852, 1).view(),
            "Uwaga: 1 znak bez odpowiednika w stronie kodowej 852 zastapiono znakiem ?");
  EXPECT_EQ(replacement_warning(437, 3).view(),
            "Uwaga: 3 znaki bez odpowiednika w stronie kodowej 437 zastapiono znakiem ?");
  EXPECT_EQ(replacement_warning(852, 12).view(),
            "Uwaga: 12 znakow bez odpowiednika w stronie kodowej 852 zastapiono znakiem ?");
}

// The telling counts are those where one digit misleads: 21 and 101 end in 1 but are not 1, while
// 112, 114 and 212 end in 2 or 4 but fall in the range 12 to 14.
TEST(ReplacementWarning, TheCountTakesItsPolishNoun) {
  struct Case {
    std::uint64_t count;
    std::string_view noun;
  } const cases[] = {
      {1, "znak"},     {2, "znaki"},      {3, "znaki"},     {4, "znaki"},           {22, "znaki"},
      {34, "znaki"},   {104, "znaki"},    {1002, "znaki"},  {0, "znakow"},          {5, "znakow"},
      {11, "znakow"},  {12, "znakow"},    {13, "znakow"},   {14, "znakow"},         {21, "znakow"},
      {25, "znakow"},  {101, "znakow"},   {111, "znakow"},  {112, "znakow"},        {114, "znakow"},
      {212, "znakow"}, {10836, "znakow"}, {5001, "znakow"}, {UINT64_MAX, "znakow"},  // ...615
  };
  for (const Case& c : cases) EXPECT_EQ(characters_noun(c.count), c.noun) << c.count;
}

}  // namespace
}  // namespace txt2
