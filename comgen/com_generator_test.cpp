/*
 * Runs the generator on files, a console and a speaker held in memory, and checks the image bytes,
 * the exit code, the screen, the tones and what is left of the output. Input, keys and failures
 * are put into a FakePlatform first, then one call does the whole run, and the same fake is read
 * afterwards. Records images are compared byte by byte; compact images are also executed by
 * run_com_image and held against what the records image of the same text types. Tests that end by
 * a break run in a child process, so their findings come back as the text printed at its exit.
 */
#include "comgen/com_generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comgen/com_image.h"
#include "comgen/testing/dos_machine.h"
#include "comgen/txt2com.h"
#include "dialogue/arguments.h"
#include "dialogue/front_end.h"
#include "dialogue/line_editor.h"
#include "dialogue/testing/help_check.h"
#include "platform/testing/fake_platform.h"
#include "text/text_input.h"

namespace txt2 {
namespace {

// Two capital digits for each byte with a blank between bytes, so that images can be compared with
// listings and a failure stays readable. The loop takes unsigned char because a byte such as B4h
// may be negative as a plain char, and the shift would then index outside kDigits.
std::string hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// One whole run, done in the constructor: the text is stored as in.txt, the run happens, and the
// members hold its result. The image is looked for under out.com, so a test must give that name as
// its second word. `made` separates an empty out.com from none at all, which `image` alone cannot.
struct Txt2Com {
  FakePlatform fake;
  int code = -1;
  std::string image;
  bool made = false;  // out.com is there at the end
  Txt2Com(const std::string& input, std::vector<std::string> words, std::string keys = "") {
    fake.files.files["in.txt"] = input;
    // The keys have to be waiting before the run starts, since the pause prompt reads them during
    // it.
    fake.console.type(keys);
    Arguments arguments;
    for (const std::string& word : words) {
      // The option is taken out of the words wherever it stands, so the other words keep their
      // positions: the pause is still argument 3 with --compact first or last.
      if (word == "--compact") {
        arguments.compact = true;
      } else {
        arguments.words.add(word);
      }
    }
    code = run_txt2com(fake.platform, arguments);
    // Looked up with find, because indexing the map would create the entry and make a removed file
    // look like an empty one.
    if (auto out = fake.files.files.find("out.com"); out != fake.files.files.end()) {
      image = out->second;
      made = true;
    }
  }
};

// "Hi" CR LF is four characters. With pause 2 each takes 6 bytes to type and 7 to wait, and the
// end record takes 4: 4 * 13 + 4 = 56 bytes. With pause 0 the delay code is empty: 4 * 6 + 4 = 28.
TEST(ComGenerator, WorkedExampleWithPauseTwoAndWithout) {
  const std::string input = "Hi\r\n";
  Txt2Com paused(input, {"in.txt", "out.com", "2"});
  EXPECT_EQ(paused.code, 0);
  EXPECT_EQ(hex(paused.image), "B4 02 B2 48 CD 21 B4 86 B9 02 00 CD 15 "
                               "B4 02 B2 69 CD 21 B4 86 B9 02 00 CD 15 "
                               "B4 02 B2 0D CD 21 B4 86 B9 02 00 CD 15 "
                               "B4 02 B2 0A CD 21 B4 86 B9 02 00 CD 15 "
                               "B4 4C CD 21");
  Txt2Com plain(input, {"in.txt", "out.com", "0"});
  EXPECT_EQ(hex(plain.image),
            "B4 02 B2 48 CD 21 B4 02 B2 69 CD 21 B4 02 B2 0D CD 21 B4 02 B2 0A CD 21 "
            "B4 4C CD 21");
  // Nothing is shown after the heading: no report.
  EXPECT_EQ(plain.fake.console.screen, "<clear>Konwerter plikow TXT na COM z opoznieniem\r\n\r\n");
}

TEST(ComGenerator, EveryByteReadGetsARecordAndSubEndsTheText) {
  // The first byte is read on its own and gets a record even if it is a SUB, while a later SUB
  // ends the text: SUB B gives two records, A SUB B gives one. Literals are split after \x1a
  // because a hex escape takes in all hex digits that follow, and B is one.
  struct Case {
    const char* name;
    std::string input;
    std::string records;  // the character bytes of the records, in order
  } cases[] = {
      {"empty input", "", "\x1a"},
      {"trailing SUB", "Hi\r\n\x1a", "Hi\r\n"},
      {"SUB in the middle",
       "A\x1a"
       "B",
       "A"},
      {"SUB first",
       "\x1a"
       "B",
       "\x1a"
       "B"},
      {"control and high bytes", std::string("\0\t\r\n\x7f\x80\xff", 7),
       std::string("\0\t\r\n\x7f\x80\xff", 7)},
      {"a lone LF gets a CR before it", "a\nb\n", "a\r\nb\r\n"},
      {"LF first", "\nb", "\r\nb"},
      {"LF LF", "a\n\n", "a\r\n\r\n"},
      {"CR LF and LF CR stay", "a\r\nb\n\rc", "a\r\nb\r\n\rc"},
      {"CR SUB LF", "a\r\x1a\n", "a\r"},
  };
  for (const Case& c : cases) {
    Txt2Com run(c.input, {"in.txt", "out.com", "0"});
    std::string expected;
    // The expected image is put together here from the record's bytes, 6 for each character, and
    // not by the generator's own functions, so a mistake there cannot hide itself.
    for (char ch : c.records) expected += std::string("\xB4\x02\xB2") + ch + "\xCD\x21";
    expected += "\xB4\x4C\xCD\x21";
    EXPECT_EQ(hex(run.image), hex(expected)) << c.name;
  }
}

// The sizes are 30004 without a delay and 65004 with one, both still within the limit. The empty
// text gives 17 = 13 + 4, as its one SUB gets a record and a delay like any other character.
TEST(ComGenerator, ImageLengthIs6nOr13nPlus4) {
  std::string input(5000, 'x');
  EXPECT_EQ(Txt2Com(input, {"in.txt", "out.com", "0"}).image.size(), 6u * 5000 + 4);
  EXPECT_EQ(Txt2Com(input, {"in.txt", "out.com", "3"}).image.size(), 13u * 5000 + 4);
  EXPECT_EQ(Txt2Com("", {"in.txt", "out.com", "3"}).image.size(), 17u);
}

// All that the screen holds after a run that had nothing to ask or report; a test that compares
// with it also proves that no message was shown.
const char kHeading[] = "<clear>Konwerter plikow TXT na COM z opoznieniem\r\n\r\n";

// The largest images accepted here are 10836 * 6 + 4 = 65020 and 5001 * 13 + 4 = 65017 bytes. One
// more character would make 65026 or 65030. What counts is the characters typed, not the bytes
// read: "a" LF is three characters, so 3612 such lines fill the 10836 exactly.
TEST(ComGenerator, TheImageIsLimitedToWhatDosLoads) {
  std::string x = "x";
  // Repeats a piece of any length; the count constructor of std::string repeats a single
  // character.
  auto times = [](const std::string& piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
  };
  struct Case {
    const char* name;
    std::string input;
    const char* pause;
    // Zero can mark a refusal because no accepted text gives an empty image: even the shortest has
    // a record and the end record.
    std::size_t image;  // 0: too long
  } cases[] = {
      {"10836 bytes", times(x, 10836), "0", 65020},
      {"10837 bytes", times(x, 10837), "0", 0},
      {"5001 bytes, pause 3", times(x, 5001), "3", 65017},
      {"5002 bytes, pause 3", times(x, 5002), "3", 0},
      {"5002 bytes, pause 1", times(x, 5002), "1", 0},
      {"10836 bytes behind a SUB do not count", times(x, 10836) + "\x1a" + times(x, 100), "0",
       65020},
      {"a SUB first and 10835 more", "\x1a" + times(x, 10835), "0", 65020},
      {"lone LFs count their CR", times("a\n", 3612), "0", 65020},
      {"one more byte behind them", times("a\n", 3612) + "b", "0", 0},
      {"a lone LF as the last record", times(x, 10834) + "\n", "0", 65020},
      {"a lone LF one record past", times(x, 10835) + "\n", "0", 0},
      {"CR LF as the last records", times(x, 10834) + "\r\n", "0", 65020},
      {"a megabyte", times(x, 1 << 20), "5", 0},
  };
  for (const Case& c : cases) {
    Txt2Com run(c.input, {"in.txt", "out.com", c.pause});
    if (c.image != 0) {
      EXPECT_EQ(run.code, 0) << c.name;
      EXPECT_EQ(run.image.size(), c.image) << c.name;
      // The end record must survive in a full image as well; without it DOS would run on into
      // whatever lies behind the program.
      EXPECT_EQ(run.image.substr(run.image.size() - 4), "\xB4\x4C\xCD\x21") << c.name;
      EXPECT_EQ(run.fake.console.screen, kHeading) << c.name;
      continue;
    }
    EXPECT_EQ(run.code, 8) << c.name;
    EXPECT_EQ(run.image, "") << c.name;
    // The size is known before the first write, so a refusal must leave no write at all, not a
    // part of an image.
    EXPECT_TRUE(run.fake.files.write_sizes.empty()) << c.name;
    EXPECT_EQ(run.fake.process.standard_output, "") << c.name;  // no run-time error line
    // The limit named depends on whether there is a delay, not on its length: pauses 1, 3 and 5
    // all need the same 7 bytes for each character.
    std::string limit = std::string(c.pause) == "0" ? "10836" : "5001";
    EXPECT_EQ(run.fake.console.screen,
              std::string(kHeading) + "<color 5>Tekst jest za dlugi na program COM: najwyzej " +
                  limit + " znakow (opcja --compact)\r\n" +
                  "Koniec linii (CR LF, takze samo LF) to dwa znaki programu COM\r\n")
        << c.name;
    // One short tone and not the alarm, which belongs to a failed reopen.
    EXPECT_EQ(run.fake.speaker.events, std::vector<std::string>{"tone 100 100000"}) << c.name;
    // Reading stops at the first byte past the limit.
    EXPECT_LE(run.fake.files.read_calls, 86) << c.name;
    // A refusal must close the text and let go of the output as a finished run does.
    EXPECT_TRUE(run.fake.files.open_handles.empty()) << c.name;
  }
}

// The loop is 33 (21h) bytes long and a COM program is loaded at 100h, so the characters start at
// 121h. "Hi" LF is stored as four bytes, the CR included. The address of their end is part of the
// code, so it changes with the length of the text.
TEST(CompactImage, IsTheLoopThenTheTypedCharacters) {
  Txt2Com run("Hi\n", {"--compact", "in.txt", "out.com", "2"});
  EXPECT_EQ(run.code, 0);
  // The text's last character ends at 121h + 4: CMP SI,0125h.
  EXPECT_EQ(hex(run.image), "FC BE 21 01 81 FE 25 01 74 12 AC 88 C2 B4 02 CD 21 B9 02 00 E3 EE "
                            "B4 86 CD 15 EB E8 B8 00 4C CD 21 "
                            "48 69 0D 0A");
  EXPECT_EQ(run.fake.console.screen, kHeading);
  // Without a pause only MOV CX's word differs.
  Txt2Com plain("Hi\n", {"in.txt", "out.com", "0", "--compact"});
  std::string expected = run.image;
  // Byte 17 is B9h, the MOV CX, and byte 18 the low half of its word; the high half is zero
  // already. With CX zero the JCXZ behind it (E3h) jumps back to the compare, so the wait is
  // passed over without other code.
  expected[18] = '\0';
  EXPECT_EQ(hex(plain.image), hex(expected));
  // The pause from the prompt, as without the option.
  Txt2Com asked("Hi\n", {"--compact", "in.txt", "out.com"}, "2\n");
  EXPECT_EQ(hex(asked.image), hex(run.image));
  EXPECT_NE(asked.fake.console.screen.find(kPausePrompt), std::string::npos);
}

// The texts of the records tests, and every byte value behind a SUB that
// comes first.
std::vector<std::string> compact_texts() {
  // The SUB stands in front because that is the one place where it is typed; further on it would
  // end the text, so the loop leaves it out. The LF among the values follows a tab and gets a CR:
  // 256 bytes here are 257 characters typed.
  std::string every_byte = "\x1a";
  for (int c = 0; c < 256; ++c) {
    if (c != 0x1a) every_byte += static_cast<char>(c);
  }
  // Each text must also fit the records image with a delay, which holds 5001 characters. The long
  // one types 4990 + 2 + 1 = 4993 before its SUB. In the last one the second copy's leading SUB
  // ends the text, so it types no more than one copy does.
  return {"",
          "Hi\r\n\x1a",
          "A\x1a"
          "B",
          "\x1a"
          "B",
          std::string("\0\t\r\n\x7f\x80\xff", 7),
          "a\nb\n",
          "\nb",
          "a\n\n",
          "a\r\nb\n\rc",
          "a\r\x1a\n",
          "\r\r\n\n\r",
          every_byte,
          std::string(4990, 'x') + "\n\x03\x1a",
          every_byte + every_byte + every_byte};
}

// The records image serves as the measure: it is straight code without a loop, so what it types,
// calls and waits is what the loop has to repeat.
TEST(CompactImage, TypesWhatTheRecordsImageTypesWithTheSameCallsAndWaits) {
  for (const std::string& text : compact_texts()) {
    for (const char* pause : {"0", "2", "5"}) {
      Txt2Com records(text, {"in.txt", "out.com", pause});
      Txt2Com compact(text, {"in.txt", "out.com", pause, "--compact"});
      // ASSERT and not EXPECT, since an image from a failed run would be empty and executing it
      // would tell nothing.
      ASSERT_EQ(records.code, 0) << hex(text);
      ASSERT_EQ(compact.code, 0) << hex(text);
      // An empty text, where the records image types its SUB: nothing.
      MachineRun expected = text.empty() ? MachineRun{} : run_com_image(records.image);
      MachineRun got = run_com_image(compact.image);
      std::string what = hex(text.substr(0, 40)) + ", pause " + pause;
      EXPECT_EQ(expected.fault, "") << what;
      EXPECT_EQ(got.fault, "") << what;
      EXPECT_TRUE(got.ended) << what;
      EXPECT_EQ(got.return_code, 0) << what;
      // The comparison stands inside EXPECT_TRUE so that a failure prints `what` and not thousands
      // of raw control bytes.
      EXPECT_TRUE(got.typed == expected.typed) << what;
      // One wait after each character, with CX the pause and DX as the
      // record leaves it: DL the character, DH as the program started.
      EXPECT_EQ(got.calls, expected.calls) << what;
      EXPECT_EQ(got.waits, expected.waits) << what;
      // Each character typed costs one byte behind the code. For "a" LF "b" LF that is 33 + 6 = 39
      // bytes, the two added CRs being stored and not made by the loop.
      EXPECT_EQ(compact.image.size(), kCompactCodeSize + got.typed.size()) << what;
    }
  }
  // What the records image types, as the records tests have it.
  MachineRun run = run_com_image(Txt2Com("a\r\nb\n\rc", {"in.txt", "out.com", "3"}).image);
  EXPECT_EQ(run.typed, "a\r\nb\r\n\rc");
  // Eight characters, each typed and then waited for. The order matters as much as the number: a
  // wait before the first character would give as many T and W.
  EXPECT_EQ(run.calls, "TWTWTWTWTWTWTWTW");
  // The word beside the pause is DX at the wait, here 1261h: 12h left in DH and 'a' (61h) in DL.
  EXPECT_EQ(run.waits[0], (MachineWait{3, 0x1200 | 'a'}));
  EXPECT_EQ(run.waits[7], (MachineWait{3, 0x1200 | 'c'}));
}

TEST(CompactImage, AnEmptyTextTypesNothingAndEnds) {
  // From a file and from a pipe; the records image types the SUB that
  // reading past the end gives, and so does either for a text of one SUB.
  for (const char* pause : {"0", "3"}) {
    Txt2Com compact("", {"--compact", "in.txt", "out.com", pause});
    ASSERT_EQ(compact.code, 0);
    // Code and no characters: start and end address are both 121h, so the first compare leaves the
    // loop before a byte is loaded.
    EXPECT_EQ(compact.image.size(), kCompactCodeSize);
    MachineRun run = run_com_image(compact.image);
    EXPECT_EQ(run.fault, "");
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.return_code, 0);
    EXPECT_EQ(run.typed, "");
    EXPECT_EQ(run.calls, "");
    EXPECT_EQ(run_com_image(Txt2Com("", {"in.txt", "out.com", pause}).image).typed, "\x1a");
    EXPECT_EQ(run_com_image(Txt2Com("\x1a", {"--compact", "in.txt", "out.com", pause}).image).typed,
              "\x1a");
    EXPECT_EQ(run_com_image(Txt2Com("\x1a", {"in.txt", "out.com", pause}).image).typed, "\x1a");
  }
}

// The pause is an operand that is in the loop at any value, zero too, so the code stays 33 bytes
// and 65024 - 33 = 64991 characters fit at each pause. The records image loses more than half its
// room to a delay.
TEST(CompactImage, HoldsTheSameNumberOfCharactersAtEveryPause) {
  struct Case {
    const char* name;
    std::string input;
    std::size_t image;  // 0: too long
  } cases[] = {
      {"64991 bytes", std::string(64991, 'x'), 65024},
      {"64992 bytes", std::string(64992, 'x'), 0},
      {"64000 bytes", std::string(64000, 'x'), 64033},
      {"66000 bytes", std::string(66000, 'x'), 0},
      {"a lone LF as the last two", std::string(64989, 'x') + "\n", 65024},
      {"a lone LF one past", std::string(64990, 'x') + "\n", 0},
      {"CR LF as the last two", std::string(64989, 'x') + "\r\n", 65024},
      {"behind a SUB nothing counts", std::string(64991, 'x') + "\x1a" + "yy", 65024},
      {"a megabyte", std::string(1 << 20, 'x'), 0},
  };
  for (const Case& c : cases) {
    for (const char* pause : {"0", "1", "5"}) {
      Txt2Com run(c.input, {"--compact", "in.txt", "out.com", pause});
      std::string what = std::string(c.name) + ", pause " + pause;
      if (c.image != 0) {
        EXPECT_EQ(run.code, 0) << what;
        EXPECT_EQ(run.image.size(), c.image) << what;
        EXPECT_EQ(run.fake.console.screen, kHeading) << what;
        continue;
      }
      EXPECT_EQ(run.code, 8) << what;
      // No out.com existed before the run, so the one made for it must be gone after the refusal.
      EXPECT_FALSE(run.made) << what;
      EXPECT_TRUE(run.fake.files.write_sizes.empty()) << what;
      // The message has no hint at --compact here, since the option is already in use.
      EXPECT_EQ(run.fake.console.screen,
                std::string(kHeading) +
                    "<color 5>Tekst jest za dlugi na program COM: najwyzej 64991 znakow\r\n"
                    "Koniec linii (CR LF, takze samo LF) to dwa znaki programu COM\r\n")
          << what;
      // Reading stops at the first byte past the limit (a block a read).
      EXPECT_LE(run.fake.files.read_calls, 64992 / 128 + 2) << what;
      EXPECT_TRUE(run.fake.files.open_handles.empty()) << what;
    }
  }
  // The limit also stands as plain digits in the message above and in the help, so a change of the
  // constant has to be carried there too.
  EXPECT_EQ(kCompactLimit, 64991u);
}

// The end address reaches its highest value here, 100h + 65024 = FF00h, so a compare or a load
// that goes wrong near the end of the segment would show.
TEST(CompactImage, TheLargestTypesItsLastCharacterAndEndsCleanly) {
  // Lines with lone LFs, each typed with a CR before it, up to 64991 typed.
  std::string text, typed;
  // A line types at most 20 characters with its CR LF, so the loop stops below 64020. The
  // differences taken from 64991 below therefore stay positive, as they must in an unsigned type.
  for (int i = 0; typed.size() < 64000; ++i) {
    std::string line = "Linia " + std::to_string(i) + " tekstu.";
    text += line + "\n";
    typed += line + "\r\n";
  }
  // The text is filled up first, while typed.size() still is the length without the filler; the
  // next line changes it. Both get the same number of z, though the text is shorter by one CR for
  // each line.
  text += std::string(64991 - typed.size(), 'z');
  typed += std::string(64991 - typed.size(), 'z');
  for (const char* pause : {"0", "1"}) {
    Txt2Com run(text, {"--compact", "in.txt", "out.com", pause});
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run.image.size(), 65024u);
    MachineRun machine = run_com_image(run.image);
    EXPECT_EQ(machine.fault, "");
    EXPECT_TRUE(machine.ended);
    EXPECT_EQ(machine.return_code, 0);
    EXPECT_TRUE(machine.typed == typed);
    // At pause 0 the wait is jumped over and not called with zero, so none is recorded; otherwise
    // there is one for each character.
    EXPECT_EQ(machine.waits.size(), pause[0] == '0' ? 0u : typed.size());
    // One more byte of the text is one character too many.
    EXPECT_EQ(Txt2Com(text + "z", {"--compact", "in.txt", "out.com", pause}).code, 8);
  }
}

