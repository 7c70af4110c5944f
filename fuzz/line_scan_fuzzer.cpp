// The line copies against a plain model, one byte at a time, on arbitrary
// blocks: where a line stops (CR, LF, 0x1A), where the first of a target's
// marks is among the bytes copied, that the bytes copied are the line's,
// and that a line without marks whose edges the marks pass is one its rule
// passes; the copies of a line deep in its block as well, where one starts
// deep enough. The bytes behind a block's end, which the scans may load, are
// arbitrary too: they must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "lineconv/target_format.h"
#include "text/blocks.h"
#include "text/line_stops.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // The first byte sets where the scans start, the second how many bytes
  // from the end are the junk behind the block, the third how many bytes a
  // copy takes at most.
  const std::size_t junk = std::min<std::size_t>(data[1] % (txt2::kScanSlack + 1), size - 3);
  const std::size_t end = size - 3 - junk;
  std::vector<std::uint8_t> bytes(data + 3, data + size);
  bytes.resize(end + txt2::kScanSlack, 0xFF);  // the room a block keeps behind it
  const std::size_t start = end == 0 ? 0 : data[0] % (end + 1);
  const std::size_t room = data[2];
  std::vector<std::uint8_t> out(room + txt2::kCopySlack);

  // Every stop, from the start on, as a line reader meets them.
  for (std::size_t from = start; from <= end;) {
    std::size_t stop = txt2::find_line_stop(bytes.data(), from, end);
    check(stop == txt2::find_line_stop_bytewise(bytes.data(), from, end));
    const std::size_t copied = std::min(stop - from, room);
    check(txt2::copy_to_stop(bytes.data(), from, end, out.data(), room) == stop);
    check(std::memcmp(out.data(), bytes.data() + from, copied) == 0);
    if (room > 0 && end - from >= txt2::deep_copy_reach(room)) {
      std::fill(out.begin(), out.end(), 0);
      check(txt2::copy_to_stop_deep(bytes.data() + from, bytes.data() + end, out.data(), room) ==
            stop - from);
      check(std::memcmp(out.data(), bytes.data() + from, copied) == 0);
    }
    for (std::size_t f = 0; f < std::size(txt2::line_formats); ++f) {
      const txt2::TargetFormat* format = txt2::line_formats[f];
      if (format->rule == nullptr) continue;
      const txt2::LineMarks& marks = format->rule->marks;
      const txt2::LineScan model = txt2::scan_line_bytewise(bytes.data(), from, end, room, marks);
      std::fill(out.begin(), out.end(), 0);
      const txt2::LineScan fast = marks.copy(bytes.data(), from, end, out.data(), room);
      check(fast.stop == model.stop && fast.mark == model.mark);
      check(std::memcmp(out.data(), bytes.data() + from, copied) == 0);
      if (room > 0 && end - from >= txt2::deep_copy_reach(room)) {
        // The same copy of a line deep enough in the block.
        std::fill(out.begin(), out.end(), 0);
        const txt2::LineScan deep =
            marks.copy_deep(bytes.data() + from, bytes.data() + end, out.data(), room);
        check(deep.stop == model.stop - from && deep.mark == model.mark - from);
        check(std::memcmp(out.data(), bytes.data() + from, copied) == 0);
      }
      // A line (at most 255 characters) without marks and with edges the
      // marks pass, the rule passes.
      std::size_t length = std::min<std::size_t>(stop - from, 255);
      const std::uint8_t* line = bytes.data() + from;
      // The quick test of the edges misses none the whole one finds.
      if (length > 0 && marks.edges_looked_at(line, length)) {
        check(marks.edges_may_be_looked_at(line, length));
      }
      if (marks.first_mark(line, length) == length && !marks.edges_looked_at(line, length)) {
        std::string_view text(reinterpret_cast<const char*>(line), length);
        check(format->rule->shows(text, length));
      }
    }
    from = stop + 1;
  }
  return 0;
}
