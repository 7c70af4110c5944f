/*
 * Runs the shared file system contract against real files. The world makes one temporary
 * directory, hands out fresh names inside it as the contract asks for them, and deletes the whole
 * tree when the test ends.
 */
#include "platform/posix_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files_contract.h"

namespace txt2 {
namespace {

// A fresh directory of the real file system, removed afterwards.
class PosixWorld : public FilesWorld {
 public:
  PosixWorld() {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/txt2-files-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  ~PosixWorld() override { std::filesystem::remove_all(root_); }
  FileSystem& files() override { return files_; }
  std::string regular_file(std::string_view contents) override {
    std::string name = next("file");
    std::ofstream(name, std::ios::binary) << contents;
    return name;
  }
  std::string other_name(const std::string& file) override {
    std::string name = next("link");
    // A hard link: both names lead to one inode.
    EXPECT_EQ(::link(file.c_str(), name.c_str()), 0);
    return name;
  }
  std::string directory() override {
    std::string name = next("dir");
    ::mkdir(name.c_str(), 0777);
    return name;
  }
  std::string missing_file() override { return next("missing"); }
  std::string in_missing_directory() override { return next("nodir") + "/x"; }
  std::string device() override { return "/dev/null"; }
  // Writes to Linux's /dev/full fail with ENOSPC, as on a full disk; where it cannot be written,
  // the name is empty.
  std::string full_file() override { return access("/dev/full", W_OK) == 0 ? "/dev/full" : ""; }

 private:
  // One counter serves all stems, so no name repeats: file1, link2, dir3.
  std::string next(const char* stem) { return root_ + "/" + stem + std::to_string(++count_); }
  std::string root_;
  int count_ = 0;
  PosixFileSystem files_;
};

TEST(PosixFileSystem, KeepsTheContractOfEveryFileSystem) {
  PosixWorld world;
  check_files_contract(world);
}

}  // namespace
}  // namespace txt2
