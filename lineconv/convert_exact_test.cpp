#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogue/arguments.h"
#include "lineconv/convert_lines.h"
#include "lineconv/line_converters.h"
#include "lineconv/target_format.h"
#include "lineconv/testing/exact_readback.h"
#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

using Lines = std::vector<std::string>;

// Spelled out rather than built from kReportDone, so that a change to that constant shows up as a
// failure here.
const std::string kDone = "Konwersja zostala zakonczona pomyslnie.\r\n";

// One finished run: input in "in.txt", output in "out". The fake platform stays a member because
// the output, the screen and the process output are read from it after the run.
struct Conversion {
  FakePlatform fake;
  int code = -1;
  Conversion(const TargetFormat& format, const std::string& input, bool exact) {
    fake.files.files["in.txt"] = input;
    Arguments arguments{{"in.txt", "out"}};
    arguments.exact = exact;
    code = run_line_converter(fake.platform, format, arguments);
  }
  std::string output() { return fake.files.files["out"]; }
  Lines lines() {
    Lines all;
    std::string text = output();
    // The step of 2 skips the CR LF just found. The break below must come before that step: npos +
    // 2 wraps round to 1, and the loop would go on from there.
    for (std::size_t at = 0, end; at < text.size(); at = end + 2) {
      end = text.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "a line without its CR LF";
      if (end == std::string::npos) break;
      all.push_back(text.substr(at, end - at));
    }
    return all;
  }
  // The lines written for the text: those between the form's fixed lines.
  Lines body(const TargetFormat& format) {
    Lines all = lines();
    // Formats are told apart by address, so a copy of pas_format would take the wrong branch; the
    // case tables hold references for this. Pascal needs its own way because its statements lie
    // inside several procedures, with fixed lines between them and not only at the two ends.
    if (&format == &pas_format) {
      Lines statements;
      EXPECT_TRUE(pascal_statements(all, kPascalPartSize, statements));
      return statements;
    }
    const ExactForm& form = *format.exact_form;
    EXPECT_GE(all.size(), form.header_lines.size() + form.footer_lines.size());
    return Lines(all.begin() + static_cast<long>(form.header_lines.size()),
                 all.end() - static_cast<long>(form.footer_lines.size()));
  }
  std::string report() {
    // The report is what follows the first blank line on the screen. A run that stops with a
    // runtime error leaves nothing there, and the result is then empty.
    std::string& s = fake.console.screen;
    return s.substr(s.find("\r\n\r\n") + 4);
  }
};

TEST(ConvertExact, EachSourceEscapesWhatItsLanguageReads) {
  struct Case {
    const TargetFormat& format;
    std::string text;
    Lines lines;
  } cases[] = {
      {cpp_format, "Ala \"ma\" 100% kota", {R"(printf ("Ala \"ma\" 100%% kota\n");)"}},
      {cpp_format, "a\\b?? c?", {R"(printf ("a\\b\?\? c\?\n");)"}},
      {cpp_format, "\"\"%%\\\\", {R"(printf ("\"\"%%%%\\\\\n");)"}},
      {cpp_format,
       "\t\x01\x7f\xe6"
       "1",
       {R"(printf ("\011\001\177\3461\n");)"}},
      {cpp_format,
       std::string("a\0b\0", 4),
       {R"(printf ("a");)", R"(printf ("%c", 0);)", R"(printf ("b");)", R"(printf ("%c", 0);)",
        R"(printf ("\n");)"}},
      {cpp_format, "", {R"(printf ("\n");)"}},
      {pas_format, "rock'n'roll", {"WRITELN('rock''n''roll');"}},
      {pas_format, "'", {"WRITELN('''');"}},
      {pas_format, "''x''", {"WRITELN('''''x''''');"}},
      // A tab is the blanks up to the next stop of 8, as a terminal shows it.
      {pas_format, "a\tb", {"WRITELN('a       b');"}},
      {pas_format, "\t12345678\t\t'\t", {"WRITELN('        12345678                ''       ');"}},
      {pas_format, "\x1b[1m\x7f", {"WRITELN(#27'[1m'#127);"}},
      {pas_format, "\x01\x02", {"WRITELN(#1#2);"}},
      {pas_format, "", {"WRITELN('');"}},
      {bas_format, "say \"hi\"", {R"(PRINT "say "; CHR$(34); "hi"; CHR$(34); "")"}},
      {bas_format, "\"", {R"(PRINT ""; CHR$(34); "")"}},
      {bas_format, "a:PRINT \"b", {R"(PRINT "a:PRINT "; CHR$(34); "b")"}},
      {bas_format, "\x07\x7f", {R"(PRINT ""; CHR$(7); ""; CHR$(127); "")"}},
      {bas_format, "Files:\t\t*", {R"(PRINT "Files:          *")"}},
      {bas_format, "a\"\tb", {R"(PRINT "a"; CHR$(34); "      b")"}},
      {bas_format, "", {R"(PRINT "")"}},
  };
  for (const Case& c : cases) {
    Conversion run(c.format, c.text + "\r\n", true);
    EXPECT_EQ(run.body(c.format), c.lines) << c.text;
    EXPECT_EQ(run.code, 0);
  }
}

