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
    {"a new file", [](FilesWorld& w) { return w.missing_file(); }, true, kOk},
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
    ErrorNumber e = c.creating ? files.create(name, handle) : files.open_read(name, handle);
    EXPECT_EQ(e, c.expected) << c.what << ": " << name;
    if (e == kOk) {
      EXPECT_NE(handle, files.standard_input_handle()) << c.what;
      EXPECT_NE(handle, files.standard_output_handle()) << c.what;
      EXPECT_EQ(files.close(handle), kOk) << c.what;
    }
  }
}

void check_regular_files(FilesWorld& world) {
  FileSystem& files = world.files();
  std::string name = world.regular_file("old contents");
  Handle out = -1;
  ASSERT_EQ(files.create(name, out), kOk);
  EXPECT_FALSE(files.is_device(out));
  EXPECT_TRUE(files.is_regular_file(out));
  std::size_t written = 0;
  EXPECT_EQ(write_all(files, out, "new\r\ncontents\x1a", written), kOk);
  EXPECT_EQ(written, 14u);
  EXPECT_EQ(files.close(out), kOk);

  Handle in = -1;
  ASSERT_EQ(files.open_read(name, in), kOk);
  EXPECT_EQ(read_all(files, in), "new\r\ncontents\x1a");  // truncated, every byte as written
  EXPECT_TRUE(files.same_regular_file(in, name));
  EXPECT_TRUE(files.same_regular_file(in, world.other_name(name)));
  EXPECT_FALSE(files.same_regular_file(in, world.regular_file("new\r\ncontents\x1a")));
  EXPECT_FALSE(files.same_regular_file(in, world.missing_file()));
  EXPECT_FALSE(files.same_regular_file(in, world.directory()));
  EXPECT_EQ(files.close(in), kOk);
}

void check_devices(FilesWorld& world) {
  FileSystem& files = world.files();
  Handle out = -1;
  ASSERT_EQ(files.create(world.device(), out), kOk);
  EXPECT_TRUE(files.is_device(out));
  EXPECT_FALSE(files.is_regular_file(out));
  EXPECT_FALSE(files.same_regular_file(out, world.device()));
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
  ASSERT_EQ(files.create(name, out), kOk);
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
  files.close(out);
}

}  // namespace

void check_files_contract(FilesWorld& world) {
  check_opens(world);
  check_regular_files(world);
  check_devices(world);
  check_short_write(world);
}

}  // namespace txt2
