/*
 * Checks the help and version texts of the formats in line_formats, naming the program when one
 * fails.
 */
#include "lineconv/target_format.h"

#include <gtest/gtest.h>

#include "dialogue/testing/help_check.h"

namespace txt2 {
namespace {

TEST(Formats, EveryConvertersHelpFitsAnEightyColumnTerminalAndNamesNoPause) {
  for (const TargetFormat* format : line_formats) {
    SCOPED_TRACE(format->identity.program);
    expect_help_fits_eighty_columns(format->identity);
    EXPECT_EQ(usage_text(format->identity).view().find("opoznienie"), std::string::npos);
    std::string version(version_text(format->identity).view());
    // 15 is a program name of 7 characters, such as txt2cpp, and the 8 of " (txt2) ".
    EXPECT_EQ(version.substr(0, 15), std::string(format->identity.program) + " (txt2) ");
  }
}

}  // namespace
}  // namespace txt2
