#include "lineconv/convert_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/arguments.h"
#include "lineconv/line_converters.h"
#include "lineconv/target_format.h"
#include "lineconv/testing/compose_line.h"
#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

const std::string kExample = "Ala ma kota\r\n\r\nOla ma psa\r\n";
const std::string kDone = "Konwersja zostala zakonczona pomyslnie.\r\n";

struct Conversion {
  FakePlatform fake;
  int code = -1;
  Conversion(const TargetFormat& format, const std::string& input,
             const std::string& output_name = "out") {
    fake.files.files["in.txt"] = input;
    code = run_line_converter(fake.platform, format, Arguments{{"in.txt", output_name}});
  }
  std::string output() { return fake.files.files["out"]; }
  // What the conversion showed below the heading.
  std::string report() {
    std::string& s = fake.console.screen;
    return s.substr(s.find("\r\n\r\n") + 4);
  }
};

TEST(ConvertLines, WorkedExampleForTheScriptTargets) {
  Conversion bat(bat_format, kExample, "WYNIK.BAT");
  EXPECT_EQ(bat.fake.files.files["WYNIK.BAT"],
            "@echo off\r\necho Ala ma kota\r\necho.\r\necho Ola ma psa\r\n");
  EXPECT_EQ(bat.fake.files.files["WYNIK.BAT"].size(), 53u);
  EXPECT_EQ(bat.report(), "Ilosc lini w pliku WYNIK.BAT : 4\r\n" + kDone);
  EXPECT_EQ(bat.code, 0);

  Conversion kvt(kvt_format, kExample);
  EXPECT_EQ(kvt.output(), "PiszL Ala ma kota\r\nPisz\r\nPiszL Ola ma psa\r\nkoniec\r\n");
  EXPECT_EQ(kvt.output().size(), 51u);

  Conversion log(log_format, kExample);
  EXPECT_EQ(log.output(), "@echo off\r\nPISZ [Ala ma kota]\r\nPISZ []\r\nPISZ [Ola ma psa]\r\n");
  EXPECT_EQ(log.output().size(), 59u);
  EXPECT_EQ(log.report(), "Ilosc lini w pliku out : 4\r\n" + kDone);
}

TEST(ConvertLines, WorkedExampleForTheProgramSourceTargets) {
  Conversion pas(pas_format, kExample);
  EXPECT_EQ(pas.output(),
            "Program Text_wyswietlany;\r\nUSES Crt,DOS;\r\nBEGIN\r\n"
            "WRITELN('Ala ma kota');\r\nWRITELN('');\r\nWRITELN('Ola ma psa');\r\n\r\nEND.\r\n");
  EXPECT_EQ(pas.output().size(), 120u);
  EXPECT_EQ(pas.report(), "Ilosc lini w pliku out : 8\r\n" + kDone);

  Conversion bas(bas_format, kExample);
  EXPECT_EQ(bas.output(), "PRINT \"Ala ma kota\"\r\nPRINT \"\"\r\nPRINT \"Ola ma psa\"\r\n");
  EXPECT_EQ(bas.report(), "Ilosc lini w pliku out : 3\r\n" + kDone);

  Conversion cpp(cpp_format, kExample);
  std::string credit(cpp_format.header_lines[3]);
  EXPECT_EQ(cpp.output(),
            "#include <stdio.h>\r\nmain ()\r\n"
            "/* Ten plik zostal zrobiony przy pomocy konwertera plikow TXT na CPP v 1.0 */\r\n" +
                credit +
                "\r\n\r\n{\r\n"
                "printf (\"Ala ma kota\\n\");\r\nprintf (\"\\n\");\r\n"
                "printf (\"Ola ma psa\\n\");\r\n\r\n}\r\n");
  EXPECT_EQ(cpp.output().size(), 189u + credit.size());
  EXPECT_EQ(cpp.report(), "Ilosc lini w pliku out : 11\r\n" + kDone);
}