// The image is 1000 * 6 + 4 = 6004 bytes, which a device gets as 46 blocks of 128 and a last one
// of 116. A regular file gets it in a single write.
TEST(ComGenerator, TheImageIsHandedOverIn128ByteBlocksToADeviceAndWholeToAFile) {
  for (bool device : {false, true}) {
    FakePlatform fake;
    fake.files.files["in.txt"] = std::string(1000, 'x');
    if (device) fake.files.devices.insert("out.com");
    ASSERT_EQ(run_txt2com(fake.platform, Arguments{{"in.txt", "out.com", "0"}}), 0);
    std::vector<std::size_t> expected(6004 / 128, 128);
    expected.push_back(6004 % 128);
    if (!device) expected = {6004};  // less than a large block
    EXPECT_EQ(fake.files.write_sizes, expected) << device;
    EXPECT_EQ(fake.files.files["out.com"].size(), 6004u);
  }
}

// The image is built in memory until the text has ended, so a break in the middle of the reading
// finds nothing written. Two blocks are read before it.
TEST(ComGenerator, ABreakWhileTheTextIsReadLeavesTheOutputEmpty) {
  FakePlatform fake;
  fake.files.files["in.txt"] = std::string(1000, 'x');
  fake.files.read_chunk = 128;                // a pipe that gives 128 bytes a read
  fake.files.read_error = kBreakInterrupted;  // Ctrl-C cuts the third block's read
  fake.files.read_fail_after = 2;
  fake.files.on_read_error = [&] { fake.console.break_flag = true; };
  // Called at the exit inside the child that EXPECT_EXIT starts. The fake in this process does not
  // see the child's changes, so the state has to travel in the string. Indexing gives an empty
  // entry for an absent name, so size 0 fits an emptied file and a removed one alike.
  fake.process.last_words = [&] {
    return "image " + std::to_string(fake.files.files["out.com"].size()) + ", writes " +
           std::to_string(fake.files.write_sizes.size()) + ", standard output \"" +
           fake.process.standard_output + "\"";
  };
  EXPECT_EXIT(run_txt2com(fake.platform, Arguments{{"in.txt", "out.com", "0"}}),
              testing::ExitedWithCode(255),
              testing::Eq(std::string("by break: image 0, writes 0, standard output \"\"")));
}

