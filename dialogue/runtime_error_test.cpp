/*
 * Checks the text of the run-time error line, the stream that takes it and the exit code.
 */
#include "dialogue/runtime_error.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

// Numbers below 100 are padded to three digits, so 6 is shown as 006, while the exit code stays
// the plain number.
TEST(RuntimeError, ThreeDigitsWithLeadingZerosAndTheNumberAsExitCode) {
  struct Case {
    ErrorNumber error;
    const char* line;
  } cases[] = {
      {6, "Runtime error 006 at 0000:0000.\r\n"},
      {32, "Runtime error 032 at 0000:0000.\r\n"},
      {101, "Runtime error 101 at 0000:0000.\r\n"},
      {215, "Runtime error 215 at 0000:0000.\r\n"},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    EXPECT_EQ(report_runtime_error(fake.platform, c.error), c.error);
    EXPECT_EQ(fake.process.standard_output, c.line);
    EXPECT_EQ(fake.process.standard_error, "");
  }
}

// The failed write does not change the result: the exit code is still the error reported, here 32
// as well.
TEST(RuntimeError, GoesToTheStandardErrorWhenTheStandardOutputFails) {
  FakePlatform fake;
  fake.process.standard_output_error = 32;
  EXPECT_EQ(report_runtime_error(fake.platform, 32), 32);
  EXPECT_EQ(fake.process.standard_output, "");
  EXPECT_EQ(fake.process.standard_error, "Runtime error 032 at 0000:0000.\r\n");
}

}  // namespace
}  // namespace txt2
