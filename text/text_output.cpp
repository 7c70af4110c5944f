#include "text/text_output.h"

#include <cstring>

#include "text/names.h"

namespace txt2 {
namespace {

// Hands bytes to the file system as one block. A disk file that takes only
// part of them is full (101); a device takes the rest in further calls.
ErrorNumber write_bytes(TextOutput& output, const std::uint8_t* bytes, std::size_t size) {
  if (output.cut_pending && size > 0) {
    output.cut_pending = false;
    if (ErrorNumber e = output.platform->files.truncate(output.handle); e != kOk) return e;
  }
  std::size_t done = 0;
  while (done < size) {
    std::size_t written = 0;
    ErrorNumber e = output.platform->files.write(output.handle, bytes + done, size - done, written);
    if (e != kOk) return e;
    done += written;
    if (done < size && (!output.is_device || written == 0)) return kDiskWriteError;
  }
  return kOk;
}

ErrorNumber write_block(TextOutput& output, const std::uint8_t* bytes, std::size_t size) {
  ErrorNumber e = write_bytes(output, bytes, size);
  if (e != kOk) output.failed = true;
  return e;
}

// Hands the block to the file system; it is empty afterwards, whatever came of it.
ErrorNumber hand_over(TextOutput& output) {
  std::size_t size = output.fill;
  output.fill = 0;
  return write_block(output, output.bytes(), size);
}

// The bytes go into the block, and each block filled is handed over; whole
// blocks of bytes met while the block is empty are handed over from where
// they are, which writes the very same blocks.
inline ErrorNumber append(TextOutput& output, const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return kOk;
  const std::size_t capacity = output.capacity();
  std::uint8_t* const block = output.bytes();
  std::size_t room = capacity - output.fill;
  if (size < room) {
    std::memcpy(block + output.fill, bytes, size);
    output.fill += size;
    return kOk;
  }
  std::memcpy(block + output.fill, bytes, room);
  output.fill = capacity;
  bytes += room;
  size -= room;
  if (ErrorNumber e = hand_over(output); e != kOk) return e;
  for (; size >= capacity; bytes += capacity, size -= capacity) {
    if (ErrorNumber e = write_block(output, bytes, capacity); e != kOk) return e;
  }
  std::memcpy(block, bytes, size);
  output.fill = size;
  return kOk;
}

inline ErrorNumber append(TextOutput& output, std::string_view bytes) {
  return append(output, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Ends one writing operation: a device is passed its bytes at once.
ErrorNumber finish(TextOutput& output) {
  if (output.is_device && output.fill > 0) return hand_over(output);
  return kOk;
}

}  // namespace

ErrorNumber TextOutput::create(Platform& system, std::string_view name) {
  // A file still open is let go first; how its close went is not this one's.
  if (is_open) static_cast<void>(close());
  platform = &system;
  fill = 0;
  created = false;
  cut_pending = false;
  failed = false;
  large = false;
  auto create = [&](Handle& opened) { return system.files.create(name, opened, created); };
  if (ErrorNumber e = open_name(system.files, name, &FileSystem::standard_output_handle, create,
                                handle, owns_handle);
      e != kOk) {
    return e;
  }
  cut_pending = owns_handle && !created && system.files.is_regular_file(handle);
  is_device = system.files.is_device(handle);
  large = room != nullptr && !is_device;
  // A signal that ends the run hands over the whole blocks still waiting.
  if (large) system.files.note_waiting_bytes(handle, room->bytes, &fill);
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
  // A line that leaves a file's block short of full is put in at once.
  std::size_t size = 2;
  for (std::string_view piece : pieces) size += piece.size();
  if (!is_device && fill + size < capacity()) {
    std::uint8_t* at = bytes() + fill;
    for (std::string_view piece : pieces) {
      std::memcpy(at, piece.data(), piece.size());
      at += piece.size();
    }
    at[0] = kCarriageReturn;
    at[1] = kLineFeed;
    fill += size;
    return kOk;
  }
  for (std::string_view piece : pieces) {
    if (ErrorNumber e = append(*this, piece); e != kOk) return e;
  }
  if (ErrorNumber e = append(*this, "\r\n"); e != kOk) return e;
  return finish(*this);
}

ErrorNumber TextOutput::write_in_place_handing_over(std::size_t size) {
  if (!is_open) return kNotOpenForOutput;
  std::size_t end = fill + size;
  std::size_t done = 0;
  const std::size_t block_size = capacity();
  std::uint8_t* const block = bytes();
  // Bytes being handed over are not waiting any more: a signal meanwhile
  // must not hand them over a second time.
  if (end >= block_size) fill = 0;
  for (; end - done >= block_size; done += block_size) {
    if (ErrorNumber e = write_block(*this, block + done, block_size); e != kOk) {
      fill = 0;
      return e;
    }
  }
  // The rest moved to the block's start before it counts as waiting.
  if (done > 0) std::memmove(block, block + done, end - done);
  fill = end - done;
  return finish(*this);
}

ErrorNumber TextOutput::close() {
  if (!is_open) return kFileNotOpen;
  ErrorNumber error = hand_over(*this);
  // A complete output of no bytes replaces the old one too.
  if (error == kOk && cut_pending) {
    cut_pending = false;
    error = platform->files.truncate(handle);
  }
  is_open = false;
  if (large) platform->files.note_waiting_bytes(handle, nullptr, nullptr);
  if (owns_handle) {
    owns_handle = false;
    ErrorNumber e = platform->files.close(handle);
    if (error == kOk) error = e;
  }
  return error;
}

void TextOutput::abandon() {
  bool remove = is_open && owns_handle;
  release();
  if (remove) platform->files.discard_output();
}

void TextOutput::hand_over_whole_blocks() {
  if (!is_open || failed) return;
  std::size_t whole = fill / kBlockSize * kBlockSize;
  if (whole == 0) return;
  std::uint8_t* const block = bytes();
  // Not waiting any more once being handed over, so that a signal meanwhile
  // cannot hand them over twice.
  const std::size_t rest = fill - whole;
  fill = 0;
  if (write_block(*this, block, whole) != kOk) return;
  std::memmove(block, block + whole, rest);
  fill = rest;
}

void TextOutput::release() {
  if (!is_open) return;
  fill = 0;
  cut_pending = false;
  created = false;
  is_open = false;
  if (large) platform->files.note_waiting_bytes(handle, nullptr, nullptr);
  if (owns_handle) {
    owns_handle = false;
    // Let go as it stands: nothing is written, so no close error is asked.
    static_cast<void>(platform->files.close(handle));
  }
}

}  // namespace txt2
