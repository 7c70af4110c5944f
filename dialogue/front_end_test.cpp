#include "dialogue/front_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/line_editor.h"
#include "dialogue/screen.h"
#include "dialogue/testing/test_identities.h"
#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

const std::string kHeading = "<clear>Konwerter plikow tekstowych na pliki TST v 1.0\r\n\r\n";

struct FrontEnd {
  FakePlatform fake;
  // Declared after fake because members are initialised in order and the keyboard is built from
  // the platform.
  TextInput keyboard = console_input(fake.platform);
  ConversionFiles files;
  FrontEnd() { fake.files.files["in.txt"] = "text\r\n"; }
  // The names are views of the words, kept here as a command line is.
  std::vector<std::string> words;
  int run(std::vector<std::string> given, const ConverterIdentity& id = kTwoNameConverter) {
    // The strings must be in place before they are added, as arguments takes views of them. The
    // names in files go on pointing here after the call, while arguments itself ends with it.
    words = std::move(given);
    Arguments arguments;
    for (const std::string& word : words) arguments.words.add(word);
    return run_front_end(fake.platform, id, arguments, keyboard, files);
  }
};

TEST(FrontEnd, BothNamesAsArgumentsNeedNoPrompt) {
  FrontEnd f;
  // The third word is neither used nor refused here; surplus words are the business of
  // refuse_extra_words.
  ASSERT_EQ(f.run({"in.txt", "out.bat", "extra"}), 0);
  EXPECT_EQ(f.fake.console.screen, kHeading);
  EXPECT_EQ(f.files.input_name, "in.txt");
  EXPECT_EQ(f.files.output_name, "out.bat");
  EXPECT_TRUE(f.files.input.is_open);
  EXPECT_TRUE(f.files.output.is_open);
  EXPECT_EQ(f.fake.files.files.count(".out.bat.new"), 1u);  // waiting for its name
}

// The console learns where the text comes from, before the output name is
// asked for: the keyboard itself may be the text.
TEST(FrontEnd, TheConsoleIsToldWhereTheTextComesFrom) {
  for (const char* name : {"in.txt", "-"}) {
    FrontEnd f;
    f.fake.console.type("out.bat\n");
    ASSERT_EQ(f.run({name}), 0) << name;
    EXPECT_EQ(f.fake.console.text_handle, f.files.input.handle) << name;
  }
  FrontEnd missing;
  missing.run({"none.txt", "out.bat"});
  // -1 is the fake's value before it is told anything: the failed open returns ahead of that step.
  EXPECT_EQ(missing.fake.console.text_handle, -1);
}

TEST(FrontEnd, MissingNamesAreAskedForAtTheirPrompts) {
  FrontEnd f;
  f.fake.console.type("in.txt\nout.bat\n");
  ASSERT_EQ(f.run({}), 0);
  EXPECT_EQ(f.fake.console.screen, kHeading + "Podaj nazwe pliku tekstowego >>in.txt\r\n"
                                              "Podaj nazwe pliku TST >>out.bat\r\n");
}

TEST(FrontEnd, OnlyTheOutputIsAskedForAfterTheInputOpened) {
  FrontEnd f;
  f.fake.console.type("o.ts3\n");
  // In this run the identity changes the heading and the prompt only; the third argument is not
  // asked for.
  ASSERT_EQ(f.run({"in.txt"}, kThreeArgumentConverter), 0);
  EXPECT_EQ(f.fake.console.screen, "<clear>Konwerter plikow TXT na TS3 z trzecim argumentem\r\n\r\n"
                                   "Podaj nazwe pliku TS3 >>o.ts3\r\n");
}

TEST(FrontEnd, EmptyAnswersSelectStandardInputAndOutput) {
  FrontEnd f;
  f.fake.console.type("\n\n");
  ASSERT_EQ(f.run({}), 0);
  EXPECT_EQ(f.files.input.handle, FakeFileSystem::kInput);
  EXPECT_EQ(f.files.output.handle, FakeFileSystem::kOutput);
  EXPECT_EQ(f.fake.files.opens + f.fake.files.creates, 0);
}