// A COM program is no text to show: a terminal as the standard output is
// refused before the pause is asked, nothing written; any other device takes it.
TEST(ComGenerator, ATerminalAsTheOutputIsRefused) {
  for (bool terminal : {true, false}) {
    FakePlatform fake;
    fake.files.files["in.txt"] = "Hi";
    fake.files.standard_output_is_device = true;
    fake.files.standard_output_is_terminal = terminal;
    // The pause is not among the words, so a run that goes on has to ask for it. That makes a
    // missing prompt the proof that the refusal came first.
    int code = run_txt2com(fake.platform, Arguments{{"in.txt", "-"}});
    EXPECT_EQ(code, terminal ? 1 : 0);
    EXPECT_EQ(fake.files.standard_output.empty(), terminal);
    EXPECT_EQ(fake.console.screen.find(kPausePrompt) == std::string::npos, terminal);
    EXPECT_EQ(fake.console.screen.ends_with(
                  "<color 5>Program COM nie trafi na terminal: podaj nazwe pliku COM albo uzyj > "
                  "PLIK.COM\r\n"),
              terminal);
  }
}

// A text too long is not written, so nothing of it was replaced: no count
// of replaced characters, which would count those past the limit too.
TEST(ComGenerator, ARefusedTextCountsNoReplacedCharacters) {
  FakePlatform fake;
  std::string text;
  // Even at one character for each sign, 20000 are more than the 10836 that fit, so the run is
  // refused after many have been replaced already.
  for (int i = 0; i < 20000; ++i) text += "\xE2\x82\xAC";  // the euro sign, which 852 lacks
  fake.files.files["in.txt"] = text;
  Arguments arguments{{"in.txt", "out.com", "0"}};
  arguments.code_page = 852;
  EXPECT_EQ(run_txt2com(fake.platform, arguments), 8);
  EXPECT_EQ(fake.console.screen.find("Uwaga"), std::string::npos) << fake.console.screen;
  // The counterpart: a single sign fits, is replaced and is counted. Without it the check above
  // would also pass if the count were never shown.
  FakePlatform fits;
  fits.files.files["in.txt"] = "\xE2\x82\xAC";
  EXPECT_EQ(run_txt2com(fits.platform, arguments), 0);
  EXPECT_NE(fits.console.screen.find("Uwaga: 1 znak"), std::string::npos) << fits.console.screen;
}

