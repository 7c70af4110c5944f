// Files written as text or bytes: a device in 128-byte blocks and at the end
// of every writing operation, a regular file or a pipe in large blocks where
// its owner gives the room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/platform.h"
#include "text/text_input.h"

namespace txt2 {

struct OutputRoom;

struct TextOutput {
  // Opens a file by its whole name for writing; an empty name or "-" is the
  // standard output, which the system has open already. A regular file is
  // written into a new file that takes its name when the run has completed
  // (FileSystem::create). A file written in place keeps its bytes until the
  // first block is handed over to it (or the output is closed empty): only
  // then is it cut to 0 bytes.
  [[nodiscard]] ErrorNumber create(Platform& system, std::string_view name);
  [[nodiscard]] ErrorNumber write_text(std::string_view text);
  // The text followed by CR LF.
  [[nodiscard]] ErrorNumber write_line(std::string_view text);
  // The pieces one after the other, then CR LF: one writing operation.
  [[nodiscard]] ErrorNumber write_line(std::span<const std::string_view> pieces);
  // Where a line of up to kLineRoom bytes may be put together in place, to be
  // written with write_in_place.
  std::uint8_t* line_room() { return bytes() + fill; }
  // The `size` bytes put at line_room(): one writing operation.
  [[nodiscard]] ErrorNumber write_in_place(std::size_t size) {
    // A line that leaves the block short of full, to a file, is only counted.
    if (is_open && !is_device && fill + size < capacity()) {
      fill += size;
      return kOk;
    }
    return write_in_place_handing_over(size);
  }
  // Hands over the pending bytes; releases the file when it was created by name.
  [[nodiscard]] ErrorNumber close();
  // Ends the output before it has begun: nothing pending is handed over,
  // an existing file is not cut, the new file made for it is removed, and
  // the file is released.
  void abandon();
  // Releases the file as it stands: nothing pending handed over, nothing cut.
  void release();
  // For a run that ends by a run-time error: hands over the whole 128-byte
  // blocks of the pending bytes, so that the file holds every block of 128
  // bytes written before the error, as if each had been handed over when it
  // was full. Nothing once a hand-over has failed.
  void hand_over_whole_blocks();

  Platform* platform = nullptr;
  bool is_open = false;
  bool owns_handle = false;  // created by name, released at close
  bool is_device = false;    // a character device gets every write at once
  bool created = false;      // written into a new file the run made
  bool cut_pending = false;  // an existing regular file, cut at the first hand-over
  bool failed = false;       // a hand-over failed: nothing more is handed over
  Handle handle = -1;
  // The bytes not yet handed over (less than a block), with room behind them
  // for a whole line and some to spare. A line is at most 255 characters and
  // CR LF (257 bytes), but a line converter copies its prefix and suffix as
  // whole 16-byte words, and a suffix word stored behind a text that ends at
  // byte 255 reaches byte 271; 288 is that rounded up to 32-byte words.
  static constexpr std::size_t kLineRoom = 288;
  static_assert(kLineRoom >= kMaxStringLength + 2);
  std::uint8_t block[kBlockSize + kLineRoom] = {};
  std::size_t fill = 0;
  // Given before create: a sink that is no device (a regular file, a pipe)
  // is then written in large blocks there.
  OutputRoom* room = nullptr;
  bool large = false;  // this output gathers its bytes in the room

  // The block in use and how many bytes it gathers before it is handed over.
  inline std::uint8_t* bytes();

 private:
  [[nodiscard]] ErrorNumber write_in_place_handing_over(std::size_t size);

 public:
  std::size_t capacity() const { return large ? kLargeBlockSize : kBlockSize; }
};

// Room for one large block and a line behind it, which the owner of a
// TextOutput gives it.
struct OutputRoom {
  alignas(64) std::uint8_t bytes[kLargeBlockSize + TextOutput::kLineRoom];
};

inline std::uint8_t* TextOutput::bytes() {
  return large ? room->bytes : block;
}

}  // namespace txt2
