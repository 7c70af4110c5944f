#include "platform/testing/files_contract.h"

#include <gtest/gtest.h>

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
    {"a file in a missing directory", [](FilesWorld& w) { return w.in_missing_directory(); },
     false, kPathNotFound},
    {"a new file in a missing directory", [](FilesWorld& w) { return w.in_missing_directory(); },
     true, kPathNotFound},
    {"a directory", [](FilesWorld& w) { return w.directory(); }, false, kAccessDenied},
    {"a directory as a new file", [](FilesWorld& w) { return w.directory(); }, true,
     kAccessDenied},
    {"a regular file", [](FilesWorld& w) { return w.regular_file("text"); }, false, kOk},
    {"a new file", [](FilesWorld& w) { return w.missing_file(); }, true, kOk, true},
    {"an existing file anew", [](FilesWorld& w) { return w.regular_file("old"); }, true, kOk},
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
    ErrorNumber e =
        c.creating ? files.create(name, handle, made) : files.open_read(name, handle);
    EXPECT_EQ(e, c.expected) << c.what << ": " << name;
    if (e == kOk) {
      EXPECT_EQ(made, c.made) << c.what;
      EXPECT_NE(handle, files.standard_input_handle()) << c.what;
      EXPECT_NE(handle, files.standard_output_handle()) << c.what;
      EXPECT_EQ(files.close(handle), kOk) << c.what;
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
  if (made) files.remove_unwritten();
  return same;
}

void check_regular_files(FilesWorld& world) {
  FileSystem& files = world.files();
  std::string name = world.regular_file("old contents");
  Handle out = -1;
  bool made = true;
  ASSERT_EQ(files.create(name, out, made), kOk);
  EXPECT_FALSE(made);
  EXPECT_FALSE(files.is_device(out));
  EXPECT_TRUE(files.is_regular_file(out));
  // Opened for writing, the file keeps its bytes until it is cut.
  EXPECT_EQ(contents_of(files, name), "old contents");
  EXPECT_EQ(files.truncate(out), kOk);
  EXPECT_EQ(contents_of(files, name), "");
  std::size_t written = 0;
  EXPECT_EQ(write_all(files, out, "new\r\ncontents\x1a", written), kOk);
  EXPECT_EQ(written, 14u);
  EXPECT_EQ(files.close(out), kOk);

  Handle in = -1;
  ASSERT_EQ(files.open_read(name, in), kOk);
  EXPECT_EQ(read_all(files, in), "new\r\ncontents\x1a");  // every byte as written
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

// A file the run made goes when the run ends unwritten, and only then.
void check_unwritten_files(FilesWorld& world) {
  FileSystem& files = world.files();
  struct Case {
    const char* what;
    bool existing;
    const char* write;  // what is written before the end
    const char* left;   // what the name then holds
  };
  const Case cases[] = {
      {"a file made and left unwritten", false, "", "<none>"},
      {"a file made and written", false, "x", "x"},
      {"an existing file left unwritten", true, "", "old"},
  };
  for (const Case& c : cases) {
    std::string name = c.existing ? world.regular_file("old") : world.missing_file();
    Handle out = -1;
    bool made = false;
    ASSERT_EQ(files.create(name, out, made), kOk) << c.what;
    EXPECT_EQ(made, !c.existing) << c.what;
    std::size_t written = 0;
    EXPECT_EQ(write_all(files, out, c.write, written), kOk) << c.what;
    EXPECT_EQ(files.close(out), kOk) << c.what;
    files.remove_unwritten();
    EXPECT_EQ(contents_of(files, name), c.left) << c.what;
  }
  // The made file opened again is still the one made, for this run.
  std::string name = world.missing_file();
  Handle first = -1, second = -1;
  bool made = false;
  ASSERT_EQ(files.create(name, first, made), kOk);
  EXPECT_EQ(files.close(first), kOk);
  ASSERT_EQ(files.create(name, second, made), kOk);
  EXPECT_TRUE(made);
  EXPECT_EQ(files.close(second), kOk);
  files.remove_unwritten();
  EXPECT_EQ(contents_of(files, name), "<none>");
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
}

}  // namespace

void check_files_contract(FilesWorld& world) {
  check_opens(world);
  check_regular_files(world);
  check_unwritten_files(world);
  check_devices(world);
  check_short_write(world);
}

}  // namespace txt2