// Three reads of 100 bytes succeed and the fourth fails. The error number becomes the exit code
// through the run-time error report, and the 300 characters gathered by then are dropped with the
// image.
TEST(ComGenerator, AFailedReadLeavesTheOutputEmpty) {
  FakePlatform fake;
  fake.files.files["in.txt"] = std::string(1000, 'x');
  fake.files.read_chunk = 100;
  fake.files.read_error = 162;
  fake.files.read_fail_after = 3;
  EXPECT_EQ(run_txt2com(fake.platform, Arguments{{"in.txt", "out.com", "0"}}), 162);
  EXPECT_EQ(fake.files.files["out.com"], "");
  EXPECT_EQ(fake.process.standard_output,
            "Runtime error 162 at 0000:0000.\r\nBlad odczytu lub zapisu urzadzenia\r\n");
}

// The first character alone decides: "12" is 1, and the signs in "-1" and "+4" are no digits and
// give 0. Digits above 5 are brought down to 5. An empty argument counts as given, so it means 0
// and is not asked for.
TEST(ComGenerator, PauseFromArgumentThree) {
  struct Case {
    const char* argument;
    int pause;
  } cases[] = {{"3", 3},  {"7", 5},  {"12", 1}, {"0", 0}, {"x", 0},
               {"-1", 0}, {"+4", 0}, {"5", 5},  {"9", 5}, {"", 0}};
  for (const Case& c : cases) {
    // The fourth word differs from the cases' pauses in most rows, so reading the wrong argument
    // would be noticed.
    FakePlatform fake;
    TextInput keyboard = console_input(fake.platform);
    EXPECT_EQ(read_pause(fake.platform, Arguments{{"a", "b", c.argument, "4"}}, keyboard), c.pause)
        << c.argument;
    EXPECT_EQ(fake.console.screen, "");
  }
}

