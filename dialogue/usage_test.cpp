/*
 * Checks the help, version and refusal texts, and that asking for them leaves the screen and the
 * files alone. Some tests send a command line through `run` into the whole program on a
 * FakePlatform, then compare the exit code, the two standard streams, the screen and the counts of
 * opened and created files. The others call the text functions directly, and the last two hold the
 * help to the exact slash spellings and to the parser's own option table.
 */
#include "dialogue/usage.h"

#include <gtest/gtest.h>

#include "dialogue/testing/help_check.h"
#include "dialogue/program.h"
#include "dialogue/testing/test_identities.h"
#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

// The program name goes in front because arguments_from takes a whole argv. The conversion passed
// in does nothing and succeeds, so every open or create that a test counts comes from the code
// around it.
int run(FakePlatform& fake, std::vector<const char*> words) {
  words.insert(words.begin(), "txt2tst");
  return run_program(fake.platform, kTwoNameConverter,
                     arguments_from(static_cast<int>(words.size()), words.data()),
                     [](ConversionFiles&, TextInput&) { return ErrorNumber{0}; });
}

TEST(Usage, HelpAndVersionArePrintedWithoutTouchingScreenOrFiles) {
  for (std::vector<const char*> words : {std::vector<const char*>{"--help"},
                                         {"--version"},
                                         {"--codepage=852", "--help", "a", "b"},
                                         {"--codepage=999", "--version"}}) {
    FakePlatform fake;
    // An input that exists, so zero opens shows that the request came first and not that "a" was
    // missing.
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
      "Uzycie: txt2tst [opcje] [plik_tekstowy [plik_TST]]\n"));
  EXPECT_NE(fake.process.standard_output.find("--codepage=N"), std::string::npos);
}

