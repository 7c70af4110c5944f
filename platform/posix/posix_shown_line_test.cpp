/*
 * Runs text through add_shown and compares the bytes left in the line, with a character taken as
 * one byte or as a whole UTF-8 sequence. A table covers line ends and rubouts; a separate test
 * overfills the buffer.
 */
#include "platform/posix/posix_shown_line.h"

#include <gtest/gtest.h>

#include <string>

namespace txt2 {
namespace {

std::string shown(std::string_view written, bool utf8) {
  ShownLine line;
  line.utf8 = utf8;
  add_shown(line, written);
  // The bytes carry no closing NUL, so size alone gives the length.
  return std::string(line.bytes, line.size);
}

struct ShownCase {
  const char* name;
  std::string written;
  bool utf8;
  std::string line;
};

TEST(ShownLine, HoldsWhatTheCursorsLineShows) {
  // A rubout is Backspace, space, Backspace: after "abc" the first takes c, the space is added and
  // the second takes it, leaving "ab".
  const ShownCase cases[] = {
      {"a prompt", "Title\r\n\r\nPodaj >>", false, "Podaj >>"},
      {"a prompt and an answer", "Podaj >>ab", false, "Podaj >>ab"},
      {"a rubout", "Podaj >>abc\b \b", false, "Podaj >>ab"},
      {"rubouts up to the prompt and past it", "P>>a\b \b\b \b", false, "P>"},
      {"a line end starts anew", "P>>abc\r\n", false, ""},
      {"a byte is a character elsewhere", "P>>\xc5\xbc\b \b", false, "P>>\xc5"},
      {"a UTF-8 character goes whole", "P>>a\xc5\xbc\b \b", true, "P>>a"},
      {"three bytes", "P>>\xe2\x82\xac\b \b", true, "P>>"},
      {"four bytes", "P>>\xf0\x9f\x98\x80\b \b", true, "P>>"},
      {"a character cut short", "P>>\xe2\x82\b \b", true, "P>>"},
      {"a stray continuation byte alone", "P>>a\xbc\b \b", true, "P>>a"},
      {"a stray byte after a whole character", "P>>\xc5\xbc\xbc\b \b", true, "P>>\xc5\xbc"},
      {"a rubout on an empty line", "\b \b", true, ""},
  };
  for (const ShownCase& c : cases) EXPECT_EQ(shown(c.written, c.utf8), c.line) << c.name;
}

TEST(ShownLine, ALineLongerThanItsRoomKeepsItsStart) {
  ShownLine line;
  // Of 600 bytes the first 512 stay; the CR below empties the line, so "ok" fits again.
  add_shown(line, std::string(600, 'x'));
  EXPECT_EQ(line.size, sizeof line.bytes);
  add_shown(line, "\r\nok");
  EXPECT_EQ(std::string(line.bytes, line.size), "ok");
}

}  // namespace
}  // namespace txt2
