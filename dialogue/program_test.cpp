#include "dialogue/program.h"

#include <gtest/gtest.h>

#include "lineconv/target_format.h"
#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

TEST(Program, HelpOrVersionThatCannotBeWrittenEndsByTheRuntimeErrorRule) {
  for (const char* option : {"--help", "--version"}) {
    FakePlatform fake;
    fake.process.standard_output_error = kDiskWriteError;
    const char* words[] = {"txt2bat", option};
    int code = run_program(fake.platform, bat_format.identity, arguments_from(2, words),
                           [](ConversionFiles&, TextInput&) { return ErrorNumber{0}; });
    EXPECT_EQ(code, 101) << option;
    EXPECT_EQ(fake.process.standard_error, "Runtime error 101 at 0000:0000.\r\n") << option;
    EXPECT_EQ(fake.console.screen, "") << option;
  }
}

}  // namespace
}  // namespace txt2