// None of the inputs has a line end, yet each gives a complete line. The count covers fixed lines,
// blank ones included: C has six before the text and three after it, 10 with the one printf. Empty
// input still gives one line, as the conversion loop handles a line before it asks for the end of
// the input.
TEST(ConvertExact, TheProgramsHaveTheirFixedLines) {
  Conversion cpp(cpp_format, "x", true);
  Lines lines = cpp.lines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "#include <stdio.h>");
  EXPECT_EQ(lines[1], "int main (void)");
  EXPECT_EQ(lines[2], cpp_format.header_lines[2]);
  EXPECT_EQ(lines[3], cpp_format.header_lines[3]);
  EXPECT_EQ(Lines(lines.begin() + 4, lines.end()),
            (Lines{"", "{", R"(printf ("x\n");)", "", "return 0;", "}"}));
  EXPECT_EQ(cpp.report(), "Ilosc lini w pliku out : 10\r\n" + kDone);

  Conversion pas(pas_format, "x", true);
  EXPECT_EQ(pas.lines(), (Lines{"Program Text_wyswietlany;", "USES Crt,DOS;", "PROCEDURE Czesc1;",
                                "BEGIN", "WRITELN('x');", "END;", "", "BEGIN", "Czesc1;", "END."}));
  EXPECT_EQ(pas.report(), "Ilosc lini w pliku out : 10\r\n" + kDone);
  Conversion bas(bas_format, "", true);
  EXPECT_EQ(bas.lines(), Lines{R"(PRINT "")"});
  EXPECT_EQ(bas.report(), "Ilosc lini w pliku out : 1\r\n" + kDone);
}

TEST(ConvertExact, LongLinesOfAnyBytesAreWrittenWholeInLinesOf255AtMost) {
  // Every byte a text line may hold, the special ones in runs, at lengths
  // about the old cut and the 255-character pieces.
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n' && b != 0x1a) bytes += static_cast<char>(b);
  }
  for (const char* run : {"\"\"\"", "%%%", "????", "\\\\", "''''", "\x01\x02\x03", "\t\t"}) {
    bytes += run;
  }
  struct Target {
    const TargetFormat& format;
    bool (*printed)(const Lines&, std::string&);
  } targets[] = {
      {cpp_format, printed_by_c}, {pas_format, printed_by_pascal}, {bas_format, printed_by_basic}};
  for (const Target& t : targets) {
    for (std::size_t length :
         {240, 241, 242, 246, 247, 248, 254, 255, 256, 300, 509, 510, 511, 765, 766, 1000}) {
      for (std::size_t start : {0, 17, 200}) {
        std::string text;
        while (text.size() < length) text += bytes[(start + text.size()) % bytes.size()];
        for (std::string ends : {"", "\r\n"}) {
          Conversion run(t.format, text + ends, true);
          Lines body = run.body(t.format);
          for (const std::string& line : body) EXPECT_LE(line.size(), 255u) << line;
          std::string printed;
          EXPECT_TRUE(t.printed(body, printed));
          // The tabs of Pascal and BASIC as a terminal shows them.
          const std::string shown =
              &t.format == &cpp_format ? text : tabs_expanded(text, /*single_byte=*/false);
          EXPECT_EQ(printed, shown + "\n")
              << t.format.identity.program << " " << length << " " << start;
          std::size_t fixed = run.lines().size() - body.size();
          EXPECT_EQ(run.report(),
                    "Ilosc lini w pliku out : " + std::to_string(body.size() + fixed) + "\r\n" +
                        kDone + run.report().substr(run.report().find(kDone) + kDone.size()));
        }
      }
    }
  }
}

