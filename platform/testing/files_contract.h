// What every FileSystem does, whichever system is behind it: one table of
// cases, run by the tests of the fake and of each real file system.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace txt2 {

// The world around a file system, as each test makes it. Every name is one
// the file system can open.
class FilesWorld {
 public:
  virtual ~FilesWorld() = default;
  virtual FileSystem& files() = 0;
  // A new regular file holding `contents`.
  virtual std::string regular_file(std::string_view contents) = 0;
  // Another name of the same file: a hard link, another path.
  virtual std::string other_name(const std::string& file) = 0;
  // `name` is made to lead to `file` (a link put in its place).
  virtual void lead_to(const std::string& name, const std::string& file) = 0;
  // How many names the folder of the world's files holds.
  virtual std::size_t names() = 0;
  virtual std::string directory() = 0;
  // No such file, in a directory that exists.
  virtual std::string missing_file() = 0;
  // A file in a directory that does not exist.
  virtual std::string in_missing_directory() = 0;
  // A character device that takes every byte (the null device).
  virtual std::string device() = 0;
  // A file that takes fewer bytes than are written to it (a full disk);
  // empty where the system has none to offer.
  virtual std::string full_file() = 0;
};

// Runs every case; failures are reported as GoogleTest failures.
void check_files_contract(FilesWorld& world);

}  // namespace txt2
