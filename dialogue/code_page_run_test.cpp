#include "dialogue/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/testing/test_identities.h"
#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

// Whole runs on the fakes of a converter that copies the text line by line,
// with the command line's code page.
struct ConvertedRun {
  FakePlatform fake;
  int code = -1;
  std::string written;
  ConvertedRun(std::vector<const char*> words, const std::string& text) {
    fake.files.files["in.txt"] = text;
    words.insert(words.begin(), "txt2tst");
    code = run_program(fake.platform, kTwoNameConverter,
                       arguments_from(static_cast<int>(words.size()), words.data()),
                       [](ConversionFiles& files, TextInput&) {
                         BoundedString line;
                         for (;;) {
                           bool end = true;
                           if (ErrorNumber e = files.input.at_end(end); e != kOk) return e;
                           if (end) break;
                           if (ErrorNumber e = files.input.read_line(line); e != kOk) return e;
                           if (ErrorNumber e = files.output.write_line(line.view()); e != kOk) {
                             return e;
                           }
                         }
                         static_cast<void>(files.input.close());
                         return files.output.close();
                       });
    written = fake.files.files["out"];
  }
};

TEST(CodePageRun, TheOptionConvertsTheTextAndWarnsAfterTheLastLine) {
  // The curly quotes have a plain substitute and are not counted; the two euro signs have none,
  // which makes the 2 of the warning.
  ConvertedRun r({"--codepage=852", "in.txt", "out"}, "„" + kPangram + "” €\n€\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.written, "\"" + kPangram852 + "\" ?\r\n?\r\n");
  EXPECT_TRUE(r.fake.console.screen.ends_with(
      "\r\nUwaga: 2 znaki bez odpowiednika w stronie kodowej 852 zastapiono znakiem ?\r\n"));
}

TEST(CodePageRun, NoWarningWithoutReplacementsAndNoTablesWithoutTheOption) {
  ConvertedRun with({"--codepage=852", "in.txt", "out"}, kPangram);
  EXPECT_EQ(with.written, kPangram852 + "\r\n");
  EXPECT_EQ(with.fake.console.screen.find("Uwaga"), std::string::npos);
  ConvertedRun without({"in.txt", "out"}, kPangram + "\x80");
  EXPECT_EQ(without.written, kPangram + "\x80\r\n");
}

// A text read as it is that holds letters written in UTF-8 is told to be
// one for --codepage, once, after the run; bytes of a DOS code page or
// other UTF-8 characters than letters are not.
TEST(CodePageRun, UtfEightLettersWithoutTheOptionGetOneWarningLine) {
  const std::string warning =
      "Uwaga: tekst ma litery w UTF-8, ktorych DOS nie pokaze (opcja --codepage=852)\r\n";
  struct Case {
    const char* name;
    std::vector<const char*> words;
    std::string text;
    bool warned;
  } cases[] = {
      {"Polish letters", {"in.txt", "out"}, kPangram + "\r\n" + kPangram, true},
      {"far into a long text", {"in.txt", "out"}, std::string(200000, 'a') + "\xC5\x82", true},
      {"with the option", {"--codepage=852", "in.txt", "out"}, kPangram, false},
      {"plain ASCII", {"in.txt", "out"}, "Ala ma kota", false},
      {"code page 852 bytes", {"in.txt", "out"}, "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5", false},
      {"a sign, no letter", {"in.txt", "out"}, "1 \xC3\x97 2, \xE2\x82\xAC", false},
  };
  for (const Case& c : cases) {
    ConvertedRun r(c.words, c.text);
    EXPECT_EQ(r.code, 0) << c.name;
    EXPECT_EQ(r.fake.console.screen.ends_with(warning), c.warned) << c.name;
    EXPECT_EQ(r.fake.console.screen.find("Uwaga: tekst"),
              r.fake.console.screen.rfind("Uwaga: tekst"))
        << c.name;
  }
}

TEST(CodePageRun, TextThatIsNotUtf8EndsTheRunWithRuntimeError13) {
  // The line is counted as the text's lines are: CR LF, CR and LF each end one.
  ConvertedRun r({"--codepage=852", "in.txt", "out"}, "ok\r\n\r\rb\n\xC3\xB3\xC5");
  EXPECT_EQ(r.code, 13);
  EXPECT_EQ(r.fake.process.standard_output,
            "Runtime error 013 at 0000:0000.\r\n"
            "Linia 5 tekstu nie jest w UTF-8: tekst w stronie kodowej DOS konwertuj bez "
            "--codepage\r\n");
  // Far into a text read in large blocks: 30,000 lines of each kind of end.
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 a\r\nb\nc\r";
  ConvertedRun far({"--codepage=852", "in.txt", "out"}, text + "d\xC5");
  EXPECT_EQ(far.code, 13);
  EXPECT_NE(far.fake.process.standard_output.find("Linia 30001 tekstu"), std::string::npos)
      << far.fake.process.standard_output;
}

TEST(CodePageRun, ACodePageOffTheListIsRefusedBeforeAnythingHappens) {
  // Unknown; known to systems but no DOS code page (EBCDIC).
  for (const char* number : {"999", "37"}) {
    ConvertedRun r({"--codepage", number, "in.txt", "out"}, "x");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.fake.process.standard_error.starts_with("txt2tst: nieznana strona kodowa " +
                                                          std::string(number) + " ("));
    EXPECT_EQ(r.fake.console.screen, "");
    EXPECT_EQ(r.fake.files.opens + r.fake.files.creates, 0);
  }
}

TEST(CodePageRun, ANumberOffTheDosListIsRefusedBeforeAnythingHappens) {
  // Whatever tables a system has beyond DOS's, such as Windows' 1250, and
  // FreeDOS's 991, which is not Mazovia.
  for (const char* number : {"1250", "1", "65001", "991"}) {
    FakePlatform fake;
    const char* words[] = {"txt2tst", "--codepage", number, "in.txt", "out"};
    int code = run_program(fake.platform, kTwoNameConverter, arguments_from(5, words),
                           [](ConversionFiles&, TextInput&) { return kOk; });
    EXPECT_EQ(code, 1) << number;
    EXPECT_EQ(fake.console.screen, "") << number;
    EXPECT_EQ(fake.files.opens + fake.files.creates, 0) << number;
  }
}

TEST(CodePageRun, MazoviaHasItsNumberAndItsName) {
  // Its Polish letters, one of 437's block graphics and 790's quotes.
  const std::string text = kPangram + " ▒ „x”";
  const std::string pangram667 = "Za\xA7\xA2\x92\x8D g\x91\x9El\x86 ja\xA6\xA4";
  for (const char* option : {"--codepage=667", "--codepage=mazovia", "--codepage=MAZOVIA"}) {
    ConvertedRun r({option, "in.txt", "out"}, text);
    EXPECT_EQ(r.code, 0) << option;
    EXPECT_EQ(r.written, pangram667 + " \xB1 \"x\"\r\n") << option;
  }
  ConvertedRun r({"--codepage=790", "in.txt", "out"}, text + " ¥");
  EXPECT_EQ(r.written, pangram667 + " \xB1 \x9Dx\xA9 ?\r\n");
  EXPECT_TRUE(r.fake.console.screen.ends_with(
      "\r\nUwaga: 1 znak bez odpowiednika w stronie kodowej 790 zastapiono znakiem ?\r\n"));
}

}  // namespace
}  // namespace txt2
