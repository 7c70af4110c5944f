#include "dialogue/usage.h"

#include <gtest/gtest.h>

#include "comgen/com_generator.h"
#include "dialogue/program.h"
#include "lineconv/target_format.h"
#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

int run(FakePlatform& fake, std::vector<const char*> words) {
  words.insert(words.begin(), "txt2bat");
  return run_program(fake.platform, bat_format.identity,
                     arguments_from(static_cast<int>(words.size()), words.data()),
                     [](ConversionFiles&, TextInput&) { return ErrorNumber{0}; });
}

TEST(Usage, HelpAndVersionArePrintedWithoutTouchingScreenOrFiles) {
  for (std::vector<const char*> words :
       {std::vector<const char*>{"--help"}, {"--version"}, {"--codepage=852", "--help", "a", "b"},
        {"--codepage=999", "--version"}}) {
    FakePlatform fake;
    fake.files.files["a"] = "x";
    EXPECT_EQ(run(fake, words), 0);
    EXPECT_EQ(fake.console.screen, "");
    EXPECT_EQ(fake.files.opens + fake.files.creates, 0);
    EXPECT_FALSE(fake.process.standard_output.empty());
    EXPECT_EQ(fake.process.standard_error, "");
  }
  FakePlatform fake;
  run(fake, {"--help"});
  EXPECT_TRUE(fake.process.standard_output.starts_with(
      "Uzycie: txt2bat [opcje] [plik_tekstowy [plik_BAT]]\n"));
  EXPECT_NE(fake.process.standard_output.find("--codepage=N"), std::string::npos);
}

TEST(Usage, AfterDashDashOrAsNoKnownOptionTheyAreFileNames) {
  for (std::vector<const char*> words :
       {std::vector<const char*>{"--", "--help", "out"}, {"in", "--", "--help"},
        {"in", "--helpme"}}) {
    FakePlatform fake;
    fake.files.files["--help"] = "x";
    fake.files.files["in"] = "x";
    EXPECT_EQ(run(fake, words), 0);
    EXPECT_EQ(fake.process.standard_output, "");
    EXPECT_EQ(fake.files.opens, 1);
    EXPECT_EQ(fake.files.creates, 1);
  }
}

TEST(Usage, ARefusedCommandLineTouchesNothingAndExitsWith1) {
  struct Case {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-x", "a", "b"}, "txt2bat: nieznana opcja -x\n"},
      {{"--codepage", "--help"}, "txt2bat: nieznana strona kodowa --help "},
      {{"--codepage"}, "txt2bat: opcja --codepage wymaga wartosci\n"},
      {{"--codepage=", "a", "b"}, "txt2bat: opcja --codepage wymaga wartosci\n"},
      {{"--codepage=12a", "a", "b"}, "txt2bat: nieznana strona kodowa 12a "},
      {{"a", "b", "c"}, "txt2bat: zbedny argument c\n"},
      {{"a", "b", ""}, "txt2bat: zbedny argument \"\"\n"},
      {{"a", "b", "--codepage=0"}, "txt2bat: nieznana strona kodowa 0 "},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.files.files["a"] = "x";
    EXPECT_EQ(run(fake, c.words), 1);
    EXPECT_TRUE(fake.process.standard_error.starts_with(c.message)) << fake.process.standard_error;
    EXPECT_TRUE(fake.process.standard_error.ends_with(
        "\nUzycie: txt2bat [opcje] [plik_tekstowy [plik_BAT]]\nWiecej: txt2bat --help\n"));
    EXPECT_EQ(fake.process.standard_output, "");
    EXPECT_EQ(fake.console.screen, "");
    EXPECT_EQ(fake.files.opens + fake.files.creates, 0);
  }
}

TEST(Usage, EveryLineOfTheHelpFitsAnEightyColumnTerminal) {
  for (const ConverterIdentity* identity :
       {&kTxt2ComIdentity, &cpp_format.identity, &pas_format.identity, &bas_format.identity,
        &bat_format.identity, &kvt_format.identity, &log_format.identity}) {
    std::vector<std::string> lines;
    std::string text(usage_text(*identity).view());
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      EXPECT_LE(lines.back().size(), 79u) << lines.back();
    }
    // The summary after the usage line is broken at blanks only.
    std::string summary;
    for (std::size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
      summary += (summary.empty() ? "" : " ") + lines[i];
    }
    EXPECT_EQ(summary, "Zamienia plik tekstowy na " + std::string(identity->summary) + ".");
  }
}

TEST(Usage, OnlyTxt2ComNamesAPause) {
  EXPECT_NE(usage_text(kTxt2ComIdentity).view().find("[plik_COM [opoznienie]]]"), std::string::npos);
  EXPECT_EQ(usage_text(log_format.identity).view().find("opoznienie"), std::string::npos);
  EXPECT_EQ(version_text(kvt_format.identity).view().substr(0, 15), "txt2kvt (txt2) ");
}

}  // namespace
}  // namespace txt2