// The C frame takes 9 characters before the text and 3 after it, and 2 more are kept for \n even
// where none is written: 9 + 241 + 2 + 3 = 255. Each piece of 255 is split by itself, so 482
// characters take 241, 14 and 227, not two lines of 241.
TEST(ConvertExact, PlainLongLinesTakeAsFewLinesAsThePiecesAllow) {
  // 255 characters at most a line: C 241 a piece, Pascal 243, BASIC 246.
  Conversion cpp(cpp_format, std::string(482, 'c'), true);
  EXPECT_EQ(cpp.body(cpp_format), (Lines{"printf (\"" + std::string(241, 'c') + "\");",
                                         "printf (\"" + std::string(14, 'c') + "\");",
                                         "printf (\"" + std::string(227, 'c') + "\\n\");"}));
  Conversion pas(pas_format, std::string(250, 'p'), true);
  EXPECT_EQ(pas.body(pas_format), (Lines{"WRITE('" + std::string(243, 'p') + "');",
                                         "WRITELN('" + std::string(7, 'p') + "');"}));
  Conversion bas(bas_format, std::string(247, 'b'), true);
  EXPECT_EQ(bas.body(bas_format),
            (Lines{"PRINT \"" + std::string(246, 'b') + "\";", "PRINT \"b\""}));
}

// The limit counts statements, not text lines. After 3999 short lines, the WRITE of the long line
// is statement 4000 and its WRITELN opens the second procedure. Exactly 4000 statements must not
// leave an empty second procedure behind.
TEST(ConvertExact, PascalStatementsGoInProceduresOf4000CalledInOrder) {
  // A statement for each short line, two for a line of 250 characters.
  struct Case {
    std::string text;
    std::size_t statements;
    std::size_t parts;
  } cases[] = {
      {"", 1, 1},
      {std::string(3999, '\n') + std::string(250, 'x'), 4001, 2},
      {std::string(4000, '\n'), 4000, 1},
      {std::string(8000, '\n'), 8000, 2},
      {std::string(8000, '\n') + "a'b", 8001, 3},
  };
  for (const Case& c : cases) {
    Conversion run(pas_format, c.text, true);
    Lines statements;
    ASSERT_TRUE(pascal_statements(run.lines(), kPascalPartSize, statements));
    ASSERT_EQ(statements.size(), c.statements);
    // Two heading lines, three for each procedure, the main block's four and a call for each.
    const std::size_t lines = c.statements + 2 + 3 * c.parts + 3 + c.parts;
    // For 4001 statements in 2 procedures: 4001 + 2 heading lines + 6 for the procedures + 3 for
    // the blank line, BEGIN and END. + 2 calls = 4014.
    EXPECT_EQ(run.lines().size(), lines);
    EXPECT_EQ(run.report(), "Ilosc lini w pliku out : " + std::to_string(lines) + "\r\n" + kDone);
    EXPECT_EQ(statements.back() == "WRITELN('a''b');", c.text.ends_with("a'b"));
  }
}

TEST(ConvertExact, TheRunEndsWith215AtThe32768thLineItWouldWrite) {
  // Lines of 250 characters take two BASIC lines each; BASIC has no fixed
  // lines.
  std::string text;
  for (int i = 0; i < 16383; ++i) text += std::string(250, 'x') + "\r\n";
  Conversion fits(bas_format, text + "y", true);
  EXPECT_EQ(fits.code, 0);
  EXPECT_EQ(fits.report(), "Ilosc lini w pliku out : 32767\r\n" + kDone);
  EXPECT_EQ(fits.lines().size(), 32767u);

  // The 32768th line is not written, whether it is a text line's, a piece of
  // one long line or a fixed line: the run ends with 215 and no report.
  const std::size_t pascal_lines = 32726;  // 32767 lines in all, with 9 procedures
  struct Case {
    const char* name;
    const TargetFormat& format;
    std::string text;
    int text_line;  // where the 32768th line fell
  } cases[] = {
      {"the last piece of a text line", bas_format, text + std::string(250, 'y'), 16384},
      {"a footer line", cpp_format, text + "y", 16381},
      {"one line of 10,000,000 characters", bat_format, std::string(10'000'000, '>'), 1},
      {"one line of NULs", cpp_format, std::string(1'000'000, '\0'), 1},
      {"one line of apostrophes", pas_format, std::string(5'000'000, '\''), 1},
      {"the main block's END.", pas_format, std::string(pascal_lines + 1, '\n'), 32727},
  };
  for (const Case& c : cases) {
    Conversion past(c.format, c.text, true);
    EXPECT_EQ(past.code, 215) << c.name;
    EXPECT_EQ(past.report(), "") << c.name;
    EXPECT_EQ(past.fake.process.standard_output,
              "Runtime error 215 at 0000:0000.\r\nPlik " + std::string(c.format.identity.label) +
                  " z opcja --exact miesci najwyzej 32767 linii, a linia 32768 przypadla na linie "
                  "tekstu " +
                  std::to_string(c.text_line) + "\r\n")
        << c.name;
    const std::string file = past.output();
    EXPECT_LE(std::count(file.begin(), file.end(), '\n'), 32767) << c.name;
  }
  Conversion pas(pas_format, std::string(pascal_lines, '\n'), true);
  EXPECT_EQ(pas.code, 0);
  EXPECT_EQ(pas.lines().size(), 32767u);
  EXPECT_EQ(pas.report(), "Ilosc lini w pliku out : 32767\r\n" + kDone);
}

