#include "dialogue/program.h"

#include <gtest/gtest.h>

#include "dialogue/test_identities.h"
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

}  // namespace
}  // namespace txt2
