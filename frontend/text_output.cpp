/*
 * Gathers written bytes in a block and passes it to the file system when it is full, when a device
 * is written to, or at close. Each write goes through append and then finish, and both rely on
 * hand_over to empty the block. For a disk file the last partial block goes out only at close, so
 * an error such as a full disk may first show in the result of close.
 */
#include "frontend/text_output.h"

#include <algorithm>
#include <cstring>

#include "frontend/names.h"

namespace txt2 {
namespace {

// Hands the block to the file system. A disk file that takes only part of
// it is full (101); a device takes the rest in further calls.
ErrorNumber hand_over(TextOutput& output) {
  // fill stays fixed while done grows: a device that takes 100 of 128 bytes is offered the other
  // 28 next. Every way out sets fill to 0, so bytes that failed are dropped and a later close does
  // not send them again.
  std::size_t done = 0;
  while (done < output.fill) {
    std::size_t written = 0;
    ErrorNumber e = output.platform->files.write(output.handle, output.block + done,
                                                 output.fill - done, written);
    if (e != kOk) {
      output.fill = 0;
      return e;
    }
    done += written;
    // A device that takes nothing counts as an error too, or the loop would never end.
    if (done < output.fill && (!output.is_device || written == 0)) {
      output.fill = 0;
      return kDiskWriteError;
    }
  }
  output.fill = 0;
  return kOk;
}

ErrorNumber append(TextOutput& output, std::string_view bytes) {
  while (!bytes.empty()) {
    // A full block is emptied at once, so there is room here and n is at least 1. With fill at
    // 120, 200 bytes go in as 8, 128 and 64.
    std::size_t n = std::min(bytes.size(), kBlockSize - output.fill);
    std::memcpy(output.block + output.fill, bytes.data(), n);
    output.fill += n;
    bytes.remove_prefix(n);
    if (output.fill == kBlockSize) {
      if (ErrorNumber e = hand_over(output); e != kOk) return e;
    }
  }
  return kOk;
}

// Ends one writing operation: a device is passed its bytes at once.
ErrorNumber finish(TextOutput& output) {
  if (output.is_device && output.fill > 0) return hand_over(output);
  return kOk;
}

}  // namespace

ErrorNumber TextOutput::create(Platform& system, std::string_view name) {
  // Must come before platform and handle are replaced, since close still needs the old ones. It
  // also leaves is_open false, so a failure below leaves the output closed.
  if (is_open) close();
  platform = &system;
  fill = 0;
  if (names_standard_handle(name)) {
    handle = system.files.standard_output_handle();
    owns_handle = false;
  } else {
    if (!name_fits(name)) return kPathNotFound;
    Handle created;
    if (ErrorNumber e = system.files.create(name, created); e != kOk) return e;
    handle = created;
    owns_handle = true;
  }
  // Asked for the standard output as well, which may be a screen or redirected to a file.
  is_device = system.files.is_device(handle);
  is_open = true;
  return kOk;
}

ErrorNumber TextOutput::write_text(std::string_view text) {
  if (!is_open) return kNotOpenForOutput;
  if (ErrorNumber e = append(*this, text); e != kOk) return e;
  return finish(*this);
}

ErrorNumber TextOutput::write_line(std::string_view text) {
  return write_line(std::span<const std::string_view>(&text, 1));
}

ErrorNumber TextOutput::write_line(std::span<const std::string_view> pieces) {
  if (!is_open) return kNotOpenForOutput;
  for (std::string_view piece : pieces) {
    if (ErrorNumber e = append(*this, piece); e != kOk) return e;
  }
  if (ErrorNumber e = append(*this, "\r\n"); e != kOk) return e;
  // Only now, so that a device gets short pieces and their line end in one call: "ab" and "c" go
  // out as the five bytes "abc\r\n".
  return finish(*this);
}

ErrorNumber TextOutput::write_byte(std::uint8_t byte) {
  if (!is_open) return kNotOpenForOutput;
  char c = static_cast<char>(byte);
  if (ErrorNumber e = append(*this, std::string_view(&c, 1)); e != kOk) return e;
  return finish(*this);
}

ErrorNumber TextOutput::close() {
  if (!is_open) return kFileNotOpen;
  ErrorNumber error = hand_over(*this);
  is_open = false;
  // The standard output handle was not created here and stays open.
  if (owns_handle) {
    owns_handle = false;
    ErrorNumber e = platform->files.close(handle);
    // The first error wins: a failed last block is not hidden by a close that works.
    if (error == kOk) error = e;
  }
  return error;
}

}  // namespace txt2