TEST(ConvertExact, TheWarningsCountTheTextLinesNotShownAsTheyAre) {
  const std::string text = "plain\r\nsay \"hi\"\r\n100%\r\nit's\r\ntab\there\r\n" +
                           std::string(242, 'x') +
                           "\r\nwhat?"
                           "?!\r\n\x07\r\n";
  struct Case {
    const TargetFormat& format;
    bool exact;
    std::string warning;
  } cases[] = {
      // A line cut by the 255-character rule counts, and is counted again
      // on a line of its own; a tab counts in Pascal and BASIC in the
      // default form. The last line names the first text line that may stop
      // the whole program: a quote that ends the string before its end in C
      // and BASIC, an apostrophe in Pascal.
      {cpp_format, false,
       "Uwaga: liczba linii, ktorych plik CPP nie wyswietli dokladnie: 5 (opcja --exact)\r\n"
       "Uwaga: liczba linii, ktorych plik CPP nie pomiesci w calosci (255 znakow): 1 (opcja "
       "--exact)\r\n"
       "Uwaga: pierwsza linia, ktora moze zatrzymac plik CPP: 2 (opcja --exact)\r\n"},
      {pas_format, false,
       "Uwaga: liczba linii, ktorych plik PAS nie wyswietli dokladnie: 3 (opcja --exact)\r\n"
       "Uwaga: pierwsza linia, ktora moze zatrzymac plik PAS: 4 (opcja --exact)\r\n"},
      {bas_format, false,
       "Uwaga: liczba linii, ktorych plik BAS nie wyswietli dokladnie: 3 (opcja --exact)\r\n"
       "Uwaga: pierwsza linia, ktora moze zatrzymac plik BAS: 2 (opcja --exact)\r\n"},
      // The exact forms write a tab as blanks.
      {cpp_format, true, ""},
      {pas_format, true, ""},
      {bas_format, true, ""},
      {kvt_format, false, ""},
      {log_format, false, ""},
  };
  for (const Case& c : cases) {
    Conversion run(c.format, text, c.exact);
    std::string report = run.report();
    ASSERT_NE(report.find(kDone), std::string::npos);
    EXPECT_EQ(report.substr(report.find(kDone) + kDone.size()), c.warning)
        << c.format.identity.program << " " << c.exact;
    EXPECT_EQ(run.code, 0);
  }
  // A line of 241 characters fits in C with its whole suffix; 242 is cut.
  EXPECT_EQ(Conversion(cpp_format, std::string(241, 'x'), false).report(),
            "Ilosc lini w pliku out : 9\r\n" + kDone);
  // BASIC cannot print NUL or 0x02 as they are, Crt an escape sequence.
  for (std::string line : {std::string(1, '\0'), std::string("\x02")}) {
    EXPECT_NE(Conversion(bas_format, line, true).report().find("nie moze wyswietlic dokladnie: 1"),
              std::string::npos);
  }
  for (std::string line : {std::string("red \x1b[31mX\x1b[0m end"), std::string("\x1b")}) {
    EXPECT_NE(Conversion(pas_format, line, true).report().find("nie moze wyswietlic dokladnie: 1"),
              std::string::npos);
    EXPECT_EQ(Conversion(bas_format, line, true).report().find("nie moze"), std::string::npos);
  }
  // Tabs no longer count with --exact, wherever they stand.
  for (const TargetFormat* format : {&pas_format, &bas_format}) {
    Conversion run(*format, "\t\r\na\tb\t\tc\t\r\n" + std::string(300, '\t') + "\r\n", true);
    EXPECT_EQ(run.report().find("nie moze"), std::string::npos) << format->identity.program;
  }
}