TEST(FrontEnd, EmptyArgumentsAndDashAreTheStandardHandlesWithoutAPrompt) {
  struct Case {
    std::vector<std::string> words;
    // Empty when the words answer everything. The last row types its dashes, so its screen also
    // holds the prompts and is not compared with the bare heading.
    std::string keys;
  } cases[] = {{{"", ""}, ""}, {{"-", "-"}, ""}, {{"", "-"}, ""}, {{}, "-\n-\n"}};
  for (const Case& c : cases) {
    FrontEnd f;
    f.fake.console.type(c.keys);
    ASSERT_EQ(f.run(c.words), 0);
    EXPECT_EQ(f.files.input.handle, FakeFileSystem::kInput);
    EXPECT_EQ(f.files.output.handle, FakeFileSystem::kOutput);
    EXPECT_EQ(f.fake.files.opens + f.fake.files.creates, 0);
    if (c.keys.empty()) {
      EXPECT_EQ(f.fake.console.screen, kHeading);
    }
  }
}

TEST(FrontEnd, AFileCalledDashIsNamedByItsPath) {
  FrontEnd f;
  f.fake.files.files["./-"] = "x";
  ASSERT_EQ(f.run({"./-", "./-out"}), 0);
  EXPECT_NE(f.files.input.handle, FakeFileSystem::kInput);
  // The file in progress lies in the directory of its target: the dot goes before the last part of
  // the path, so ./-out gives ./.-out.new.
  EXPECT_EQ(f.fake.files.files.count("./.-out.new"), 1u);
}

TEST(FrontEnd, AnEmptyArgumentIsGivenAndTheNextOneIsTheOutput) {
  FrontEnd f;
  ASSERT_EQ(f.run({"", "out.bat"}), 0);
  EXPECT_EQ(f.fake.console.screen, kHeading);
  EXPECT_EQ(f.files.input.handle, FakeFileSystem::kInput);
  EXPECT_EQ(f.fake.files.files.count(".out.bat.new"), 1u);  // waiting for its name
}

TEST(FrontEnd, AnswersKeepTheirBlanks) {
  FrontEnd f;
  f.fake.files.files["my notes.txt"] = "";
  // The first name has an inner blank, the second one at each end; a line end finishes an answer,
  // a blank does not.
  f.fake.console.type("my notes.txt\n out \n");
  ASSERT_EQ(f.run({}), 0);
  EXPECT_EQ(f.files.output_name, " out ");
}

TEST(FrontEnd, AMissingInputShowsItsFailureScreenAndNeverAsksForTheOutput) {
  FrontEnd f;
  EXPECT_EQ(f.run({"nope.txt"}), kFileNotFound);
  EXPECT_EQ(f.fake.console.screen, kHeading + "<clear><color 5>Brak pliku :nope.txt\r\n"
                                              "Nie ma takiego pliku: sprawdz nazwe\r\n<wait>");
  EXPECT_EQ(f.fake.speaker.events, (std::vector<std::string>{"tone 100 400000"}));
  EXPECT_EQ(f.fake.files.creates, 0);
}

TEST(FrontEnd, AnOutputThatCannotBeCreatedShowsTheOtherScreen) {
  FrontEnd f;
  f.fake.files.create_errors["dir/"] = kAccessDenied;
  EXPECT_EQ(f.run({"in.txt", "dir/"}), kAccessDenied);
  EXPECT_EQ(f.fake.console.screen,
            kHeading +
                "<clear><color 5>Blad dysku lub plik dir/ jest otwarty przez inny program\r\n"
                "Brak uprawnien do zapisu pliku\r\n<wait>");
  EXPECT_EQ(f.fake.speaker.events, (std::vector<std::string>{"tone 100 100000"}));
}

TEST(FrontEnd, TheFailureScreenExitCodeIsTheErrorNumber) {
  for (ErrorNumber error : {kPathNotFound, kAccessDenied, kTooManyOpenFiles, kDriveNotReady}) {
    FrontEnd f;
    // The error is planted in the open of the input, and the run must end with that same number,
    // not with one code for all failures.
    f.fake.files.open_errors["in.txt"] = error;
    EXPECT_EQ(f.run({"in.txt", "o"}), error);
  }
}

