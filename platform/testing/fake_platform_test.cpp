/*
 * Runs the shared file system contract against the in-memory fake. Each request of the contract is
 * met by editing the fake's public maps and limits, which the fake consults on its next call.
 */
#include "platform/testing/fake_platform.h"

#include <gtest/gtest.h>

#include "platform/testing/files_contract.h"

namespace txt2 {
namespace {

// The fake, set up the way each case of the contract needs it.
class FakeWorld : public FilesWorld {
 public:
  FileSystem& files() override { return fake_; }
  std::string regular_file(std::string_view contents) override {
    std::string name = next("file");
    fake_.files[name] = std::string(contents);
    return name;
  }
  std::string other_name(const std::string& file) override {
    std::string name = next("link");
    fake_.aliases[name] = file;
    // Marks the file itself, not the new name, as create looks in `linked` after resolving; it
    // then writes in place.
    fake_.linked.insert(file);
    return name;
  }
  // Leaves `linked` alone, unlike other_name: the name merely leads elsewhere once the output is
  // already waiting.
  void lead_to(const std::string& name, const std::string& file) override {
    fake_.aliases[name] = file;
  }
  // Waiting ".new" files count too, so a leftover one shows.
  std::size_t names() override { return fake_.files.size(); }
  std::string directory() override {
    fake_.open_errors["dir"] = kAccessDenied;
    fake_.create_errors["dir"] = kAccessDenied;
    return "dir";
  }
  std::string missing_file() override { return next("missing"); }
  std::string in_missing_directory() override {
    fake_.open_errors["nodir/x"] = kPathNotFound;
    fake_.create_errors["nodir/x"] = kPathNotFound;
    return "nodir/x";
  }
  std::string device() override {
    // open_read finds only names in `files`, so the device needs an entry; asking again keeps the
    // existing one.
    fake_.files.try_emplace("NUL");
    fake_.devices.insert("NUL");
    return "NUL";
  }
  std::string full_file() override {
    // Not a multiple of the contract's 128-byte blocks: the second write takes 72. The limit holds
    // for all files from here on, and the contract asks for it last.
    fake_.write_capacity = 200;
    return "full";
  }

 private:
  std::string next(const char* stem) { return stem + std::to_string(++count_); }
  FakeFileSystem fake_;
  int count_ = 0;
};

TEST(FakeFileSystem, KeepsTheContractOfEveryFileSystem) {
  FakeWorld world;
  check_files_contract(world);
}

}  // namespace
}  // namespace txt2
