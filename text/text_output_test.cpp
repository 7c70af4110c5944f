#include "text/text_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/fake_platform.h"

namespace txt2 {
namespace {

struct Writer {
  FakePlatform fake;
  TextOutput output;
  explicit Writer(bool device = false) {
    if (device) fake.files.devices.insert("out");
    EXPECT_EQ(output.create(fake.platform, "out"), kOk);
  }
  // What the output has been given: a disk file's new file, which would
  // take the name when the run completes, or the device.
  std::string& file() {
    auto made = fake.files.files.find(".out.new");
    return made != fake.files.files.end() ? made->second : fake.files.files["out"];
  }
};

TEST(TextOutput, DiskFilesGetWholeBlocksAndTheRestAtClose) {
  Writer w;
  for (int i = 0; i < 300; ++i) ASSERT_EQ(w.output.write_text("a"), kOk);
  EXPECT_EQ(w.fake.files.write_sizes, (std::vector<std::size_t>{128, 128}));
  ASSERT_EQ(w.output.close(), kOk);
  EXPECT_EQ(w.fake.files.write_sizes, (std::vector<std::size_t>{128, 128, 44}));
  EXPECT_EQ(w.file(), std::string(300, 'a'));
}

TEST(TextOutput, DevicesGetEveryWritingOperationAtOnce) {
  Writer w(true);
  ASSERT_EQ(w.output.write_text("ab"), kOk);
  ASSERT_EQ(w.output.write_line("c"), kOk);
  ASSERT_EQ(w.output.write_text("d"), kOk);
  EXPECT_EQ(w.fake.files.write_sizes, (std::vector<std::size_t>{2, 3, 1}));
  EXPECT_EQ(w.file(), "abc\r\nd");
}

TEST(TextOutput, StandardOutputIsAskedWhetherItIsADevice) {
  FakePlatform fake;
  fake.files.standard_output_is_device = true;
  TextOutput output;
  ASSERT_EQ(output.create(fake.platform, ""), kOk);
  EXPECT_EQ(fake.files.creates, 0);
  EXPECT_TRUE(output.is_device);
  EXPECT_EQ(output.write_line("x"), kOk);
  EXPECT_EQ(fake.files.standard_output, "x\r\n");
  EXPECT_EQ(output.close(), kOk);
}

TEST(TextOutput, NothingIsAppendedToTheBytesWritten) {
  Writer w;
  ASSERT_EQ(w.output.close(), kOk);
  EXPECT_EQ(w.file(), "");
  Writer v;
  EXPECT_EQ(v.output.write_line(""), kOk);
  EXPECT_EQ(v.output.write_text("\x1a"), kOk);
  EXPECT_EQ(v.output.close(), kOk);
  EXPECT_EQ(v.file(), "\r\n\x1a");
}

TEST(TextOutput, ADiskFileThatTakesPartOfABlockIsFull) {
  Writer w;
  w.fake.files.write_capacity = 200;
  std::string text(128, 'x');
  EXPECT_EQ(w.output.write_text(text), kOk);
  EXPECT_EQ(w.output.write_text(text), kDiskWriteError);
  EXPECT_EQ(w.file().size(), 200u);
}

TEST(TextOutput, FullDiskCanShowOnlyAtClose) {
  Writer w;
  w.fake.files.write_capacity = 10;
  EXPECT_EQ(w.output.write_line("twenty characters..."), kOk);
  EXPECT_EQ(w.output.close(), kDiskWriteError);
}

TEST(TextOutput, ADeviceThatTakesPartOfABlockGetsTheRestInFurtherCalls) {
  Writer w(true);
  w.fake.files.write_chunk = 3;
  ASSERT_EQ(w.output.write_text("abcdefgh"), kOk);
  EXPECT_EQ(w.file(), "abcdefgh");
  EXPECT_EQ(w.fake.files.write_sizes, (std::vector<std::size_t>{8, 5, 2}));
}

TEST(TextOutput, ALinePutInPlaceIsHandedOverAsIfWrittenPieceByPiece) {
  // A disk file keeps 20 bytes pending: with a line of 250 they make two
  // whole blocks and 14 kept. A device took the 20 at once: a block and the
  // rest of the line.
  std::string line(248, 'x');
  line += "\r\n";
  for (bool device : {false, true}) {
    Writer w(device);
    ASSERT_EQ(w.output.write_text(std::string(20, 'p')), kOk);
    w.fake.files.write_sizes.clear();
    std::memcpy(w.output.line_room(), line.data(), line.size());
    ASSERT_EQ(w.output.write_in_place(line.size()), kOk);
    const std::vector<std::size_t> blocks =
        device ? std::vector<std::size_t>{128, 122} : std::vector<std::size_t>{128, 128};
    EXPECT_EQ(w.fake.files.write_sizes, blocks) << device;
    ASSERT_EQ(w.output.write_line("y"), kOk);
    ASSERT_EQ(w.output.close(), kOk);
    EXPECT_EQ(w.file(), std::string(20, 'p') + line + "y\r\n") << device;
  }
  Writer w;
  w.fake.files.write_capacity = 100;
  std::memcpy(w.output.line_room(), line.data(), line.size());
  EXPECT_EQ(w.output.write_in_place(line.size()), kDiskWriteError);
  EXPECT_EQ(w.output.close(), kOk);  // nothing is left to hand over
  EXPECT_EQ(w.fake.files.write_sizes, std::vector<std::size_t>{128});
  TextOutput closed;
  EXPECT_EQ(closed.write_in_place(0), kNotOpenForOutput);
}

// What an output named "out" has been given: a regular file's new file,
// which takes the name when the run completes, or the file itself.
const std::string& given(FakePlatform& fake) {
  auto made = fake.files.files.find(".out.new");
  return made != fake.files.files.end() ? made->second : fake.files.files["out"];
}

// With room for large blocks: a file or a pipe gets whole large blocks, a
// device still 128-byte blocks and every writing operation at once.
TEST(TextOutput, WithRoomAFileOrAPipeGetsLargeBlocksADeviceAsBefore) {
  const std::string line(98, 'x');  // 100 bytes with CR LF
  for (const char* kind : {"file", "pipe", "device"}) {
    FakePlatform fake;
    if (kind == std::string("pipe")) fake.files.pipes.insert("out");
    if (kind == std::string("device")) fake.files.devices.insert("out");
    OutputRoom room;
    TextOutput output;
    output.room = &room;
    ASSERT_EQ(output.create(fake.platform, "out"), kOk);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(output.write_line(line), kOk);
    ASSERT_EQ(output.close(), kOk);
    EXPECT_EQ(given(fake).size(), 200000u) << kind;
    std::vector<std::size_t> expected;
    if (kind == std::string("device")) {
      // 100 bytes an operation: each handed over at once, none reaches 128.
      expected.assign(2000, 100);
    } else {
      expected.assign(200000 / kLargeBlockSize, kLargeBlockSize);
      expected.push_back(200000 % kLargeBlockSize);
    }
    EXPECT_EQ(fake.files.write_sizes, expected) << kind;
  }
}

// At a run-time error the file holds every whole 128-byte block written
// before it, as if each had been handed over when full; nothing more once a
// hand-over has failed.
TEST(TextOutput, WholeBlocksAreHandedOverForARunTimeErrorUnlessAHandOverFailed) {
  struct Case {
    const char* name;
    std::size_t written;
    std::size_t capacity;  // of the disk
    std::size_t left;
  } cases[] = {
      {"less than a block", 100, SIZE_MAX, 0},
      {"three blocks and some", 3 * 128 + 50, SIZE_MAX, 3 * 128},
      {"past a large block", kLargeBlockSize + 300, SIZE_MAX, kLargeBlockSize + 256},
      {"a full disk", kLargeBlockSize + 300, 1000, 1000},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.files.write_capacity = c.capacity;
    OutputRoom room;
    TextOutput output;
    output.room = &room;
    ASSERT_EQ(output.create(fake.platform, "out"), kOk);
    ErrorNumber e = output.write_text(std::string(c.written, 'x'));
    EXPECT_EQ(e, c.capacity == SIZE_MAX ? kOk : kDiskWriteError) << c.name;
    std::size_t writes = fake.files.write_sizes.size();
    output.hand_over_whole_blocks();
    output.hand_over_whole_blocks();  // a second time hands over nothing more
    EXPECT_EQ(given(fake).size(), c.left) << c.name;
    if (e != kOk) {
      EXPECT_EQ(fake.files.write_sizes.size(), writes) << c.name;
    }
    output.release();
  }
}

TEST(TextOutput, WritingAClosedFileGives105AndClosingIt103) {
  FakePlatform fake;
  TextOutput output;
  fake.files.create_errors["ro"] = kAccessDenied;
  EXPECT_EQ(output.create(fake.platform, "ro"), kAccessDenied);
  EXPECT_EQ(output.write_text("x"), kNotOpenForOutput);
  EXPECT_EQ(output.write_line("x"), kNotOpenForOutput);
  EXPECT_EQ(output.close(), kFileNotOpen);
  EXPECT_EQ(output.create(fake.platform, std::string(256, 'n')), kPathNotFound);
  EXPECT_EQ(fake.files.creates, 1);
}

TEST(TextOutput, CreatingAgainWritesThePendingBytesAndCutsAtTheFirstBlock) {
  FakePlatform fake;
  fake.files.linked.insert("out");  // written in place
  fake.files.files["out"] = "old";
  struct {
    FakePlatform& fake;
    TextOutput output;
    std::string& file() { return fake.files.files["out"]; }
  } w{fake, {}};
  ASSERT_EQ(w.output.create(w.fake.platform, "out"), kOk);
  EXPECT_EQ(w.output.write_text("first"), kOk);
  ASSERT_EQ(w.output.create(w.fake.platform, "out"), kOk);
  EXPECT_EQ(w.file(), "first");
  EXPECT_EQ(w.fake.files.open_handles.size(), 1u);
  EXPECT_EQ(w.output.write_text("x"), kOk);
  EXPECT_EQ(w.output.close(), kOk);
  EXPECT_EQ(w.file(), "x");
}

// An existing file written in place (one of two names) is cut only when the
// new output begins: at its first block, or at the close of a complete
// output of no bytes.
TEST(TextOutput, AnExistingFileKeepsItsBytesUntilTheNewOutputBegins) {
  struct Case {
    const char* name;
    std::size_t size;            // bytes written
    bool abandon;                // ended early instead of closed
    ErrorNumber truncate_error;  // the cut fails
    ErrorNumber ends_with;       // of the write or the close
    std::string left;
  } cases[] = {
      {"a short output, cut at close", 5, false, 0, kOk, "xxxxx"},
      {"a block, cut before it", 300, false, 0, kOk, std::string(300, 'x')},
      {"an empty output, cut at close", 0, false, 0, kOk, ""},
      {"abandoned before a block", 100, true, 0, kOk, "old"},
      {"a cut that fails stops the write", 300, false, kAccessDenied, kAccessDenied, "old"},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    fake.files.files["out"] = "old";
    fake.files.linked.insert("out");
    fake.files.truncate_error = c.truncate_error;
    TextOutput output;
    ASSERT_EQ(output.create(fake.platform, "out"), kOk);
    EXPECT_FALSE(output.created) << c.name;
    EXPECT_EQ(fake.files.files["out"], "old") << c.name;
    ErrorNumber e = output.write_text(std::string(c.size, 'x'));
    if (c.abandon) {
      output.abandon();
    } else if (e == kOk) {
      e = output.close();
    }
    EXPECT_EQ(e, c.ends_with) << c.name;
    EXPECT_EQ(fake.files.files["out"], c.left) << c.name;
    EXPECT_LE(fake.files.truncated.size(), 1u) << c.name;
    EXPECT_TRUE(fake.files.removed.empty()) << c.name;
  }
}

TEST(TextOutput, TheNewFileGoesWhenTheOutputIsAbandoned) {
  for (bool written : {false, true}) {
    FakePlatform fake;
    TextOutput output;
    ASSERT_EQ(output.create(fake.platform, "new"), kOk);
    EXPECT_TRUE(output.created);
    if (written) {
      ASSERT_EQ(output.write_text(std::string(128, 'x')), kOk);
    }
    output.abandon();
    EXPECT_EQ(fake.files.files.size(), 0u) << written;
    EXPECT_EQ(fake.files.removed, std::vector<std::string>{".new.new"}) << written;
    EXPECT_TRUE(fake.files.truncated.empty()) << written;  // a made file is never cut
    EXPECT_TRUE(fake.files.open_handles.empty()) << written;
  }
}

TEST(TextOutput, TheStandardOutputIsNeverCutNorRemoved) {
  FakePlatform fake;
  fake.files.standard_output = "before ";
  TextOutput output;
  ASSERT_EQ(output.create(fake.platform, "-"), kOk);
  EXPECT_EQ(output.write_text("after"), kOk);
  EXPECT_EQ(output.close(), kOk);
  EXPECT_EQ(fake.files.standard_output, "before after");
  EXPECT_EQ(output.create(fake.platform, ""), kOk);
  output.abandon();
  EXPECT_TRUE(fake.files.truncated.empty());
  EXPECT_TRUE(fake.files.removed.empty());
}

TEST(TextOutput, StandardOutputIsNeverReleased) {
  FakePlatform fake;
  fake.files.close_error = 6;  // any close call would fail
  TextOutput output;
  ASSERT_EQ(output.create(fake.platform, ""), kOk);
  EXPECT_EQ(output.close(), kOk);
}

}  // namespace
}  // namespace txt2
