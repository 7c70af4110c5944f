/*
 * Runs the shared file-system contract against Win32FileSystem on real files. One Win32World
 * serves the whole run: it hands over the file system and prepares files, hard links and folders
 * through the standard library and the Windows API, not through the class under test. Names inside
 * its folder come from one counter, so none is handed out twice.
 */
#include "platform/win32/win32_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/files_contract.h"
#include "platform/win32/win32_text.h"

namespace txt2 {
namespace {

// Whether the program runs under Wine, whose Z: drive reaches the POSIX
// devices; Windows itself has no full disk to offer.
bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A fresh folder in the temporary folder, removed afterwards. Names hold
// Polish letters, which reach the system as UTF-16.
class Win32World : public FilesWorld {
 public:
  Win32World() {
    root_ = std::filesystem::temp_directory_path() /
            ("txt2-pliki-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(root_);
  }
  ~Win32World() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  FileSystem& files() override { return files_; }
  std::string regular_file(std::string_view contents) override {
    std::string name = next("plik_zażółć");
    // The path is built from UTF-16, since a narrow string would be read in the process's code
    // page and could lose the Polish letters.
    std::ofstream(std::filesystem::path(wide_from_utf8(name)), std::ios::binary) << contents;
    return name;
  }
  std::string other_name(const std::string& file) override {
    std::string name = next("dowiązanie");
    // A hard link shares the file's volume and index, so same_regular_file takes both names for
    // one file, and the link count of 2 makes create open it in place.
    EXPECT_TRUE(
        CreateHardLinkW(wide_from_utf8(name).c_str(), wide_from_utf8(file).c_str(), nullptr));
    return name;
  }
  void lead_to(const std::string& name, const std::string& file) override {
    // CreateHardLinkW fails where the name exists, so the old name goes first.
    DeleteFileW(wide_from_utf8(name).c_str());
    EXPECT_TRUE(
        CreateHardLinkW(wide_from_utf8(name).c_str(), wide_from_utf8(file).c_str(), nullptr));
  }
  std::size_t names() override {
    std::size_t count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(root_)) ++count;
    return count;
  }
  std::string directory() override {
    std::string name = next("katalog");
    CreateDirectoryW(wide_from_utf8(name).c_str(), nullptr);
    return name;
  }
  std::string missing_file() override { return next("brak"); }
  std::string in_missing_directory() override { return next("brak_katalogu") + "\\x"; }
  std::string device() override { return "NUL"; }
  std::string full_file() override { return under_wine() ? "/dev/full" : ""; }

 private:
  std::string next(const char* stem) {
    return utf8_from_wide(root_.wstring()) + "\\" + stem + std::to_string(++count_);
  }
  std::filesystem::path root_;
  int count_ = 0;
  Win32FileSystem files_;
};

TEST(Win32FileSystem, KeepsTheContractOfEveryFileSystem) {
  Win32World world;
  check_files_contract(world);
}

}  // namespace
}  // namespace txt2