TEST(ConvertExact, TheSecondWarningNamesTheFirstLineThatMayStopTheProgram) {
  const std::string kStop = "Uwaga: pierwsza linia, ktora moze zatrzymac plik ";
  // Lines that are not shown for other reasons come first. A quote past the
  // 255-character cut is not in the file, but in C and Pascal a line whose
  // cut drops the string's end stops the compiler; in BASIC it does not.
  const std::string cut = std::string(300, 'x') + "\"'";
  struct Case {
    const TargetFormat& format;
    std::string text;
    std::string second;  // the second warning line, or none
  } cases[] = {
      {cpp_format, "100%\r\n" + cut + "\r\nit's\r\na\\b\r\nsay \"hi\"\r\n\"\r\n",
       kStop + "CPP: 2 (opcja --exact)\r\n"},
      {cpp_format, "100%\r\nit's\r\na\\b\r\nsay \"hi\"\r\n\"\r\n",
       kStop + "CPP: 4 (opcja --exact)\r\n"},
      {bas_format, "a\tb\r\n" + cut + "\r\nit's\r\n\"\r\n", kStop + "BAS: 4 (opcja --exact)\r\n"},
      {pas_format, "'\r\nrock'n'roll\r\n", kStop + "PAS: 1 (opcja --exact)\r\n"},
      {pas_format, "a\tb\r\n" + cut + "\r\nsay \"hi\"\r\n\r\n" + std::string(245, 'y') + "'",
       kStop + "PAS: 2 (opcja --exact)\r\n"},
      {pas_format, "a\tb\r\nsay \"hi\"\r\n\r\n" + std::string(245, 'y') + "'",
       kStop + "PAS: 4 (opcja --exact)\r\n"},
      {cpp_format, "Ala ma kota\r\n\r\nOla ma psa\r\n", ""},
      {pas_format, "Ala ma kota\r\n\r\nOla ma psa\r\n", ""},
      {bas_format, "Ala ma kota\r\n\r\nOla ma psa\r\n", ""},
      {cpp_format, "100%\r\n" + cut, kStop + "CPP: 2 (opcja --exact)\r\n"},
      // What the compilers take: strings side by side (a doubled quote or
      // apostrophe), an escaped quote, a comma, #n and "+" in Pascal.
      {cpp_format, "say \"\"\r\n\"\"a\"\" \"\"\r\na\\\"b\r\n\", \"\r\n", ""},
      {pas_format, "rock''n''roll\r\n''\r\na'#9'b\r\na'+'b\r\na', 'b\r\n", ""},
      {bat_format, "say \"hi\" > x\r\n", ""},
  };
  for (const Case& c : cases) {
    Conversion run(c.format, c.text, false);
    const std::string report = run.report();
    const std::size_t second = report.find(kStop);
    EXPECT_EQ(second == std::string::npos ? "" : report.substr(second), c.second) << c.text;
    if (!c.second.empty()) {
      // Right below the first warning line.
      EXPECT_NE(report.find(" (opcja --exact)\r\n" + kStop), std::string::npos);
    }
    // Never with --exact.
    EXPECT_EQ(Conversion(c.format, c.text, true).report().find(kStop), std::string::npos);
  }
}

// A format whose exact_form is null goes through convert_lines even when the option is given, so
// the 300-character line is cut in both runs.
TEST(ConvertExact, TheScriptsWithoutAnExactFormWriteWhatTheyWriteWithoutIt) {
  const std::string text = "koniec\r\na]b\r\n" + std::string(300, 'z') + "\r\n%1 > x\r\n";
  for (const TargetFormat* format : {&kvt_format, &log_format}) {
    Conversion exact(*format, text, true);
    Conversion plain(*format, text, false);
    EXPECT_EQ(exact.output(), plain.output());
    EXPECT_EQ(exact.report(), plain.report());
  }
}

TEST(ConvertExact, FileFailuresEndTheRunWithoutAReport) {
  FakePlatform fake;
  fake.files.files["in.txt"] = std::string(1000, '"') + "\r\n";
  // The 1000 quotes take at least 2000 bytes once escaped, so the output cannot fit. The error may
  // come from a write or from the close; neither lets a report through, because end_conversion
  // closes the output before it shows one.
  fake.files.write_capacity = 300;
  Arguments arguments{{"in.txt", "out"}};
  arguments.exact = true;
  EXPECT_EQ(run_line_converter(fake.platform, cpp_format, arguments), 101);
  EXPECT_EQ(fake.console.screen.find("Ilosc"), std::string::npos);
}

}  // namespace
}  // namespace txt2
