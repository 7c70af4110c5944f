/*
 * Runs PosixFileSystem on real files and devices instead of fakes. One test hands
 * check_files_contract a world that makes its files, links and directories in a temporary
 * directory; the other compares name lengths around PATH_MAX with what open(2) itself accepts.
 * Each test removes its directory at the end.
 */
#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace txt2