TEST(ComGenerator, PauseFromThePromptTakesTheFirstCharacterOnly) {
  struct Case {
    const char* keys;
    // A leading blank is not skipped, so " 4" gives 0, while what follows the first character in
    // "4abc" has no effect.
    int pause;
  } cases[] = {{"\n", 0}, {"4\n", 4}, {"4abc\n", 4}, {" 4\n", 0}, {"9\n", 5}};
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.console.type(c.keys);
    TextInput keyboard = console_input(fake.platform);
    EXPECT_EQ(read_pause(fake.platform, Arguments{{"in", "out"}}, keyboard), c.pause) << c.keys;
    // The prompt is 42 characters long; what the console shows after it is left out of the
    // comparison.
    EXPECT_EQ(fake.console.screen.substr(0, 42), kPausePrompt);
  }
}

// The pause is the low byte of the word for CX, the high half of the wait in microseconds: 5 asks
// for 5 * 65536 = 327680 and whatever DX adds. Pause 0 must give no code, as a call with CX zero
// would still wait for DX.
TEST(ComGenerator, DelayCodeIsMovAhMovCxInt15) {
  EXPECT_EQ(make_delay_code(0).view(), "");
  EXPECT_EQ(hex(std::string(make_delay_code(5).view())), "B4 86 B9 05 00 CD 15");
}

