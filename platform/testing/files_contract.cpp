#include "platform/testing/files_contract.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace txt2 {
namespace {

using Name = std::string (*)(FilesWorld&);

struct OpenCase {
  const char* what;
  Name name;
  bool creating;
  ErrorNumber expected;
  bool made = false;  // what create says of the file it opened
};

const OpenCase kOpenCases[] = {
    {"a missing file", [](FilesWorld& w) { return w.missing_file(); }, false, kFileNotFound},
    {"a file in a missing directory", [](FilesWorld& w) { return w.in_missing_directory(); }, false,
     kPathNotFound},
    {"a new file in a missing directory", [](FilesWorld& w) { return w.in_missing_directory(); },
     true, kPathNotFound},
    {"a directory", [](FilesWorld& w) { return w.directory(); }, false, kAccessDenied},
    {"a directory as a new file", [](FilesWorld& w) { return w.directory(); }, true, kAccessDenied},
    {"a regular file", [](FilesWorld& w) { return w.regular_file("text"); }, false, kOk},
    {"a new file", [](FilesWorld& w) { return w.missing_file(); }, true, kOk, true},
    {"an existing file anew", [](FilesWorld& w) { return w.regular_file("old"); }, true, kOk, true},
    {"a device", [](FilesWorld& w) { return w.device(); }, false, kOk},
    {"a device as a new file", [](FilesWorld& w) { return w.device(); }, true, kOk},
};

std::string read_all(FileSystem& files, Handle handle) {
  std::string data;
  for (;;) {
    std::uint8_t block[7];
    std::size_t got = 0;
    EXPECT_EQ(files.read(handle, block, sizeof block, got), kOk);
    if (got == 0) return data;
    data.append(reinterpret_cast<const char*>(block), got);
  }
}

ErrorNumber write_all(FileSystem& files, Handle handle, std::string_view data,
                      std::size_t& written) {
  written = 0;
  while (written < data.size()) {
    std::size_t n = 0;
    auto bytes = reinterpret_cast<const std::uint8_t*>(data.data()) + written;
    if (ErrorNumber e = files.write(handle, bytes, data.size() - written, n); e != kOk) return e;
    if (n == 0) break;
    written += n;
  }
  return kOk;
}

void check_opens(FilesWorld& world) {
  FileSystem& files = world.files();
  for (const OpenCase& c : kOpenCases) {
    std::string name = c.name(world);
    Handle handle = -1;
    bool made = false;
    ErrorNumber e = c.creating ? files.create(name, handle, made) : files.open_read(name, handle);
    EXPECT_EQ(e, c.expected) << c.what << ": " << name;
    if (e == kOk) {
      EXPECT_EQ(made, c.made) << c.what;
      EXPECT_NE(handle, files.standard_input_handle()) << c.what;
      EXPECT_NE(handle, files.standard_output_handle()) << c.what;
      EXPECT_EQ(files.close(handle), kOk) << c.what;
      files.discard_output();
    }
  }
}

std::string contents_of(FileSystem& files, const std::string& name) {
  Handle in = -1;
  if (files.open_read(name, in) != kOk) return "<none>";
  std::string data = read_all(files, in);
  EXPECT_EQ(files.close(in), kOk) << name;
  return data;
}

// Whether the file open on `a` and the one `name` opens are the same
// regular file, as same_regular_file answers it.
bool same_as_named(FileSystem& files, Handle a, const std::string& name) {
  Handle b = -1;
  bool made = false;
  if (files.create(name, b, made) != kOk) return false;
  bool same = true;
  EXPECT_EQ(files.same_regular_file(a, b, same), kOk) << name;
  EXPECT_EQ(files.close(b), kOk) << name;
  files.discard_output();
  return same;
}

void check_regular_files(FilesWorld& world) {
  FileSystem& files = world.files();
  std::string name = world.regular_file("old contents");
  Handle out = -1;
  bool made = false;
  ASSERT_EQ(files.create(name, out, made), kOk);
  EXPECT_TRUE(made);  // written into a new file
  EXPECT_FALSE(files.is_device(out));
  EXPECT_TRUE(files.is_regular_file(out));
  std::size_t written = 0;
  EXPECT_EQ(write_all(files, out, "new\r\ncontents\x1a", written), kOk);
  EXPECT_EQ(written, 14u);
  EXPECT_EQ(files.close(out), kOk);
  // The name keeps the old bytes until the run has completed.
  EXPECT_EQ(contents_of(files, name), "old contents");
  EXPECT_EQ(files.put_output_in_place(), kOk);
  EXPECT_EQ(contents_of(files, name), "new\r\ncontents\x1a");  // every byte as written

  Handle in = -1;
  ASSERT_EQ(files.open_read(name, in), kOk);
  EXPECT_TRUE(same_as_named(files, in, name));
  EXPECT_TRUE(same_as_named(files, in, world.other_name(name)));
  EXPECT_FALSE(same_as_named(files, in, world.regular_file("new\r\ncontents\x1a")));
  EXPECT_FALSE(same_as_named(files, in, world.missing_file()));
  EXPECT_FALSE(same_as_named(files, in, world.device()));
  bool same = true;
  EXPECT_EQ(files.same_regular_file(in, in, same), kOk);
  EXPECT_TRUE(same);
  EXPECT_EQ(files.close(in), kOk);
}

// A file of two names is written in place, so that both show the new
// text: opened as it is, it keeps its bytes until it is cut.
void check_linked_files(FilesWorld& world) {
  FileSystem& files = world.files();
  std::string name = world.regular_file("old contents");
  std::string other = world.other_name(name);
  Handle out = -1;
  bool made = true;
  ASSERT_EQ(files.create(name, out, made), kOk);
  EXPECT_FALSE(made);
  EXPECT_TRUE(files.is_regular_file(out));
  EXPECT_EQ(contents_of(files, name), "old contents");
  EXPECT_EQ(files.truncate(out), kOk);
  EXPECT_EQ(contents_of(files, name), "");
  std::size_t written = 0;
  EXPECT_EQ(write_all(files, out, "new", written), kOk);
  EXPECT_EQ(files.close(out), kOk);
  EXPECT_EQ(files.put_output_in_place(), kOk);
  EXPECT_EQ(contents_of(files, name), "new");
  EXPECT_EQ(contents_of(files, other), "new");
}

// One whole block of 128 bytes, and it with part of a second behind it.
#define TXT2_BLOCK                                                   \
  "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef" \
  "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
constexpr const char* kBlock = TXT2_BLOCK;
constexpr const char* kBlockAndMore = TXT2_BLOCK "part";
#undef TXT2_BLOCK

// How each end of a run leaves the output's name, and nothing else in its
// folder: a new output ended early keeps its whole 128-byte blocks.
void check_ends(FilesWorld& world) {
  FileSystem& files = world.files();
  enum class End { kComplete, kGivenUp, kEndedEarly };
  struct Case {
    const char* what;
    bool existing;
    const char* write;  // what is written before the end
    End end;
    const char* left;  // what the name then holds
  };
  const Case cases[] = {
      {"a new output completed", false, "x", End::kComplete, "x"},
      {"a new output completed empty", false, "", End::kComplete, ""},
      {"a new output given up", false, "", End::kGivenUp, "<none>"},
      {"a new output ended early", false, kBlockAndMore, End::kEndedEarly, kBlock},
      // A block written only in part (a close that failed) is not kept.
      {"a new output ended early in its first block", false, "x", End::kEndedEarly, "<none>"},
      {"a new output ended early unwritten", false, "", End::kEndedEarly, "<none>"},
      {"an existing output completed", true, "x", End::kComplete, "x"},
      {"an existing output completed empty", true, "", End::kComplete, ""},
      {"an existing output given up", true, "", End::kGivenUp, "old"},
      {"an existing output ended early", true, "x", End::kEndedEarly, "old"},
  };
  for (const Case& c : cases) {
    std::string name = c.existing ? world.regular_file("old") : world.missing_file();
    std::size_t before = world.names();
    Handle out = -1;
    bool made = false;
    ASSERT_EQ(files.create(name, out, made), kOk) << c.what;
    EXPECT_TRUE(made) << c.what;
    EXPECT_EQ(contents_of(files, name), c.existing ? "old" : "<none>") << c.what;
    std::size_t written = 0;
    EXPECT_EQ(write_all(files, out, c.write, written), kOk) << c.what;
    if (c.end == End::kComplete) {
      EXPECT_EQ(files.close(out), kOk) << c.what;
      EXPECT_EQ(files.put_output_in_place(), kOk) << c.what;
    } else if (c.end == End::kGivenUp) {
      files.discard_output();
    } else {
      files.keep_written_output();
    }
    EXPECT_EQ(contents_of(files, name), c.left) << c.what;
    EXPECT_EQ(world.names(), before + (c.existing || c.left == std::string("<none>") ? 0 : 1))
        << c.what;
    // Released already where the system needs that to rename or remove it.
    if (c.end != End::kComplete) static_cast<void>(files.close(out));
  }
  // Closed whole, then ended early (a failure after the close): every
  // byte written stays, a last block in part too.
  {
    std::string name = world.missing_file();
    Handle out = -1;
    bool made = false;
    ASSERT_EQ(files.create(name, out, made), kOk);
    std::size_t written = 0;
    EXPECT_EQ(write_all(files, out, kBlockAndMore, written), kOk);
    EXPECT_EQ(files.close(out), kOk);
    files.keep_written_output();
    EXPECT_EQ(contents_of(files, name), kBlockAndMore);
  }
  // A second create of the name removes the first one's new file.
  std::string name = world.missing_file();
  std::size_t before = world.names();
  Handle first = -1, second = -1;
  bool made = false;
  ASSERT_EQ(files.create(name, first, made), kOk);
  EXPECT_EQ(files.close(first), kOk);
  ASSERT_EQ(files.create(name, second, made), kOk);
  EXPECT_TRUE(made);
  EXPECT_EQ(world.names(), before + 1);
  EXPECT_EQ(files.close(second), kOk);
  files.discard_output();
  EXPECT_EQ(world.names(), before);
  EXPECT_EQ(files.put_output_in_place(), kOk);  // nothing waits
  EXPECT_EQ(contents_of(files, name), "<none>");
}

// The text is asked about once more before the rename: a name that has
// come to lead to it is refused with 5, and the text stays as it was.
void check_text_before_the_rename(FilesWorld& world) {
  FileSystem& files = world.files();
  for (bool existing : {true, false}) {
    std::string text = world.regular_file("the text");
    std::string name = existing ? world.regular_file("old") : world.missing_file();
    Handle in = -1, out = -1;
    bool made = false;
    ASSERT_EQ(files.open_read(text, in), kOk);
    ASSERT_EQ(files.create(name, out, made), kOk);
    bool same = true;
    EXPECT_EQ(files.same_regular_file(in, out, same), kOk);
    EXPECT_FALSE(same);
    std::size_t written = 0;
    EXPECT_EQ(write_all(files, out, "new", written), kOk);
    EXPECT_EQ(files.close(out), kOk);
    world.lead_to(name, text);
    std::size_t before = world.names();
    EXPECT_EQ(files.put_output_in_place(), kAccessDenied) << existing;
    EXPECT_EQ(contents_of(files, text), "the text") << existing;
    EXPECT_EQ(world.names(), before - 1) << existing;  // the new file gone
    EXPECT_EQ(files.close(in), kOk);
  }
}

void check_devices(FilesWorld& world) {
  FileSystem& files = world.files();
  Handle out = -1;
  bool made = true;
  ASSERT_EQ(files.create(world.device(), out, made), kOk);
  EXPECT_FALSE(made);
  EXPECT_TRUE(files.is_device(out));
  EXPECT_FALSE(files.is_regular_file(out));
  EXPECT_FALSE(same_as_named(files, out, world.device()));
  std::size_t written = 0;
  EXPECT_EQ(write_all(files, out, "to nobody", written), kOk);
  EXPECT_EQ(written, 9u);
  EXPECT_EQ(files.close(out), kOk);
  EXPECT_EQ(files.put_output_in_place(), kOk);
}

void check_short_write(FilesWorld& world) {
  std::string name = world.full_file();
  if (name.empty()) return;
  FileSystem& files = world.files();
  Handle out = -1;
  bool made = false;
  ASSERT_EQ(files.create(name, out, made), kOk);
  // The disk takes less than it was given: the write says so, by a full
  // disk (101) or by a shorter count.
  std::string block(128, 'x');
  std::size_t written = 0;
  ErrorNumber e = kOk;
  for (int i = 0; i < 1000 && e == kOk && written == block.size(); ++i) {
    e = files.write(out, reinterpret_cast<const std::uint8_t*>(block.data()), block.size(),
                    written);
  }
  EXPECT_TRUE(e == kDiskWriteError || (e == kOk && written < block.size())) << e;
  // What the close of the full file gives is not what this case is about.
  static_cast<void>(files.close(out));
  files.discard_output();
}

// A regular file read from a byte of its own, whatever the handle read
// before: from its start, its middle, up to and past its end.
void check_reads_at(FilesWorld& world) {
  FileSystem& files = world.files();
  const std::string text = "0123456789abcdef";
  Handle in = -1;
  ASSERT_EQ(files.open_read(world.regular_file(text), in), kOk);
  std::uint8_t block[32];
  std::size_t got = 0;
  ASSERT_EQ(files.read(in, block, 5, got), kOk);
  struct Case {
    std::uint64_t offset;
    std::size_t size;
    std::string_view expected;
  };
  for (const Case& c : {Case{0, 4, "0123"}, Case{10, 3, "abc"}, Case{12, 32, "cdef"},
                        Case{16, 8, ""}, Case{1000, 8, ""}, Case{2, 1, "2"}}) {
    SCOPED_TRACE(c.offset);
    ASSERT_EQ(files.read_at(in, c.offset, block, c.size, got), kOk);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(block), got), c.expected);
  }
  EXPECT_EQ(files.close(in), kOk);
}

}  // namespace

void check_files_contract(FilesWorld& world) {
  check_opens(world);
  check_regular_files(world);
  check_reads_at(world);
  check_linked_files(world);
  check_ends(world);
  check_text_before_the_rename(world);
  check_devices(world);
  check_short_write(world);
}

}  // namespace txt2
