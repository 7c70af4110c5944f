/*
 * Checks where text is cut, by capacity and by the 255 limit, and that NUL counts as a character.
 */
#include "strings/bounded_string.h"

#include <gtest/gtest.h>

#include <string>

namespace txt2 {
namespace {

TEST(BoundedString, AssignmentKeepsTheFirstCharactersUpToTheCapacity) {
  EXPECT_EQ(BoundedString("abcdef", 3).view(), "abc");
  EXPECT_EQ(BoundedString(std::string(300, 'x')).size(), 255u);
  EXPECT_EQ(BoundedString("", 1).size(), 0u);
}

TEST(BoundedString, JoiningKeepsTheFirst255Characters) {
  std::string a(200, 'a'), b(100, 'b');
  // The 200 of a leave room for 55 of b.
  BoundedString joined = BoundedString::join({a, b});
  EXPECT_EQ(joined.view(), a + std::string(55, 'b'));
}

TEST(BoundedString, AnyByteIsACharacter) {
  // The explicit length keeps the text from ending at its leading NUL.
  std::string bytes("\0\x1a\xff", 3);
  BoundedString s(bytes);
  EXPECT_EQ(s.view(), bytes);
  s.push_back('\0');
  EXPECT_EQ(s.size(), 4u);
}

}  // namespace
}  // namespace txt2
