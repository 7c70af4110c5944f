#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/testing/files_contract.h"

namespace txt2 {
namespace {

// A fresh directory of the real file system, removed afterwards.
class PosixWorld : public FilesWorld {
 public:
  PosixWorld() {
    char pattern[] = "/tmp/txt2-files-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  ~PosixWorld() override { std::filesystem::remove_all(root_); }
  FileSystem& files() override { return files_; }
  std::string regular_file(std::string_view contents) override {
    std::string name = next("file");
    // The temporary stream is destroyed at the end of the statement, so the contents are flushed
    // and closed before the name is returned.
    std::ofstream(name, std::ios::binary) << contents;
    return name;
  }
  // A hard link raises the link count to 2, which makes create write in place instead of replacing
  // the file.
  std::string other_name(const std::string& file) override {
    std::string name = next("link");
    EXPECT_EQ(::link(file.c_str(), name.c_str()), 0);
    return name;
  }
  // symlink fails on a name that exists, so the name is removed first; that it may be missing does
  // not matter.
  void lead_to(const std::string& name, const std::string& file) override {
    ::unlink(name.c_str());
    EXPECT_EQ(::symlink(file.c_str(), name.c_str()), 0);
  }
  std::size_t names() override {
    std::size_t count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(root_)) ++count;
    return count;
  }
  std::string directory() override {
    std::string name = next("dir");
    ::mkdir(name.c_str(), 0777);
    return name;
  }
  std::string missing_file() override { return next("missing"); }
  std::string in_missing_directory() override { return next("nodir") + "/x"; }
  std::string device() override { return "/dev/null"; }
  std::string full_file() override { return access("/dev/full", W_OK) == 0 ? "/dev/full" : ""; }

 private:
  // One counter serves all stems, so names never repeat: file1, then link2.
  std::string next(const char* stem) { return root_ + "/" + stem + std::to_string(++count_); }
  std::string root_;
  int count_ = 0;
  PosixFileSystem files_;
};

TEST(PosixFileSystem, KeepsTheContractOfEveryFileSystem) {
  PosixWorld world;
  check_files_contract(world);
}

// A name of exactly `size` bytes in `folder`, of short components, so that
// only the length of the whole name can make it too long.
std::string name_of_size(const std::string& folder, std::size_t size) {
  // `size` must exceed the folder's length plus one, or the subtraction below wraps. The loop
  // leaves room for one or two x: "/t" and 8 give "/t/././x".
  std::string name = folder + "/";
  while (name.size() + 2 < size) name += "./";
  name.append(size - name.size(), 'x');
  return name;
}

TEST(PosixFileSystem, ANameOfPathMaxBytesOrMoreFailsAsTheSystemFailsIt) {
  char pattern[] = "/tmp/txt2-names-XXXXXX";
  std::string folder = mkdtemp(pattern);
  // PATH_MAX counts the ending NUL, so PATH_MAX - 1 is the longest usable name.
  struct Case {
    std::size_t size;
    ErrorNumber open_read, create;
  } cases[] = {
      {PATH_MAX - 1, kFileNotFound, kOk},
      {PATH_MAX, kPathNotFound, kPathNotFound},
      {PATH_MAX + 10, kPathNotFound, kPathNotFound},
  };
  for (const Case& c : cases) {
    std::string name = name_of_size(folder, c.size);
    ASSERT_EQ(name.size(), c.size);
    // The system's own limit is where the file system's is.
    int fd = ::open(name.c_str(), O_RDONLY);
    EXPECT_EQ(fd < 0 && errno == ENAMETOOLONG, c.size >= PATH_MAX) << c.size;
    PosixFileSystem files;
    Handle handle = -1;
    EXPECT_EQ(files.open_read(name, handle), c.open_read) << c.size;
    bool made = false;
    EXPECT_EQ(files.create(name, handle, made), c.create) << c.size;
    if (c.create == kOk) {
      EXPECT_EQ(files.close(handle), kOk);
    }
  }
  std::filesystem::remove_all(folder);
}

// One FIFO as the text and the output: the text's open does not wait for
// a writer, so the output's open finds a reader, and the two are one file.
TEST(PosixFileSystem, OneFifoAsTextAndOutputIsOneFile) {
  char pattern[] = "/tmp/txt2-fifo-XXXXXX";
  std::string folder = mkdtemp(pattern);
  std::string fifo = folder + "/ff";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PosixFileSystem files;
  Handle in = -1, out = -1;
  ASSERT_EQ(files.open_read(fifo, in), kOk);
  bool made = true;
  ASSERT_EQ(files.create(fifo, out, made), kOk);
  EXPECT_FALSE(made);
  bool same = false;
  EXPECT_EQ(files.same_regular_file(in, out, same), kOk);
  EXPECT_TRUE(same);
  // Once a writer has come, the text is read as from any FIFO.
  std::size_t written = 0;
  const std::uint8_t bytes[] = {'a', 'b'};
  EXPECT_EQ(files.write(out, bytes, sizeof bytes, written), kOk);
  EXPECT_EQ(files.close(out), kOk);
  std::uint8_t got[4];
  std::size_t n = 0;
  EXPECT_EQ(files.read(in, got, sizeof got, n), kOk);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(files.read(in, got, sizeof got, n), kOk);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(files.close(in), kOk);
  std::filesystem::remove_all(folder);
}

// A replacing file takes the old one's mode, set-id bits included, and its
// user attributes, and it has none the old one had not.
TEST(PosixFileSystem, AReplacingFileCarriesModeAndAttributes) {
  char pattern[] = "/tmp/txt2-carry-XXXXXX";
  std::string folder = mkdtemp(pattern);
  std::string name = folder + "/old";
  std::ofstream(name, std::ios::binary) << "old";
  ASSERT_EQ(::chmod(name.c_str(), 06751), 0);
  if (::setxattr(name.c_str(), "user.note", "kept", 4, 0) != 0) {
    std::filesystem::remove_all(folder);
    GTEST_SKIP() << "no user attributes here";
  }
  struct stat before;
  ASSERT_EQ(::stat(name.c_str(), &before), 0);
  PosixFileSystem files;
  Handle out = -1;
  bool made = false;
  ASSERT_EQ(files.create(name, out, made), kOk);
  ASSERT_TRUE(made);
  std::size_t written = 0;
  const std::uint8_t bytes[] = {'n', 'e', 'w'};
  EXPECT_EQ(files.write(out, bytes, sizeof bytes, written), kOk);
  EXPECT_EQ(files.close(out), kOk);
  EXPECT_EQ(files.put_output_in_place(), kOk);
  struct stat after;
  ASSERT_EQ(::stat(name.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  char value[8] = {};
  EXPECT_EQ(::getxattr(name.c_str(), "user.note", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
  // The system's own labels (security.*) aside.
  char names[1024];
  ssize_t size = ::listxattr(name.c_str(), names, sizeof names);
  std::string others;
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    if (std::string_view(names + at).substr(0, 9) != "security.") others += names + at;
  }
  EXPECT_EQ(others, "user.note");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace txt2
