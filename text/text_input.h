// Files read as text: lines ending at CR LF, CR or LF alone, 0x1A ending
// the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "strings/bounded_string.h"
#include "text/blocks.h"
#include "text/line_stops.h"
#include "text/text_decoder.h"
#include "platform/platform.h"

namespace txt2 {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kEndOfText = 0x1A;

// Room for one large block, which the owner of a TextInput gives it, with
// the room a decoder reads the file into besides.
struct InputRoom {
  alignas(64) std::uint8_t bytes[kDecodeGap + kLargeBlockSize + kScanSlack];
};

struct TextInput {
  enum class Source : std::uint8_t { kFile, kKeyboard };

  // Opens a file by its whole name; an empty name or "-" is the standard
  // input, which the system has open already.
  [[nodiscard]] ErrorNumber open(Platform& system, std::string_view name);
  // At most `limit` characters of the current line, its end not consumed.
  [[nodiscard]] ErrorNumber read_text(std::size_t limit, BoundedString& text);
  [[nodiscard]] ErrorNumber read_line(BoundedString& line);
  // At most `limit` characters of the line copied to `text` (`size` tells
  // how many), the rest of the line and its end consumed. The copy stores
  // whole words: `text` has room for `limit` + kCopySlack bytes.
  [[nodiscard]] ErrorNumber read_line(std::size_t limit, std::uint8_t* text, std::size_t& size) {
    if (const std::size_t from = position; from + 1 < valid) {
      const std::size_t stop = copy_to_stop(bytes(), from, valid, text, limit);
      if (take_whole_line(from, stop, limit, size)) return kOk;
    }
    return read_line_across(limit, text, size);
  }
  // The same, and `mark` tells where the first mark of `marks` among the
  // characters copied is (`size` when none): found in the pass that copies
  // the line and finds its end.
  [[nodiscard]] ErrorNumber read_line(std::size_t limit, std::uint8_t* text, std::size_t& size,
                                      const LineMarks& marks, std::size_t& mark) {
    if (const std::size_t from = position; from + 1 < valid) {
      const LineScan scan = marks.copy(bytes(), from, valid, text, limit);
      if (take_whole_line(from, scan.stop, limit, size)) {
        mark = scan.mark < scan.stop ? scan.mark - from : size;
        return kOk;
      }
    }
    return read_line_across(limit, text, size, marks, mark);
  }
  // The next piece of the current line, at most `limit` characters, copied
  // to `text` (`size` tells how many; room for `limit` + kCopySlack bytes);
  // `last` tells whether the line ends with it, its end then consumed. A
  // line of any length is read so in pieces.
  [[nodiscard]] ErrorNumber read_piece(std::size_t limit, std::uint8_t* text, std::size_t& size,
                                       bool& last) {
    // The piece and the byte behind it in the block: the common case, inline.
    if (const std::size_t from = position; from + 1 < valid) {
      const std::uint8_t* const block = bytes();
      const std::size_t end = valid - from > limit ? from + limit : valid;
      // The stop is looked for up to the piece's end, not past it.
      const std::size_t stop = copy_to_stop(block, from, end, text, limit);
      if (stop + 1 < valid) {
        size = stop - from;
        const std::uint8_t byte = block[stop];
        last = is_line_stop(byte);  // or the line goes on past the limit
        // A CR takes one LF behind it along: CR LF is one line end. 0x1A stays.
        position = !last || byte == kEndOfText
                       ? stop
                       : stop + 1 + (byte == kCarriageReturn && block[stop + 1] == kLineFeed);
        return kOk;
      }
    }
    return read_piece_across(limit, text, size, last);
  }
  // The bytes waiting up to the next 0x1A, consumed at once: a run of the
  // block (the next one is fetched when it is used up), valid until the next
  // operation. Empty when at_end holds.
  [[nodiscard]] ErrorNumber read_bytes(std::string_view& bytes);
  // The next byte, whatever it is; 0x1A when no byte is left.
  [[nodiscard]] ErrorNumber read_char(std::uint8_t& byte);
  // True when no byte is left or the next one is 0x1A.
  [[nodiscard]] ErrorNumber at_end(bool& end) {
    // A byte waiting in the block is the answer; otherwise the next block.
    if (is_open && position < valid) {
      end = bytes()[position] == kEndOfText;
      return kOk;
    }
    return at_end_fetched(end);
  }
  // True when the current line has no character left: no byte is left, or
  // the next one is CR, LF or 0x1A. With read_text, and read_line to consume
  // the end, a line of any length is read in pieces.
  [[nodiscard]] ErrorNumber at_line_end(bool& end);
  // Releases the file when it was opened by name.
  [[nodiscard]] ErrorNumber close();

