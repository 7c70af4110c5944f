#include "dialogue/program.h"

#include <gtest/gtest.h>

#include "dialogue/testing/test_identities.h"
#include "dialogue/usage.h"
#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

TEST(Program, HelpOrVersionThatCannotBeWrittenEndsByTheRuntimeErrorRule) {
  for (const char* option : {"--help", "--version"}) {
    FakePlatform fake;
    fake.process.standard_output_error = kDiskWriteError;
    const char* words[] = {"txt2tst", option};
    int code = run_program(fake.platform, kTwoNameConverter, arguments_from(2, words),
                           [](ConversionFiles&, TextInput&) { return ErrorNumber{0}; });
    EXPECT_EQ(code, 101) << option;
    EXPECT_EQ(fake.process.standard_error, "Runtime error 101 at 0000:0000.\r\n") << option;
    EXPECT_EQ(fake.console.screen, "") << option;
  }
}

TEST(Program, TheRuntimeErrorLineNeverLandsInTheConvertedOutput) {
  struct Case {
    const char* output;
    const char* standard_output;
    const char* standard_error;
  } cases[] = {
      {"-", "", "Runtime error 013 at 0000:0000.\r\n"},
      {"", "", "Runtime error 013 at 0000:0000.\r\n"},
      {"out.bat", "Runtime error 013 at 0000:0000.\r\n", ""},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.files.files["in.txt"] = "x";
    const char* words[] = {"txt2tst", "in.txt", c.output};
    int code = run_program(fake.platform, kTwoNameConverter, arguments_from(3, words),
                           [](ConversionFiles&, TextInput&) { return ErrorNumber{13}; });
    EXPECT_EQ(code, 13) << c.output;
    EXPECT_EQ(fake.process.standard_output, c.standard_output) << c.output;
    EXPECT_EQ(fake.process.standard_error, c.standard_error) << c.output;
  }
}

TEST(Program, AWordPastTheLastNameIsRefusedBeforeAnythingIsTouched) {
  FakePlatform fake;
  fake.files.files["a.txt"] = "a";
  fake.files.files["b.txt"] = "b";
  const char* words[] = {"txt2tst", "a.txt", "b.txt", "c.txt"};
  int code = run_program(fake.platform, kTwoNameConverter, arguments_from(4, words),
                         [](ConversionFiles&, TextInput&) { return ErrorNumber{0}; });
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(fake.process.standard_error.starts_with("txt2tst: zbedny argument c.txt\n"));
  EXPECT_EQ(fake.files.opens + fake.files.creates, 0);
  EXPECT_EQ(fake.files.files["b.txt"], "b");
  EXPECT_EQ(fake.console.screen, "");
}

TEST(Program, ACodePageTheSystemCannotGiveEndsByTheRuntimeErrorRule) {
  struct Case {
    const char* name;
    ErrorNumber error;
    int exit_code;
    const char* standard_output;
  } cases[] = {
      {"no memory", kInsufficientMemory, 8, "Runtime error 008 at 0000:0000.\r\n"},
      {"a failed read of the tables", kGeneralFailure, 162, "Runtime error 162 at 0000:0000.\r\n"},
      {"unknown: refused as an option", kOk, kRefusedExitCode, ""},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.code_pages.error = c.error;
    fake.files.files["in.txt"] = "text";
    const char* words[] = {"txt2tst", "--codepage=852", "in.txt", "out.bat"};
    int code = run_program(fake.platform, kTwoNameConverter, arguments_from(4, words),
                           [](ConversionFiles&, TextInput&) { return ErrorNumber{0}; });
    EXPECT_EQ(code, c.exit_code) << c.name;
    EXPECT_EQ(fake.process.standard_output, c.standard_output) << c.name;
    EXPECT_EQ(fake.console.screen, "") << c.name;
    EXPECT_EQ(fake.files.opens + fake.files.creates, 0) << c.name;
    EXPECT_EQ(fake.process.standard_error.find("852") != std::string::npos,
              c.error == kOk) << c.name;
  }
}

// Each way a run ends before the first byte of its output: an existing
// output is left as it was, one the run made is removed. Once a byte is
// written, the output stays as far as it got.
TEST(Program, ARunEndingBeforeItsOutputBeginsLeavesNoTraceOnIt) {
  enum class End { kInvalidData, kBreak, kFailedRead, kFailedAfterABlock };
  struct Case {
    const char* name;
    End end;
    int exit_code;
  } cases[] = {
      {"a text that is not UTF-8", End::kInvalidData, kInvalidData},
      {"Ctrl-C while the text is read", End::kBreak, kBreakExitCode},
      {"a failed read", End::kFailedRead, kGeneralFailure},
      {"a failure after a block", End::kFailedAfterABlock, kGeneralFailure},
  };
  for (const Case& c : cases) {
    for (bool existing : {true, false}) {
      FakePlatform fake;
      fake.files.files["in.txt"] = "text";
      if (existing) fake.files.files["out.bat"] = "old";
      const char* words[] = {"txt2tst", "in.txt", "out.bat"};
      fake.process.last_words = [&]() -> std::string {
        auto output = fake.files.files.find("out.bat");
        if (output == fake.files.files.end()) return "removed";
        if (output->second == "old") return "kept";
        if (output->second == std::string(128, 'x')) return "as far as it got";
        return "changed to " + output->second;
      };
      auto run = [&] {
        return run_program(fake.platform, kTwoNameConverter, arguments_from(3, words),
                           [&](ConversionFiles& files, TextInput&) -> ErrorNumber {
                             switch (c.end) {
                               case End::kInvalidData: return kInvalidData;
                               case End::kBreak: fake.console.break_flag = true; return kOk;
                               case End::kFailedRead: return kGeneralFailure;
                               case End::kFailedAfterABlock:
                                 EXPECT_EQ(files.output.write_text(std::string(128, 'x')), kOk);
                                 return kGeneralFailure;
                             }
                             return kOk;
                           });
      };
      // A run that returns ends the child with its exit code too.
      std::string what = std::string(c.name) + (existing ? ", existing" : ", new");
      std::string end = c.exit_code == kBreakExitCode ? "by break: " : "";
      std::string state = c.end == End::kFailedAfterABlock ? "as far as it got"
                          : existing                       ? "kept"
                                                           : "removed";
      EXPECT_EXIT(fake.process.exit(run()), testing::ExitedWithCode(c.exit_code),
                  testing::Eq(end + state))
          << what;
    }
  }
}

}  // namespace
}  // namespace txt2