TEST(ConvertLines, AnEmptyInputIsOneEmptyTextLine) {
  struct Case {
    const TargetFormat& format;
    std::string output;
    int reported;
  } cases[] = {
      {bat_format, "@echo off\r\necho.\r\n", 2},
      {kvt_format, "Pisz\r\nkoniec\r\n", 2},
      {log_format, "@echo off\r\nPISZ []\r\n", 2},
      {bas_format, "PRINT \"\"\r\n", 1},
      {pas_format,
       "Program Text_wyswietlany;\r\nUSES Crt,DOS;\r\nBEGIN\r\nWRITELN('');\r\n\r\nEND.\r\n", 6},
  };
  for (const Case& c : cases) {
    for (const std::string input : {"", "\r\n",
                                    "\x1a"
                                    "abc"}) {
      Conversion run(c.format, input);
      EXPECT_EQ(run.output(), c.output);
      EXPECT_EQ(run.report(),
                "Ilosc lini w pliku out : " + std::to_string(c.reported) + "\r\n" + kDone);
    }
  }
  EXPECT_EQ(Conversion(cpp_format, "").report().substr(0, 28), "Ilosc lini w pliku out : 9\r\n");
}

TEST(ConvertLines, LineEndsInTheInputDoNotMatterInTheOutput) {
  std::string expected = "@echo off\r\necho a\r\necho b\r\n";
  for (const std::string input : {"a\r\nb", "a\r\nb\r\n", "a\rb\r", "a\nb", "a\nb\n",
                                  "a\r\nb\x1a"
                                  "c\r\nd"}) {
    EXPECT_EQ(Conversion(bat_format, input).output(), expected) << input;
  }
  EXPECT_EQ(Conversion(bat_format, "a\r\n\r\n").output(), "@echo off\r\necho a\r\necho.\r\n");
  EXPECT_EQ(Conversion(bat_format, "a\n\n").output(), "@echo off\r\necho a\r\necho.\r\n");
}

TEST(ConvertLines, ALongLineIsCutAndItsRestSkipped) {
  Conversion log(log_format, std::string(300, 'z') + "\r\nnext");
  EXPECT_EQ(log.output(), "@echo off\r\nPISZ [" + std::string(249, 'z') + "\r\nPISZ [next]\r\n");
}

TEST(ConvertLines, EveryTargetWritesItsComposedLineAroundTheCutAndTheBlocks) {
  // Lines about the cut for each prefix length, beside the block ends.
  std::string input;
  std::vector<std::string> text_lines;
  for (std::size_t length :
       {0, 1, 127, 128, 129, 240, 245, 246, 247, 249, 250, 254, 255, 256, 300, 0, 600, 3}) {
    std::string line(length, static_cast<char>('a' + text_lines.size() % 26));
    const char* ends[] = {"\r\n", "\n", "\r"};
    input += line + ends[text_lines.size() % 3];
    text_lines.push_back(line.substr(0, 255));
  }
  for (const TargetFormat* format : line_formats) {
    std::string expected;
    for (std::string_view line : format->header_lines) expected += std::string(line) + "\r\n";
    for (const std::string& line : text_lines) {
      expected += std::string(compose_line(*format, line).view()) + "\r\n";
    }
    for (std::string_view line : format->footer_lines) expected += std::string(line) + "\r\n";
    Conversion run(*format, input);
    EXPECT_EQ(run.output(), expected) << format->identity.program;
    EXPECT_EQ(run.code, 0);
  }
}

TEST(ConvertLines, TheReportShowsTheOutputNameAsGiven) {
  FakePlatform fake;
  fake.files.files["in.txt"] = "x";
  run_line_converter(fake.platform, bat_format, Arguments{{"in.txt"}});
  // An empty answer to the prompt: the standard output.
  EXPECT_NE(fake.console.screen.find(">>\r\nIlosc lini w pliku  : 2\r\n"), std::string::npos);
  EXPECT_EQ(fake.files.standard_output, "@echo off\r\necho x\r\n");
}

std::string lines(int count) {
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 3);
  for (int i = 0; i < count; ++i) text += "a\r\n";
  return text;
}

TEST(ConvertLines, Line32767IsTheLastThatCounts) {
  Conversion bas(bas_format, lines(32767));
  EXPECT_EQ(bas.code, 0);
  EXPECT_EQ(bas.report(), "Ilosc lini w pliku out : 32767\r\n" + kDone);
  EXPECT_EQ(bas.output().size(), 32767u * 11);

  // The sum with the fixed lines passes 32767: the files are complete, the
  // report stops at " : " and the error line follows.
  Conversion kvt(kvt_format, lines(32767));
  EXPECT_EQ(kvt.code, 215);
  EXPECT_EQ(kvt.report(), "Ilosc lini w pliku out : ");
  EXPECT_EQ(kvt.fake.process.standard_output,
            "Runtime error 215 at 0000:0000.\r\n"
            "Plik KVT miesci najwyzej 32766 linii tekstu (32767 z liniami stalymi), a tekst "
            "ma ich 32767\r\n");
  EXPECT_TRUE(kvt.output().ends_with("PiszL a\r\nkoniec\r\n"));
  EXPECT_TRUE(kvt.fake.files.open_handles.empty());
}

