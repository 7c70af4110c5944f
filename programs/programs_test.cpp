// The programs the build makes are the ones the code has identities for,
// in the same order: txt2com's, then one for each line format.
#include <gtest/gtest.h>

#include <string>

#include "comgen/com_generator.h"
#include "lineconv/target_format.h"

namespace txt2 {
namespace {

TEST(Programs, EveryProgramBuiltHasItsIdentityAndEveryIdentityItsProgram) {
  std::string names(kTxt2ComIdentity.program);
  for (const TargetFormat* format : line_formats)
    names += " " + std::string(format->identity.program);
  EXPECT_EQ(names, TXT2_PROGRAMS);
}

}  // namespace
}  // namespace txt2