  Platform* platform = nullptr;
  Source source = Source::kFile;
  bool is_open = false;
  bool owns_handle = false;  // opened by name, released at close
  Handle handle = -1;
  // Given before open: a file that is no device (a regular file, a pipe) is
  // then read in large blocks there; the keyboard and devices always use
  // `block`.
  InputRoom* room = nullptr;
  bool large = false;  // this open reads into the room
  std::uint8_t block[kDecodeGap + kBlockSize + kScanSlack] = {};
  std::size_t position = 0;  // next byte of the block
  std::size_t valid = 0;     // bytes of the block fetched

  // The block in use and how much it holds at most.
  std::uint8_t* bytes() { return large ? room->bytes : block; }
  std::size_t capacity() const { return large ? kLargeBlockSize : kBlockSize; }
  // A file whose fetch yielded no byte has none left: it is never asked
  // again, so one end-of-file typed at a terminal ends the text.
  bool exhausted = false;
  // When set, the file is UTF-8 and its blocks come converted to a code page.
  TextDecoder* decoder = nullptr;
  // Given before open, for a text read as it is: each block is looked at for
  // a letter written in UTF-8 (a Latin letter of two bytes, such as those of
  // Polish), until `utf8_seen` tells that one was found.
  bool look_for_utf8 = false;
  bool utf8_seen = false;
  // The keyboard's source: edits one line into the block (room for 128
  // bytes), its characters followed by CR LF, and gives how many bytes.
  std::size_t (*edit_line)(Platform& platform, std::uint8_t* block) = nullptr;

 private:
  // Makes sure a byte of the block is waiting, fetching the next block when
  // the last one is used up. False when no byte is left.
  bool fill(ErrorNumber& error) { return position < valid || fetch(error); }
  bool fetch(ErrorNumber& error);
  // A line copied from the block from `from` up to its stop `stop`, taken
  // whole when its end is in the block, a CR with the byte behind it (the
  // common case, kept inline): false when it must be read across blocks.
  bool take_whole_line(std::size_t from, std::size_t stop, std::size_t limit, std::size_t& size) {
    if (stop + 1 >= valid) return false;
    const std::uint8_t* const block = bytes();
    const std::uint8_t end = block[stop];
    // A CR takes one LF behind it along: CR LF is one line end. 0x1A stays.
    position = end == kEndOfText
                   ? stop
                   : stop + 1 + (end == kCarriageReturn && block[stop + 1] == kLineFeed);
    size = stop - from < limit ? stop - from : limit;
    return true;
  }
  // The same reads for a line that goes on in the next block, or whose end
  // may: the same copy again, from the same place, block by block.
  [[nodiscard]] ErrorNumber read_line_across(std::size_t limit, std::uint8_t* text,
                                             std::size_t& size);
  [[nodiscard]] ErrorNumber read_piece_across(std::size_t limit, std::uint8_t* text,
                                              std::size_t& size, bool& last);
  [[nodiscard]] ErrorNumber read_line_across(std::size_t limit, std::uint8_t* text,
                                             std::size_t& size, const LineMarks& marks,
                                             std::size_t& mark);
  [[nodiscard]] ErrorNumber at_end_fetched(bool& end);
  // The first byte from `from` on (a byte of the block) that ends a line,
  // or `valid` when none does.
  std::size_t line_end_from(std::size_t from);
  // Hands `take` each run of the line's text up to `limit` characters; the
  // second also consumes the rest of the line and its end.
  template <class Take>
  [[nodiscard]] ErrorNumber read_runs(std::size_t limit, Take take);
  template <class Take, class Find>
  [[nodiscard]] ErrorNumber read_line_runs(std::size_t limit, Take take, Find find);
  // Consumes the line end that stops the line at `position`, if any: a CR
  // takes one LF behind it along.
  void consume_line_end(ErrorNumber& error);
  // Reads a line into `text` up to `limit` characters: `copy(from, room,
  // out)` copies from the block and gives the stop.
  template <class Copy>
  [[nodiscard]] ErrorNumber read_line_copied(std::size_t limit, std::size_t& size, Copy copy);
};

}  // namespace txt2
