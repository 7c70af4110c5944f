/*
 * Drives run_program on a fake platform to show what the code page option does to a run, from the
 * refusal of a number to the bytes written and the closing warning. ConvertedRun does a whole run
 * in its constructor, and the tests then read the exit code, the output and the fakes' records. A
 * refused number ends with exit code 1, a table the system cannot give with 8.
 */
#include "dialogue/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/testing/test_identities.h"
#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

const std::string kPangram = "Zażółć gęślą jaźń";
// Nine Polish letters take two bytes each in UTF-8 and one here, so 26 bytes become 17.
const std::string kPangram852 = "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4";

// Whole runs on the fakes of a converter that copies the text line by line,
// with the command line's code page.
struct ConvertedRun {
  FakePlatform fake;
  int code = -1;
  std::string written;
  ConvertedRun(std::vector<const char*> words, const std::string& text) {
    fake.code_pages.tables[852] = FakeCodePages::polish_852();
    // A code page the system knows that is not one of DOS (EBCDIC).
    fake.code_pages.tables[37] = FakeCodePages::polish_852();
    fake.code_pages.tables[37]['A'] = 0xC1;
    fake.files.files["in.txt"] = text;
    words.insert(words.begin(), "txt2tst");
    code = run_program(fake.platform, kTwoNameConverter,
                       arguments_from(static_cast<int>(words.size()), words.data()),
                       [](ConversionFiles& files, TextInput&) {
                         // at_end is asked before each read, so an empty text writes nothing and a
                         // last line without a line end is still copied. An error from any of the
                         // calls becomes the result of the conversion.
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
                         // Closing the output can still fail, so its result counts, while that of
                         // the input is dropped.
                         return files.output.close();
                       });
    // Read after the run, when the file has its final name; if none was made, the lookup gives an
    // empty string.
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
  // A lone 0x80 is not valid UTF-8, yet it passes because nothing is decoded without the option.
  ConvertedRun without({"in.txt", "out"}, kPangram + "\x80");
  EXPECT_EQ(without.written, kPangram + "\x80\r\n");
  EXPECT_EQ(without.fake.code_pages.calls, 0);
}

TEST(CodePageRun, TextThatIsNotUtf8EndsTheRunWithRuntimeError13) {
  // 0xC5 begins a two-byte character, and the text ends there.
  ConvertedRun r({"--codepage=852", "in.txt", "out"}, "ok\r\n\xC5");
  EXPECT_EQ(r.code, 13);
  EXPECT_EQ(r.fake.process.standard_output, "Runtime error 013 at 0000:0000.\r\n");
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

TEST(CodePageRun, AListedCodePageTheSystemCannotGiveEndsWith8BeforeAnythingHappens) {
  // 866 is a DOS code page, but ConvertedRun sets up tables for 852 and 37 only.
  ConvertedRun r({"--codepage", "866", "in.txt", "out"}, "x");
  EXPECT_EQ(r.code, 8);
  EXPECT_EQ(r.fake.process.standard_output, "Runtime error 008 at 0000:0000.\r\n");
  EXPECT_EQ(r.fake.process.standard_error, "");
  EXPECT_EQ(r.fake.console.screen, "");
  EXPECT_EQ(r.fake.files.opens + r.fake.files.creates, 0);
}

TEST(CodePageRun, ANumberOffTheDosListIsRefusedWithoutAskingTheSystem) {
  // Whatever tables a system has beyond DOS's, such as Windows' 1250.
  for (const char* number : {"1250", "1", "65001"}) {
    // Built by hand because each number gets a table of its own, so the refusal cannot come from a
    // table that is lacking.
    FakePlatform fake;
    fake.code_pages.tables[static_cast<unsigned>(std::stoul(number))] = FakeCodePages::polish_852();
    const char* words[] = {"txt2tst", "--codepage", number, "in.txt", "out"};
    int code = run_program(fake.platform, kTwoNameConverter, arguments_from(5, words),
                           [](ConversionFiles&, TextInput&) { return kOk; });
    EXPECT_EQ(code, 1) << number;
    EXPECT_EQ(fake.code_pages.calls, 0) << number;
    EXPECT_EQ(fake.console.screen, "");
  }
}

}  // namespace
}  // namespace txt2