TEST(ConvertLines, Line32768EndsTheRunWith215WithoutFooterOrReport) {
  Conversion kvt(kvt_format, lines(32768));
  EXPECT_EQ(kvt.code, 215);
  EXPECT_EQ(kvt.report(), "");
  EXPECT_EQ(kvt.fake.process.standard_output,
            "Runtime error 215 at 0000:0000.\r\n"
            "Plik KVT miesci najwyzej 32766 linii tekstu (32767 z liniami stalymi), a tekst "
            "ma ich co najmniej 32768\r\n");
  Conversion bas(bas_format, lines(32768));
  EXPECT_EQ(bas.fake.process.standard_output,
            "Runtime error 215 at 0000:0000.\r\n"
            "Plik BAS miesci najwyzej 32767 linii tekstu, a tekst ma ich co najmniej 32768\r\n");
  // The 32768th line was written; the last partial block may stay unwritten.
  EXPECT_EQ(kvt.output().find("koniec"), std::string::npos);
  EXPECT_FALSE(kvt.fake.files.open_handles.empty());
}

TEST(ConvertLines, FileFailuresEndTheRunWithoutAReport) {
  struct Case {
    const char* name;
    void (*arrange)(FakeFileSystem&);
    int code;
    const char* cause;
  } cases[] = {
      {"disk full", [](FakeFileSystem& f) { f.write_capacity = 100; }, 101,
       "Dysk jest pelny (albo plik przekroczyl limit rozmiaru, ulimit -f)"},
      {"read error",
       [](FakeFileSystem& f) {
         f.read_error = 162;
         f.read_fail_after = 1;
       },
       162, "Blad odczytu lub zapisu urzadzenia"},
      {"close error", [](FakeFileSystem& f) { f.close_error = 5; }, 5, "Brak dostepu do pliku"},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.files.files["in.txt"] = lines(100);
    c.arrange(fake.files);
    int code = run_line_converter(fake.platform, bat_format, Arguments{{"in.txt", "out"}});
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(fake.console.screen.find("Ilosc"), std::string::npos) << c.name;
    EXPECT_EQ(fake.process.standard_output, "Runtime error " +
                                                std::to_string(c.code + 1000).substr(1) +
                                                " at 0000:0000.\r\n" + c.cause + "\r\n")
        << c.name;
  }
}

// Every line converter counts the text lines whose output line is cut to
// its 255 characters; the batch file names the first line that runs a
// command or writes a file in DOS or cmd.
TEST(ConvertLines, TheWarningsBelowTheReport) {
  const std::string cut = " nie pomiesci w calosci (255 znakow): ";
  const std::string command = "Uwaga: pierwsza linia, ktora moze wykonac polecenie w pliku BAT: ";
  const std::string long_line = std::string(300, 'x') + "\r\n";
  struct Case {
    const TargetFormat& format;
    std::string text;
    std::string warnings;
  } cases[] = {
      {kvt_format, "a\r\n" + long_line + std::string(249, 'k') + "\r\n" + long_line,
       "Uwaga: liczba linii, ktorych plik KVT" + cut + "2\r\n"},
      // The "]" dropped counts too: the line is not what the file holds.
      {log_format, std::string(249, 'l'), "Uwaga: liczba linii, ktorych plik LOG" + cut + "1\r\n"},
      {log_format, std::string(248, 'l'), ""},
      {bat_format, "first\r\n" + long_line + "last",
       "Uwaga: liczba linii, ktorych plik BAT nie wyswietli dokladnie: 1 (opcja --exact)\r\n"
       "Uwaga: liczba linii, ktorych plik BAT" +
           cut + "1 (opcja --exact)\r\n"},
      {bat_format, "first\r\nTom & Jerry\r\nlast",
       "Uwaga: liczba linii, ktorych plik BAT nie wyswietli dokladnie: 1 (opcja --exact)\r\n" +
           command + "2 (opcja --exact)\r\n"},
      // Quoted, escaped for cmd (DOS takes no "&"), or no command at all.
      {bat_format, "say \"a > b | c & d\"\r\nTom ^& Jerry\r\n100%\r\na < b\r\nx ^> y",
       "Uwaga: liczba linii, ktorych plik BAT nie wyswietli dokladnie: 5 (opcja --exact)\r\n" +
           command + "5 (opcja --exact)\r\n"},
      {bat_format, "a | more\r\nb > c",
       "Uwaga: liczba linii, ktorych plik BAT nie wyswietli "
       "dokladnie: 2 (opcja --exact)\r\n" +
           command + "1 (opcja --exact)\r\n"},
  };
  for (const Case& c : cases) {
    Conversion run(c.format, c.text);
    const std::string report = run.report();
    EXPECT_EQ(report.substr(report.find(kDone) + kDone.size()), c.warnings) << c.text;
  }
}

