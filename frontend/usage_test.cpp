/*
 * Checks when --help and --version count as requests and what the texts hold. The first two tests
 * go through run_program with a fake platform, so they cover the choice between printing and
 * converting; the last calls the text functions directly.
 */
#include "frontend/usage.h"

#include <gtest/gtest.h>

#include "frontend/program.h"
#include "platform/fake_platform.h"

namespace txt2 {
namespace {

int run(FakePlatform& fake, std::vector<std::string> words) {
  // The conversion does nothing and reports success, so files opened or created are the work of
  // run_program itself.
  return run_program(fake.platform, kTxt2BatIdentity, Arguments{std::move(words)},
                     [](ConversionFiles&, TextInput&) { return ErrorNumber{0}; });
}

TEST(Usage, HelpAndVersionAloneArePrintedWithoutTouchingScreenOrFiles) {
  for (const char* option : {"--help", "--version"}) {
    FakePlatform fake;
    EXPECT_EQ(run(fake, {option}), 0);
    EXPECT_EQ(fake.console.screen, "");
    EXPECT_EQ(fake.files.opens + fake.files.creates, 0);
    EXPECT_FALSE(fake.process.standard_output.empty());
  }
  FakePlatform fake;
  run(fake, {"--help"});
  EXPECT_TRUE(fake.process.standard_output.starts_with(
      "Uzycie: txt2bat [plik_tekstowy [plik_BAT]]\n"));
}

TEST(Usage, BesideOtherArgumentsTheyAreFileNames) {
  FakePlatform fake;
  // The input must exist under this odd name, since a second word turns "--help" into the name of
  // the text file.
  fake.files.files["--help"] = "x";
  EXPECT_EQ(run(fake, {"--help", "out"}), 0);
  EXPECT_EQ(fake.process.standard_output, "");
  EXPECT_EQ(fake.files.opens, 1);
  EXPECT_EQ(fake.files.files.count("out"), 1u);
}

TEST(Usage, OnlyTxt2ComNamesAPause) {
  EXPECT_NE(usage_text(kTxt2ComIdentity).find("[plik_COM [opoznienie]]]"), std::string::npos);
  EXPECT_EQ(usage_text(kTxt2LogIdentity).find("opoznienie"), std::string::npos);
  // Compares only the 15 characters before the version, so the test holds for any version number.
  EXPECT_EQ(version_text(kTxt2KvtIdentity).substr(0, 15), "txt2kvt (txt2) ");
}

}  // namespace
}  // namespace txt2
