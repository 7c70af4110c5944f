#include "platform/break_ending.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

TEST(BreakEnding, ThrowsTypeaheadAwayShowsCaretCAndEndsByTheBreak) {
  FakePlatform fake;
  fake.console.type("typed ahead");
  fake.console.begin_answer();
  try {
    end_run_by_break(fake.console, fake.process);
    FAIL();
  } catch (const FakeExit& exit) {
    EXPECT_EQ(exit.code, 255);
    EXPECT_TRUE(exit.by_break);  // the process's own way to end for a break
  }
  EXPECT_EQ(fake.console.screen, "<flush>^C\r\n");
  EXPECT_TRUE(fake.console.keys.empty());
  EXPECT_FALSE(fake.console.in_answer);
}

}  // namespace
}  // namespace txt2