TEST(ComGenerator, AlarmIsFiveCyclesOfSilenceAndA60HzTone) {
  FakePlatform fake;
  sound_alarm(fake.platform);
  // In units of 65536 microseconds: 4 * 65536 = 262144 of silence, then 7 * 65536 = 458752 of
  // tone. Five cycles make 3604480, about 3.6 seconds.
  std::vector<std::string> cycle = {"silence 262144", "tone 60 458752"};
  std::vector<std::string> expected;
  for (int i = 0; i < 5; ++i) expected.insert(expected.end(), cycle.begin(), cycle.end());
  EXPECT_EQ(fake.speaker.events, expected);
}

// The files as the front end hands them over, with the reopen of one failing.
struct Reopen {
  FakePlatform fake;
  ConversionFiles files;
  // Built from fake.platform, so `fake` has to stay declared above it: members are initialised in
  // the order of their declaration.
  TextInput keyboard = console_input(fake.platform);
  // Both first opens succeed here. A test sets its errors after this, so that they meet the second
  // opens made by generate().
  Reopen() {
    fake.files.files["in.txt"] = "abc";
    files.input_name = "in.txt";
    files.output_name = "out.com";
    EXPECT_EQ(files.input.open(fake.platform, "in.txt"), kOk);
    EXPECT_EQ(files.output.create(fake.platform, "out.com"), kOk);
  }
  ComEnd generate() {
    // The pause is given, so no prompt is shown and the screen holds the failure report alone.
    return generate_com_program(fake.platform, files, Arguments{{"in.txt", "out.com", "0"}},
                                keyboard);
  }
};

