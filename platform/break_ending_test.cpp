#include "platform/break_ending.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

TEST(BreakEnding, ThrowsTypeaheadAwayShowsCaretCAndEndsByTheBreak) {
  FakePlatform fake;
  fake.console.type("typed ahead");
  fake.console.begin_answer();
  fake.process.last_words = [&] {
    return fake.console.screen + (fake.console.keys.empty() ? "" : ", keys left") +
           (fake.console.in_answer ? ", in the answer" : "");
  };
  // "by break": the process's own way to end for a break.
  EXPECT_EXIT(end_run_by_break(fake.console, fake.process), testing::ExitedWithCode(255),
              testing::Eq(std::string("by break: <flush>^C\r\n")));
}

}  // namespace
}  // namespace txt2