TEST(FrontEnd, AnOutputNamingTheInputFileIsRefusedAndTheInputKept) {
  FrontEnd f;
  // The alias gives one file two names, so comparing names would miss that they are the same; the
  // open handles tell.
  f.fake.files.aliases["./in.txt"] = "in.txt";
  EXPECT_EQ(f.run({"in.txt", "./in.txt"}), kAccessDenied);
  // Opened, asked about, released: never cut, and the new file made to
  // replace it gone.
  EXPECT_EQ(f.fake.files.creates, 1);
  EXPECT_TRUE(f.fake.files.open_handles.size() == 1u);  // the text alone
  EXPECT_TRUE(f.fake.files.truncated.empty());
  EXPECT_EQ(f.fake.files.removed, std::vector<std::string>{".in.txt.new"});
  EXPECT_EQ(f.fake.files.files.size(), 1u);
  EXPECT_EQ(f.fake.files.files["in.txt"], "text\r\n");
  EXPECT_NE(f.fake.console.screen.find("Blad dysku lub plik ./in.txt jest"), std::string::npos);
}

// Under the fixed line of each failure screen, its cause in words: the
// error number, what the name leads to, and whether the output is the text
// tell them apart.
TEST(FrontEnd, EachFailureScreenSaysItsCauseUnderItsMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    ErrorNumber open_error;    // of the second word as the text
    ErrorNumber create_error;  // of "out" as the output
    NameKind kind;             // what the failing name leads to
    const char* cause;
  } cases[] = {
      {"a missing folder",
       {"in.txt", "out"},
       0,
       kPathNotFound,
       NameKind::kNoFolder,
       "Nie ma takiego folderu: sprawdz sciezke"},
      {"a folder as the text",
       {"docs", "out"},
       kAccessDenied,
       0,
       NameKind::kFolder,
       "To jest folder, a nie plik: podaj nazwe pliku"},
      {"a folder as the output",
       {"in.txt", "out"},
       0,
       kAccessDenied,
       NameKind::kFolder,
       "To jest folder, a nie plik: podaj nazwe pliku"},
      {"the text unreadable",
       {"docs", "out"},
       kAccessDenied,
       0,
       NameKind::kFile,
       "Brak uprawnien do czytania pliku"},
      {"a folder that takes no file",
       {"in.txt", "out"},
       0,
       kAccessDenied,
       NameKind::kNothing,
       "Brak uprawnien do utworzenia pliku w tym folderze"},
      {"an output that may not be written",
       {"in.txt", "out"},
       0,
       kAccessDenied,
       NameKind::kFile,
       "Brak uprawnien do zapisu pliku"},
      {"a full disk", {"in.txt", "out"}, 0, kDiskWriteError, NameKind::kNothing, "Dysk jest pelny"},
      {"held by another program",
       {"in.txt", "out"},
       0,
       kSharingViolation,
       NameKind::kFile,
       "Plik jest otwarty przez inny program: zamknij go i sprobuj jeszcze raz"},
      {"a name too long",
       {"docs", "out"},
       kPathNotFound,
       0,
       NameKind::kTooLong,
       "Nazwa jest za dluga"},
      {"a missing text",
       {"docs", "out"},
       kFileNotFound,
       0,
       NameKind::kNothing,
       "Nie ma takiego pliku: sprawdz nazwe"},
      {"a drive not ready",
       {"docs", "out"},
       kDriveNotReady,
       0,
       NameKind::kUnknown,
       "Naped nie jest gotowy"},
  };
  for (const Case& c : cases) {
    FrontEnd f;
    const std::string& failing = c.open_error != 0 ? c.words[0] : c.words[1];
    if (c.open_error != 0) f.fake.files.open_errors[failing] = c.open_error;
    if (c.create_error != 0) f.fake.files.create_errors[failing] = c.create_error;
    f.fake.files.kinds[failing] = c.kind;
    EXPECT_NE(f.run(c.words), 0) << c.name;
    const std::string message =
        c.open_error != 0 ? "Brak pliku :" + failing
                          : "Blad dysku lub plik " + failing + " jest otwarty przez inny program";
    EXPECT_TRUE(f.fake.console.screen.ends_with(message + "\r\n" + c.cause + "\r\n<wait>"))
        << c.name << ": " << f.fake.console.screen;
  }
  // The text as the output, and a name longer than the system takes.
  FrontEnd same;
  same.fake.files.aliases["./in.txt"] = "in.txt";
  same.run({"in.txt", "./in.txt"});
  EXPECT_TRUE(same.fake.console.screen.ends_with(
      "\r\nTo ten sam plik co tekst: zapis zniszczylby tekst; podaj inna nazwe\r\n<wait>"));
  FrontEnd overlong;
  overlong.run({std::string(300, 'n')});
  EXPECT_TRUE(overlong.fake.console.screen.ends_with("\r\nNazwa jest za dluga\r\n<wait>"));
}