TEST(ComGenerator, AFailedReopenIsReportedWithTheAlarmAndEndsTheRunWithItsNumber) {
  // The text is opened again before the output, so with both failing the text's number 2 is
  // reported and the output's 3 never comes up. An output name that has come to lead to the text
  // is refused as access denied, before the text could be replaced.
  struct Case {
    const char* name;
    ErrorNumber open_error;
    ErrorNumber create_error;
    bool output_is_the_text;  // the output name now leads to the text
    int exit_code;
    std::string screen;
  } cases[] = {
      {"input", kAccessDenied, 0, false, 5, "Blad nr : 5\r\nBrak dostepu do pliku\r\n"},
      {"output", 0, kDriveNotReady, false, 152, "Blad nr : 152\r\nNaped nie jest gotowy\r\n"},
      {"both: the first ends it", kFileNotFound, kPathNotFound, false, 2,
       "Blad nr : 2\r\nNie ma takiego pliku: sprawdz nazwe\r\n"},
      {"the output become the text", 0, 0, true, 5, "Blad nr : 5\r\nBrak dostepu do pliku\r\n"},
  };
  for (const Case& c : cases) {
    Reopen r;
    // The clean-up checked below depends on this: a file the run did not make would have to stay.
    EXPECT_TRUE(r.files.output.created);
    if (c.open_error) r.fake.files.open_errors["in.txt"] = c.open_error;
    if (c.create_error) r.fake.files.create_errors["out.com"] = c.create_error;
    if (c.output_is_the_text) r.fake.files.aliases["out.com"] = "in.txt";
    ComEnd end = r.generate();
    EXPECT_EQ(end.kind, ComEnd::Kind::kShown) << c.name;
    EXPECT_EQ(end.number, c.exit_code) << c.name;
    EXPECT_EQ(r.fake.console.screen, c.screen) << c.name;
    // Five silences and five tones.
    EXPECT_EQ(r.fake.speaker.events.size(), 10u) << c.name;  // one alarm
    // Nothing written, through either open; each new file made for the
    // output is gone (the second one, when it was made to replace the text).
    EXPECT_TRUE(r.fake.files.write_sizes.empty()) << c.name;
    EXPECT_EQ(r.fake.files.files.size(), 1u) << c.name;  // the text alone
    EXPECT_EQ(r.fake.files.removed.size(), c.output_is_the_text ? 2u : 1u) << c.name;
    EXPECT_EQ(r.fake.files.files["in.txt"], "abc") << c.name;
  }
}

TEST(ComGenerator, OnlyRegularFilesAreOpenedAgain) {
  // The counts include the front end's first open, so 2 means opened again and 1 means left as it
  // was.
  struct Case {
    const char* name;
    const char* pipe;    // a FIFO among the names
    const char* device;  // a device among the names
    int opens;
    int creates;
  } cases[] = {
      {"both regular", nullptr, nullptr, 2, 2},
      {"a FIFO as the text", "in.txt", nullptr, 1, 2},
      {"a FIFO as the output", "out.com", nullptr, 2, 1},
      {"a device as the output", nullptr, "out.com", 2, 1},
      {"a device as the text", nullptr, "in.txt", 1, 2},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.files.files["in.txt"] = "Hi";
    if (c.pipe) fake.files.pipes.insert(c.pipe);
    if (c.device) fake.files.devices.insert(c.device);
    EXPECT_EQ(run_txt2com(fake.platform, Arguments{{"in.txt", "out.com", "0"}}), 0) << c.name;
    EXPECT_EQ(fake.files.opens, c.opens) << c.name;
    EXPECT_EQ(fake.files.creates, c.creates) << c.name;
    // The same image in each case: opening a FIFO a second time could lose the bytes it holds, and
    // the text would come out short.
    EXPECT_EQ(hex(fake.files.files["out.com"]), "B4 02 B2 48 CD 21 B4 02 B2 69 CD 21 B4 4C CD 21")
        << c.name;
    EXPECT_TRUE(fake.files.open_handles.empty()) << c.name;
  }
  // The standard input and output are used as they stand.
  FakePlatform fake;
  fake.files.standard_input = "Hi";
  EXPECT_EQ(run_txt2com(fake.platform, Arguments{{"", "", "0"}}), 0);
  EXPECT_EQ(fake.files.opens + fake.files.creates, 0);
  // Two records and the end record, 2 * 6 + 4, written through the handle the run was given.
  EXPECT_EQ(fake.files.standard_output.size(), 16u);
}

