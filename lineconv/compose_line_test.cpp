/*
 * Checks the default form's output lines and the fixed properties of the six target formats. One
 * table sends a text line through compose_line and compares the whole result, with lengths on both
 * sides of each point where the 255-character limit starts to drop something. A second table
 * checks each target's count of fixed lines and its dialogue texts. The remaining checks pin the
 * exact bytes of two targets' prefixes and suffixes.
 */
#include "lineconv/testing/compose_line.h"

#include <gtest/gtest.h>

#include <string>

#include "lineconv/target_format.h"

namespace txt2 {
namespace {

std::string n(std::size_t count) {
  return std::string(count, 'x');
}

// The prefix takes its room first, then the text, then the suffix. In C these are 9 and 5
// characters, so 241 of text fill 255 exactly, 242 lose the closing semicolon, 246 leave no suffix
// and 250 are cut to 246. Quotes, percent signs and apostrophes must come through unescaped. Only
// a truly empty line gets a target's special form: blanks and a lone full stop keep the usual
// prefix.
TEST(ComposeLine, EveryTargetAroundItsCut) {
  struct Case {
    const char* target;
    const TargetFormat& format;
    std::string text;
    std::string expected;
  } cases[] = {
      {"bat empty", bat_format, "", "echo."},
      {"bat blanks", bat_format, "   ", "echo    "},
      {"bat full stop", bat_format, ".", "echo ."},
      {"bat meaningful", bat_format, "a>b<c|d%e", "echo a>b<c|d%e"},
      {"bat 250", bat_format, n(250), "echo " + n(250)},
      {"bat 251", bat_format, n(251), "echo " + n(250)},
      {"bat 255", bat_format, n(255), "echo " + n(250)},
      {"kvt empty", kvt_format, "", "Pisz"},
      {"kvt blanks", kvt_format, "  ", "PiszL   "},
      {"kvt koniec", kvt_format, "koniec", "PiszL koniec"},
      {"kvt 249", kvt_format, n(249), "PiszL " + n(249)},
      {"kvt 250", kvt_format, n(250), "PiszL " + n(249)},
      {"log empty", log_format, "", "PISZ []"},
      {"log bracket", log_format, "a]b", "PISZ [a]b]"},
      {"log 248", log_format, n(248), "PISZ [" + n(248) + "]"},
      {"log 249", log_format, n(249), "PISZ [" + n(249)},
      {"log 260", log_format, n(255), "PISZ [" + n(249)},
      {"cpp empty", cpp_format, "", "printf (\"\\n\");"},
      {"cpp meaningful", cpp_format, "\"\\%d", "printf (\"\"\\%d\\n\");"},
      {"cpp 241", cpp_format, n(241), "printf (\"" + n(241) + "\\n\");"},
      {"cpp 242", cpp_format, n(242), "printf (\"" + n(242) + "\\n\")"},
      {"cpp 246", cpp_format, n(246), "printf (\"" + n(246)},
      {"cpp 250", cpp_format, n(250), "printf (\"" + n(246)},
      {"pas empty", pas_format, "", "WRITELN('');"},
      {"pas apostrophes", pas_format, "rock'n'roll", "WRITELN('rock'n'roll');"},
      {"pas 243", pas_format, n(243), "WRITELN('" + n(243) + "');"},
      {"pas 244", pas_format, n(244), "WRITELN('" + n(244) + "')"},
      {"pas 246", pas_format, n(246), "WRITELN('" + n(246)},
      {"bas empty", bas_format, "", "PRINT \"\""},
      {"bas quote", bas_format, "say \"hi\"", "PRINT \"say \"hi\"\""},
      {"bas 247", bas_format, n(247), "PRINT \"" + n(247) + "\""},
      {"bas 248", bas_format, n(248), "PRINT \"" + n(248)},
      {"bas 255", bas_format, n(255), "PRINT \"" + n(248)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compose_line(c.format, c.text).view(), c.expected) << c.target;
  }
}

// A count here must change together with the target's header or footer lines, because the report
// adds it to the text lines: one line of text in C is reported as 9.
TEST(TargetFormats, FixedLinesAndIdentitiesFollowTheTargetAndBytesAreExact) {
  struct Case {
    const TargetFormat& format;
    int fixed_lines;
    std::string_view label;
  } cases[] = {{cpp_format, 8, "CPP"}, {pas_format, 5, "PAS"}, {bas_format, 0, "BAS"},
               {bat_format, 1, "BAT"}, {kvt_format, 1, "KVT"}, {log_format, 1, "LOG"}};
  for (const Case& c : cases) {
    const ConverterIdentity& id = c.format.identity;
    EXPECT_EQ(fixed_lines(c.format), c.fixed_lines) << c.label;
    EXPECT_EQ(id.label, c.label);
    EXPECT_EQ(id.title, "Konwerter plikow tekstowych na pliki " + std::string(c.label) + " v 1.0");
    EXPECT_EQ(id.output_prompt, "Podaj nazwe pliku " + std::string(c.label) + " >>");
    EXPECT_TRUE(id.third_argument.empty());
  }
  // Written as byte values, so an escaping slip in the format's own literal cannot be repeated
  // here. The lengths matter too: 9 and 5 bytes leave 241 for text, and BASIC's 7 and 1 leave 247.
  EXPECT_EQ(cpp_format.line_prefix, "\x70\x72\x69\x6E\x74\x66\x20\x28\x22");
  EXPECT_EQ(cpp_format.line_suffix, "\x5C\x6E\x22\x29\x3B");
  EXPECT_EQ(bas_format.line_prefix, "\x50\x52\x49\x4E\x54\x20\x22");
  EXPECT_EQ(bas_format.line_suffix, "\x22");
  std::string_view credit = cpp_format.header_lines[3];
  EXPECT_TRUE(credit.starts_with("/* ") && credit.ends_with(" */"));
  // An earlier closing mark would end the comment there and leave the rest of the line to be
  // compiled.
  EXPECT_EQ(credit.find("*/"), credit.size() - 2);  // one comment
}

}  // namespace
}  // namespace txt2