// Whichever way the output is the text, what was opened is asked about,
// and the text is never cut.
TEST(FrontEnd, AnOutputThatIsTheTextByAnyWayIsRefusedWithNothingCut) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    const char* standard_input_file;   // a redirection of the standard input
    const char* standard_output_file;  // of the standard output
    // When not 0, the comparison itself fails with it, and the run must end with that error rather
    // than go on unsure.
    ErrorNumber compare_error;         // the system cannot tell
    ErrorNumber expected;
  } cases[] = {
      {"the standard output redirected to the text",
       {"in.txt", "-"},
       "",
       "in.txt",
       0,
       kAccessDenied},
      {"the empty name, the same", {"in.txt", ""}, "", "in.txt", 0, kAccessDenied},
      {"the standard input is the text named", {"-", "in.txt"}, "in.txt", "", 0, kAccessDenied},
      {"both standard handles the text", {"-", "-"}, "in.txt", "in.txt", 0, kAccessDenied},
      {"a question the system cannot answer",
       {"in.txt", "new.bat"},
       "",
       "",
       kGeneralFailure,
       kGeneralFailure},
      {"the same, of an existing file",
       {"in.txt", "old.bat"},
       "",
       "",
       kDriveNotReady,
       kDriveNotReady},
  };
  for (const Case& c : cases) {
    FrontEnd f;
    f.fake.files.files["old.bat"] = "old";
    f.fake.files.standard_input_file = c.standard_input_file;
    f.fake.files.standard_output_file = c.standard_output_file;
    f.fake.files.compare_error = c.compare_error;
    EXPECT_EQ(f.run(c.words), c.expected) << c.name;
    EXPECT_NE(f.fake.console.screen.find("Blad dysku lub plik "), std::string::npos) << c.name;
    EXPECT_EQ(f.fake.files.files["in.txt"], "text\r\n") << c.name;
    EXPECT_EQ(f.fake.files.files["old.bat"], "old") << c.name;
    EXPECT_EQ(f.fake.files.files.count("new.bat"), 0u) << c.name;  // made, then removed
    EXPECT_TRUE(f.fake.files.truncated.empty()) << c.name;
    EXPECT_TRUE(f.fake.files.write_sizes.empty()) << c.name;
  }
}

TEST(FrontEnd, DashAsTheOutputOfAFileInputIsTheStandardOutput) {
  FrontEnd f;
  f.fake.files.aliases["-"] = "in.txt";  // would be the input if it were a name
  ASSERT_EQ(f.run({"in.txt", "-"}), 0);
  EXPECT_EQ(f.files.output.handle, FakeFileSystem::kOutput);
  EXPECT_EQ(f.fake.files.files["in.txt"], "text\r\n");
}

TEST(FrontEnd, AnOverlongNameFailsWith3AndIsShownInTheMessage) {
  FrontEnd f;
  std::string name(300, 'n');
  EXPECT_EQ(f.run({name}), kPathNotFound);
  EXPECT_EQ(f.fake.files.opens, 0);
  // Prefix and name are shown as separate pieces and not joined into one bounded string, so all
  // 300 characters appear.
  EXPECT_NE(f.fake.console.screen.find("Brak pliku :" + name + "\r\n"), std::string::npos);
}

TEST(FrontEnd, TheOutputMessageIsCutAt255Characters) {
  FrontEnd f;
  std::string name(250, 'o');
  f.fake.files.create_errors[name] = kAccessDenied;
  f.run({"in.txt", name});
  // The words before the name take 20 characters, so 235 of the 250 letters remain and the rest of
  // the sentence is lost.
  std::string expected = ("Blad dysku lub plik " + name).substr(0, 255);
  EXPECT_NE(f.fake.console.screen.find("<color 5>" + expected + "\r\n"), std::string::npos);
}