TEST(ComGenerator, AFullDiskEndsTheRunWithTheRuntimeErrorLine) {
  FakePlatform fake;
  fake.files.files["in.txt"] = std::string(100, 'x');
  // The image needs 100 * 6 + 4 = 604 bytes, so the space runs out while it is being written.
  fake.files.write_capacity = 300;
  EXPECT_EQ(run_txt2com(fake.platform, Arguments{{"in.txt", "out.com", "0"}}), 101);
  EXPECT_EQ(fake.process.standard_output,
            "Runtime error 101 at 0000:0000.\r\n"
            "Dysk jest pelny (albo plik przekroczyl limit rozmiaru, ulimit -f)\r\n");
}

// Every way a run ends before the image is written: a working W.COM stays
// as it was, a file the run made is gone.
TEST(ComGenerator, AnEarlyEndLeavesAnExistingOutputAsItWasAndRemovesAMadeOne) {
  enum class End { kBreakAtPrompt, kTooLong, kBreakWhileReading, kFailedRead };
  struct Case {
    const char* name;
    End end;
    int exit_code;
  } cases[] = {
      {"Ctrl-C at the pause prompt", End::kBreakAtPrompt, kBreakExitCode},
      {"a text too long", End::kTooLong, kTextTooLongExitCode},
      {"Ctrl-C while the text is read", End::kBreakWhileReading, kBreakExitCode},
      {"a failed read", End::kFailedRead, kGeneralFailure},
  };
  for (const Case& c : cases) {
    for (bool existing : {true, false}) {
      FakePlatform fake;
      fake.files.files["in.txt"] = c.end == End::kTooLong ? std::string(20000, 'x') : "abc";
      if (existing) fake.files.files["W.COM"] = "old image";
      // The "0" keeps the prompt away; the case that breaks at the prompt takes it off again.
      std::vector<std::string> words = {"in.txt", "W.COM", "0"};
      switch (c.end) {
        case End::kBreakAtPrompt:
          words.pop_back();
          fake.console.type("\x03");
          break;
        case End::kBreakWhileReading:
          fake.files.read_error = kBreakInterrupted;
          fake.files.on_read_error = [&] { fake.console.break_flag = true; };
          break;
        case End::kFailedRead:
          fake.files.read_error = kGeneralFailure;
          break;
        case End::kTooLong:
          break;
      }
      Arguments arguments;
      for (const std::string& word : words) arguments.words.add(word);
      // Tells apart what an empty string could not: removed, kept and changed. Any write puts
      // "written, " in front, so a run that wrote the old bytes back would fail as well.
      fake.process.last_words = [&]() -> std::string {
        std::string writes = fake.files.write_sizes.empty() ? "" : "written, ";
        auto output = fake.files.files.find("W.COM");
        if (output == fake.files.files.end()) return writes + "removed";
        if (output->second == "old image") return writes + "kept";
        return writes + "changed to " + output->second;
      };
      // A run that returns ends the child with its exit code too.
      std::string what = std::string(c.name) + (existing ? ", existing" : ", new");
      std::string end = c.exit_code == kBreakExitCode ? "by break: " : "";
      // A break ends the process by itself, while the other ends return a code. Passing that code
      // to the fake's exit makes these runs print their last words too, so one matcher serves all
      // four.
      EXPECT_EXIT(fake.process.exit(run_txt2com(fake.platform, arguments)),
                  testing::ExitedWithCode(c.exit_code),
                  testing::Eq(end + (existing ? "kept" : "removed")))
          << what;
    }
  }
}

TEST(ComGenerator, TheHelpNamesThePauseAndFitsAnEightyColumnTerminal) {
  expect_help_fits_eighty_columns(kTxt2ComIdentity);
  // The brackets nest, which says that a pause can be given after the COM name and not without it.
  EXPECT_NE(usage_text(kTxt2ComIdentity).view().find("[plik_COM [opoznienie]]]\n"),
            std::string::npos);
}

TEST(ComGenerator, TheHelpStatesBothLimitsAndTheOption) {
  // Read as one line, its line breaks as blanks.
  std::string help(usage_text(kTxt2ComIdentity).view());
  // The help is broken into lines inside its sentences, as between "(5001" and "z opoznieniem)",
  // so a search for a whole phrase would miss it.
  for (char& c : help) c = c == '\n' ? ' ' : c;
  // The help holds its numbers as plain text. Comparing them with max_records, 10836 without a
  // delay and 5001 with one, makes the test fail when the record size or the limit changes and the
  // help does not.
  EXPECT_NE(help.find("najwyzej " + std::to_string(max_records(0)) + " znakow tekstu (" +
                      std::to_string(max_records(1)) + " z opoznieniem)"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("miesci " + std::to_string(kCompactLimit) + " znakow przy kazdym"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("  --compact     txt2com:"), std::string::npos) << help;
}

}  // namespace
}  // namespace txt2