// Each case ends with one input and one output name, hence one open and one create. "--helpme"
// must match as a whole word to be an option, so behind "in" it becomes the output name; "-x" as
// the first word is refused in the next test.
TEST(Usage, AfterDashDashOrAsNoKnownOptionTheyAreFileNames) {
  for (std::vector<const char*> words : {std::vector<const char*>{"--", "--help", "out"},
                                         {"in", "--", "--help"},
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
  // "--codepage" takes the next word as its value, so "--help" behind it is a bad code page and no
  // request for help. An empty value counts as a missing one, while an empty third name still
  // counts as an argument and is shown as "".
  struct Case {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-x", "a", "b"}, "txt2tst: nieznana opcja -x\n"},
      {{"--codepage", "--help"}, "txt2tst: nieznana strona kodowa --help "},
      {{"--codepage"}, "txt2tst: opcja --codepage wymaga wartosci\n"},
      {{"--codepage=", "a", "b"}, "txt2tst: opcja --codepage wymaga wartosci\n"},
      {{"--codepage=12a", "a", "b"}, "txt2tst: nieznana strona kodowa 12a "},
      {{"a", "b", "c"}, "txt2tst: zbedny argument c\n"},
      {{"a", "b", ""}, "txt2tst: zbedny argument \"\"\n"},
      {{"a", "b", "--codepage=0"}, "txt2tst: nieznana strona kodowa 0 "},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.files.files["a"] = "x";
    EXPECT_EQ(run(fake, c.words), 1);
    // Only the two ends are compared, as the code page message goes on after its trailing blank.
    // The line end closing a message may be the same one that opens the expected ending.
    EXPECT_TRUE(fake.process.standard_error.starts_with(c.message)) << fake.process.standard_error;
    EXPECT_TRUE(fake.process.standard_error.ends_with(
        "\nUzycie: txt2tst [opcje] [plik_tekstowy [plik_TST]]\nWiecej: txt2tst --help\n"));
    EXPECT_EQ(fake.process.standard_output, "");
    EXPECT_EQ(fake.console.screen, "");
    EXPECT_EQ(fake.files.opens + fake.files.creates, 0);
  }
  EXPECT_TRUE(refusal_text(kTwoNameConverter, Refusal::kNone, "x").empty());
}

TEST(Usage, EveryLineOfTheHelpFitsAnEightyColumnTerminal) {
  // The first summary is longer than a line, so that it is wrapped.
  for (const ConverterIdentity* identity : {&kTwoNameConverter, &kThreeArgumentConverter}) {
    SCOPED_TRACE(identity->program);
    expect_help_fits_eighty_columns(*identity);
  }
  // The first line has 75 characters; " ktora" would make it 81, so the break must fall before
  // that word.
  EXPECT_NE(usage_text(kTwoNameConverter)
                .view()
                .find("\nZamienia plik tekstowy na plik testowy"
                      " z jedna linia na kazda linie tekstu,\nktora "),
            std::string::npos);
}

TEST(Usage, OnlyAConverterWithAThirdArgumentNamesIt) {
  EXPECT_NE(usage_text(kThreeArgumentConverter).view().find("[plik_TS3 [opoznienie]]]\n"),
            std::string::npos);
  EXPECT_NE(usage_text(kThreeArgumentConverter).view().find("\nOpoznienie po kazdym znaku"),
            std::string::npos);
  EXPECT_EQ(usage_text(kTwoNameConverter).view().find("opoznienie"), std::string::npos);
  EXPECT_NE(usage_text(kTwoNameConverter).view().find("[plik_TST]]\n"), std::string::npos);
  // The 15 characters are the program name, a blank, "(txt2)" and a blank; what follows is not
  // compared.
  EXPECT_EQ(version_text(kTwoNameConverter).view().substr(0, 15), "txt2tst (txt2) ");
}

TEST(Usage, TheWindowsHelpNamesEachOptionAsSpelledWithASlashToo) {
  std::string posix(usage_text(kTwoNameConverter).view());
  std::string windows(usage_text(kTwoNameConverter, true).view());
  const std::size_t options = posix.find("Opcje");
  // Without this stop, substr would throw for npos below.
  ASSERT_NE(options, std::string::npos);
  EXPECT_EQ(windows.substr(0, options), posix.substr(0, options));
  EXPECT_EQ(windows.substr(options),
            "Opcje (przed nazwami lub po nich):\n"
            "  /codepage:N, --codepage=N\n"
            "                tekst w UTF-8 zapisuje w stronie kodowej DOS N: 852 (Latin II,\n"
            "                polskie litery), 667 lub mazovia (Mazovia), 437, 866 i inne\n"
            "  /exact, --exact\n"
            "                plik pokazuje kazda linie tekstu dokladnie, na ile cel pozwala\n"
            "  /compact, --compact\n"
            "                txt2com: program COM z tekstem jako danymi, na dluzsze teksty\n"
            "  /?, /help, -h, --help\n"
            "                pokazuje ten opis\n"
            "  /version, --version\n"
            "                pokazuje wersje programu\n"
            "  --            konczy opcje: dalej sa tylko nazwy (takze zaczete od -)\n");
  // The help a Windows command line asks for, however it asks.
  for (std::vector<const char*> words :
       {std::vector<const char*>{"/?"}, {"--help"}, {"--", "a", "/?"}, {"--version", "/?"}}) {
    // "/?" asks for help even behind "--" and wins over "--version".
    words.insert(words.begin(), "txt2tst");
    Arguments arguments = arguments_from(static_cast<int>(words.size()), words.data(), true);
    EXPECT_EQ(information_asked(kTwoNameConverter, arguments).view(), windows);
  }
}

TEST(Usage, EveryKnownOptionIsInTheHelpAndTheParserTakesIt) {
  std::string help(usage_text(kTwoNameConverter).view());
  for (const OptionSpec& option : option_table()) {
    EXPECT_NE(help.find(" " + std::string(option.name)), std::string::npos) << option.name;
    if (option.action == OptionAction::kEndOfOptions) continue;
    std::string word(option.name);
    if (!option.value.empty()) word += "=852";
    const char* words[] = {"txt2tst", word.c_str()};
    Arguments parsed = arguments_from(2, words);
    EXPECT_NE(parsed.request, Request::kRefused) << word;
  }
}

}  // namespace
}  // namespace txt2