// The first line that really stops gcc: a string ended before the line's
// end with anything but a string or a comma after it, an escape gcc
// refuses (\x without digits; in the GNU dialect a bad \u), a trigraph
// for a backslash in C89, or a cut that drops the string's end.
TEST(ConvertLines, TheCStopLineIsOneTheCompilerRefuses) {
  struct Case {
    std::string line;
    bool stops;
  } cases[] = {
      {"say \"\"", false},
      {"\"\"x\"\"", false},
      {"a\", \"b", false},
      {"a\\\"b", false},
      {"a\\", false},  // the suffix's backslash escapes it
      {"a\\x41", false},
      {"a\\u00e9", false},
      {"a\\q", false},
      {"a\"b", true},
      {"a\"x\"b", true},
      {"a\\x", true},
      {"a\\u0041", true},
      {"a\\ud800", true},
      {"a\\u12", true},
      {"a?"
       "?/x",
       true},  // \\x without digits in C89, which reads ??/ as a backslash
      {"a?"
       "?/",
       false},  // in C89 one backslash escaped by the suffix's
      {"a?"
       "?/\"",
       true},  // ends the string in the GNU dialect
      {"a\\n\");", true},
      {std::string(246, 'x'), true},
      {std::string(241, 'x') + "\"\"", true},
  };
  for (const Case& c : cases) {
    Conversion run(cpp_format, "plain\r\n" + c.line);
    const bool named = run.report().find("zatrzymac plik CPP: 2") != std::string::npos;
    EXPECT_EQ(named, c.stops) << c.line;
  }
}

TEST(ConvertLines, TheReportShowsControlBytesOfTheNameAsQuestionMarks) {
  FakePlatform fake;
  fake.files.files["in.txt"] = "a\r\n";
  run_line_converter(fake.platform, bat_format, Arguments{{"in.txt", "o\x1b[2J\x07\x7f"}});
  EXPECT_EQ(fake.files.files.count("o\x1b[2J\x07\x7f"), 1u);
  EXPECT_NE(fake.console.screen.find("Ilosc lini w pliku o?[2J?? : 2\r\n"), std::string::npos);
}

TEST(ConvertLines, ABreakWhileTheTextIsReadEndsTheRunWithNothingMoreWritten) {
  // A device is handed each line at once; a file gathers a large block, of
  // which the break hands over the whole 128-byte blocks, as if each had
  // gone when full.
  const std::string whole = Conversion(kvt_format, lines(300)).output();
  for (bool device : {true, false}) {
    FakePlatform fake;
    fake.files.files["in.txt"] = lines(300);
    if (device) fake.files.devices.insert("out");
    fake.files.read_chunk = 128;                // the text comes 128 bytes a read
    fake.files.read_error = kBreakInterrupted;  // Ctrl-C cuts the third read
    fake.files.read_fail_after = 2;
    fake.files.on_read_error = [&] { fake.console.break_flag = true; };
    // What was handed over stays; no footer, no report, no run-time error.
    fake.process.last_words = [&] {
      const std::string& written = fake.files.files["out"];
      const std::string& screen = fake.console.screen;
      return std::string(written.empty() ? "nothing written" : "") +
             (written.size() < whole.size() / 2 ? "" : ", half written") +
             (whole.starts_with(written) ? "" : ", not the start of the output") +
             (device || written.size() % kBlockSize == 0 ? "" : ", not whole blocks") +
             (fake.process.standard_output.empty() ? "" : ", a run-time error") +
             (screen.find("Ilosc") == std::string::npos ? "" : ", the report") +
             (screen.find("^C\r\n") != std::string::npos ? "" : ", no ^C");
    };
    EXPECT_EXIT(run_line_converter(fake.platform, kvt_format, Arguments{{"in.txt", "out"}}),
                testing::ExitedWithCode(255), testing::Eq(std::string("by break: ")))
        << device;
  }
}

}  // namespace
}  // namespace txt2
