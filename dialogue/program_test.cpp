/*
 * Calls run_program on a FakePlatform and checks what a run leaves behind: the exit code, the two
 * standard streams, the screen and the files. A lambda takes the place of the conversion, so a
 * test chooses the error number or the break that ends the run without converting a text. The last
 * test runs in child processes, because a break ends the process instead of returning to the
 * caller; the others return and read the fake afterwards.
 */
#include "dialogue/program.h"

#include <gtest/gtest.h>

#include "dialogue/testing/test_identities.h"
#include "dialogue/usage.h"
#include "platform/testing/fake_platform.h"
#include "text/dos_code_pages.h"

namespace txt2 {
namespace {

TEST(Program, HelpOrVersionThatCannotBeWrittenEndsByTheRuntimeErrorRule) {
  for (const char* option : {"--help", "--version"}) {
    FakePlatform fake;
    // The fault stays set, so the report's own attempt at the standard output fails as the first
    // write did, and its text falls back to the standard error.
    fake.process.standard_output_error = kDiskWriteError;
    const char* words[] = {"txt2tst", option};
    int code = run_program(fake.platform, kTwoNameConverter, arguments_from(2, words),
                           [](ConversionFiles&, TextInput&) { return ErrorNumber{0}; });
    EXPECT_EQ(code, 101) << option;
    EXPECT_EQ(fake.process.standard_error,
              "Runtime error 101 at 0000:0000.\r\n"
              "Dysk jest pelny (albo plik przekroczyl limit rozmiaru, ulimit -f)\r\n")
        << option;
    // The help and the version are answered before the front end starts, so even their failure
    // leaves the screen untouched.
    EXPECT_EQ(fake.console.screen, "") << option;
  }
}

TEST(Program, TheRuntimeErrorLineNeverLandsInTheConvertedOutput) {
  // Without --codepage the line of the text is not known.
  static constexpr const char* kError13 =
      "Runtime error 013 at 0000:0000.\r\n"
      "Tekst nie jest w UTF-8: tekst w stronie kodowej DOS konwertuj bez --codepage\r\n";
  // The first two names both mean the standard output, where a report would mix with the converted
  // text, so it goes to the standard error. With out.bat the standard output is free and takes it.
  struct Case {
    const char* output;
    const char* standard_output;
    const char* standard_error;
  } cases[] = {
      {"-", "", kError13},
      {"", "", kError13},
      {"out.bat", kError13, ""},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    // The text itself is valid; error 13 comes from the lambda alone.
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
  // The converter has no third argument, so at most two names are accepted and c.txt is the first
  // word too many.
  const char* words[] = {"txt2tst", "a.txt", "b.txt", "c.txt"};
  int code = run_program(fake.platform, kTwoNameConverter, arguments_from(4, words),
                         [](ConversionFiles&, TextInput&) { return ErrorNumber{0}; });
  EXPECT_EQ(code, 1);
  // Only the beginning is compared, since the usage line and the hint at --help follow it.
  EXPECT_TRUE(fake.process.standard_error.starts_with("txt2tst: zbedny argument c.txt\n"));
  EXPECT_EQ(fake.files.opens + fake.files.creates, 0);
  EXPECT_EQ(fake.files.files["b.txt"], "b");
  EXPECT_EQ(fake.console.screen, "");
}

TEST(Program, EveryListedCodePageConvertsAndAnyOtherIsRefusedBeforeAnythingHappens) {
  // The tables are the programs' own: no listed page can fail to load.
  for (unsigned number : dos_code_pages()) {
    FakePlatform fake;
    fake.files.files["in.txt"] = "text";
    // Kept in a named string because words holds only its c_str pointer, which must stay valid
    // until the run is over.
    const std::string option = "--codepage=" + std::to_string(number);
    const char* words[] = {"txt2tst", option.c_str(), "in.txt", "out.bat"};
    int code = run_program(fake.platform, kTwoNameConverter, arguments_from(4, words),
                           [](ConversionFiles&, TextInput&) { return ErrorNumber{0}; });
    EXPECT_EQ(code, 0) << number;
    EXPECT_EQ(fake.process.standard_output, "") << number;
    EXPECT_EQ(fake.process.standard_error, "") << number;
    // One open is the text itself, which leaves no room for a code page read from a file.
    EXPECT_EQ(fake.files.opens, 1) << number;
  }
  FakePlatform fake;
  fake.files.files["in.txt"] = "text";
  const char* words[] = {"txt2tst", "--codepage=999", "in.txt", "out.bat"};
  int code = run_program(fake.platform, kTwoNameConverter, arguments_from(4, words),
                         [](ConversionFiles&, TextInput&) { return ErrorNumber{0}; });
  EXPECT_EQ(code, kRefusedExitCode);
  EXPECT_EQ(fake.process.standard_output, "");
  EXPECT_EQ(fake.console.screen, "");
  // An unknown page is refused before the front end runs, so neither name has been opened or
  // created.
  EXPECT_EQ(fake.files.opens + fake.files.creates, 0);
  EXPECT_NE(fake.process.standard_error.find("nieznana"), std::string::npos);
}

// Each way a run ends, with an existing and with a new output: only a
// complete run puts its output in place, an existing output is otherwise
// kept whole, and a new one keeps the blocks written before a run-time
// error or a break.
TEST(Program, OnlyACompleteRunReplacesItsOutput) {
  // Three of these, kComplete, kRenameFails and kNameLeadsToTheText, let the conversion write and
  // close its output; the rest leave it early.
  enum class End {
    kComplete,
    kInvalidData,
    kBreak,
    kBreakAfterABlock,
    kFailedRead,
    kFailedAfterABlock,
    kRenameFails,
    kNameLeadsToTheText,
  };
  struct Case {
    const char* name;
    End end;
    int exit_code;
    const char* existing;  // what an existing output holds then
    const char* created;   // what a new output's name holds then
  } cases[] = {
      {"a complete run", End::kComplete, 0, "new", "new"},
      {"a text that is not UTF-8", End::kInvalidData, kInvalidData, "kept", "removed"},
      {"Ctrl-C while the text is read", End::kBreak, kBreakExitCode, "kept", "removed"},
      {"Ctrl-C after a block", End::kBreakAfterABlock, kBreakExitCode, "kept", "as far as it got"},
      {"a failed read", End::kFailedRead, kGeneralFailure, "kept", "removed"},
      {"a failure after a block", End::kFailedAfterABlock, kGeneralFailure, "kept",
       "as far as it got"},
      {"a rename that fails", End::kRenameFails, kAccessDenied, "kept", "removed"},
      {"the name led to the text", End::kNameLeadsToTheText, kAccessDenied, "kept", "removed"},
  };
  for (const Case& c : cases) {
    // Eight ends, each with and without an old out.bat, make sixteen child processes.
    for (bool existing : {true, false}) {
      FakePlatform fake;
      fake.files.files["in.txt"] = "text";
      if (existing) fake.files.files["out.bat"] = "old";
      const char* words[] = {"txt2tst", "in.txt", "out.bat"};
      // What happens to the fake inside the child is lost to the parent, so the child has to
      // describe its files in words as it exits, and the parent matches those words.
      fake.process.last_words = [&]() -> std::string {
        // Besides in.txt only out.bat may exist: with out.bat present a third file is a leftover,
        // without it a second one is.
        if (fake.files.files.size() > (fake.files.files.count("out.bat") ? 2u : 1u)) {
          return "a file left beside";
        }
        if (fake.files.files["in.txt"] != "text") return "the text changed";
        auto output = fake.files.files.find("out.bat");
        if (output == fake.files.files.end()) return "removed";
        if (output->second == "old") return "kept";
        // 128 characters are the whole block handed over when the run broke off; the "end" after
        // them shows that the closing write arrived too.
        if (output->second == std::string(128, 'x')) return "as far as it got";
        if (output->second == std::string(128, 'x') + "end") return "new";
        return "changed to " + output->second;
      };
      auto run = [&] {
        return run_program(
            fake.platform, kTwoNameConverter, arguments_from(3, words),
            [&](ConversionFiles& files, TextInput&) -> ErrorNumber {
              switch (c.end) {
                case End::kInvalidData:
                  return kInvalidData;
                case End::kBreak:
                  // The conversion still reports success: run_program looks for a pending break
                  // before it looks at the error, so the output is not put in place.
                  fake.console.break_flag = true;
                  return kOk;
                case End::kFailedRead:
                  return kGeneralFailure;
                case End::kBreakAfterABlock:
                  EXPECT_EQ(files.output.write_text(std::string(128, 'x')), kOk);
                  fake.console.break_flag = true;
                  return kOk;
                case End::kFailedAfterABlock:
                  // The block is not closed here; the error path hands it over before the report,
                  // so a new output keeps it while an existing one stays "old".
                  EXPECT_EQ(files.output.write_text(std::string(128, 'x')), kOk);
                  return kGeneralFailure;
                case End::kRenameFails:
                  // Writing and closing still succeed; the fault shows when run_program puts the
                  // finished output in place.
                  fake.files.rename_error = kAccessDenied;
                  break;
                case End::kNameLeadsToTheText:
                  // Set only once the conversion runs, when the front end is already done with the
                  // names. The run must then fail rather than write over in.txt.
                  fake.files.aliases["out.bat"] = "in.txt";
                  break;
                case End::kComplete:
                  break;
              }
              if (ErrorNumber e = files.output.write_text(std::string(128, 'x') + "end");
                  e != kOk) {
                return e;
              }
              // The three characters past the full block are still waiting, and a failure to write
              // them has to become the result of the conversion.
              return files.output.close();
            });
      };
      // A run that returns ends the child with its exit code too.
      std::string what = std::string(c.name) + (existing ? ", existing" : ", new");
      // A break ends the child from within run_program, so the outer exit is not reached, and the
      // prefix tells the two ways out apart.
      std::string end = c.exit_code == kBreakExitCode ? "by break: " : "";
      EXPECT_EXIT(fake.process.exit(run()), testing::ExitedWithCode(c.exit_code),
                  testing::Eq(end + (existing ? c.existing : c.created)))
          << what;
    }
  }
}

}  // namespace
}  // namespace txt2