TEST(FrontEnd, ControlBytesOfANameAreShownAsQuestionMarks) {
  const std::string title = "\x1b]0;title\x07";
  {
    FrontEnd f;
    // The literal is split before the b because a hex escape would take it as a further digit.
    // ESC, BEL, DEL and 0x01 become one question mark apiece while the printable rest of a
    // sequence stays, so ESC and [2J show as ?[2J.
    EXPECT_EQ(f.run({"a" + title +
                     "\x1b[2J\x7f\x01"
                     "b"}),
              kFileNotFound);
    EXPECT_NE(f.fake.console.screen.find("Brak pliku :a?]0;title??[2J??b\r\n"), std::string::npos);
  }
  {
    FrontEnd f;
    f.fake.files.create_errors["o" + title] = kAccessDenied;
    EXPECT_EQ(f.run({"in.txt", "o" + title}), kAccessDenied);
    EXPECT_NE(f.fake.console.screen.find("Blad dysku lub plik o?]0;title? jest"),
              std::string::npos);
  }
  {
    // The files themselves go by their real names.
    FrontEnd f;
    f.fake.files.files["in\tput\x1b"] = "";
    ASSERT_EQ(f.run({"in\tput\x1b", "out\x1b[2J"}), 0);
    EXPECT_EQ(f.fake.files.files.count(".out\x1b[2J.new"), 1u);
  }
}

TEST(FrontEnd, CtrlBreakAtTheFailureScreenEndsTheRunWith255) {
  FrontEnd f;
  f.fake.console.break_flag = true;
  // The run ends in the child process of EXPECT_EXIT, whose fakes the test cannot read afterwards.
  // last_words hands their screen over at the end, and it arrives in the standard error that the
  // matcher compares as a whole.
  f.fake.process.last_words = [&] { return f.fake.console.screen; };
  EXPECT_EXIT(f.run({"nope"}), testing::ExitedWithCode(255),
              testing::Eq(std::string("by break: <flush>^C\r\n")));
}

}  // namespace
}  // namespace txt2

namespace txt2 {
namespace {

TEST(Screen, EveryControlCharacterOfANameIsShownAsAQuestionMark) {
  // The flag decides how the bytes 0x80 to 0x9F are read. In UTF-8, C2 9D is one control character
  // and becomes one question mark; in an 8-bit set C2 stays and 9D alone is replaced. Likewise C4
  // 99 is a letter that stays whole in UTF-8, but loses its second byte to a question mark
  // otherwise. In UTF-8 a C2 cut off at the end is shown as it is.
  struct Case {
    std::string_view name;
    bool utf8;
    std::string_view shown;
  } cases[] = {
      {"a\x1b[2Jb\x07\x7f", true, "a?[2Jb??"},
      {"a\x1b[2Jb\x07\x7f", false, "a?[2Jb??"},
      // OSC and ST of C1 in UTF-8, which would set the window title.
      {"a\xc2\x9d"
       "0;PWNED\xc2\x9c"
       "b",
       true, "a?0;PWNED?b"},
      {"a\xc2\x9d"
       "0;PWNED\xc2\x9c"
       "b",
       false, "a\xc2?0;PWNED\xc2?b"},
      // CSI as a byte: one that begins no UTF-8 character, or of an 8-bit set.
      {"\x9b"
       "2J",
       true, "?2J"},
      {"\x9b"
       "2J",
       false, "?2J"},
      // Letters stay: in UTF-8 their bytes 0x80 to 0x9F are no controls.
      {"za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \xc4\x99 \xc2\xa0", true,
       "za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \xc4\x99 \xc2\xa0"},
      {"\xc4\x99", false, "\xc4?"},
      {"\xa5\xe4", false, "\xa5\xe4"},  // 852's letters in an 8-bit set
      {"cut\xc2", true, "cut\xc2"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    // The form that takes a flag is used, so each row picks the encoding itself instead of leaving
    // it to a platform.
    EXPECT_EQ(shown_name(c.name, c.utf8).view(), c.shown) << c.name << " " << c.utf8;
  }
}

}  // namespace
}  // namespace txt2
