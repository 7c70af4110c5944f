// The fast line scans against a plain model, one byte at a time, on
// arbitrary blocks: where a line stops (CR, LF, 0x1A), where the first of a
// target's marks is, and that a line the marks pass is one its rule passes.
// The bytes behind a block's end, which the scans may load, are arbitrary
// too: they must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
  if (size < 2) return 0;
  // The first byte sets where the scans start, the second how many bytes
  // from the end are the junk behind the block.
  const std::size_t junk = std::min<std::size_t>(data[1] % (txt2::kScanSlack + 1), size - 2);
  const std::size_t end = size - 2 - junk;
  std::vector<std::uint8_t> bytes(data + 2, data + size);
  bytes.resize(end + txt2::kScanSlack, 0xFF);  // the room a block keeps behind it
  const std::size_t start = end == 0 ? 0 : data[0] % (end + 1);

  // Every stop, from the start on, as a line reader meets them.
  for (std::size_t from = start; from <= end;) {
    std::size_t stop = txt2::find_line_stop(bytes.data(), from, end);
    check(stop == txt2::find_line_stop_bytewise(bytes.data(), from, end));
    for (const txt2::TargetFormat* format : txt2::line_formats) {
      if (format->marks == nullptr) continue;
      const txt2::LineMarks& marks = *format->marks;
      txt2::LineScan fast = txt2::scan_line(bytes.data(), from, end, marks);
      txt2::LineScan model = txt2::scan_line_bytewise(bytes.data(), from, end, marks);
      check(fast.stop == model.stop && fast.mark == model.mark);
      // A line (at most 255 characters) that the marks pass, the rule passes.
      std::size_t length = std::min<std::size_t>(stop - from, 255);
      bool marked = model.mark < from + length;
      if (!marks.must_look(bytes.data() + from, length, marked)) {
        std::string_view line(reinterpret_cast<const char*>(bytes.data() + from), length);
        check(format->shows_exactly(line));
      }
    }
    from = stop + 1;
  }
  return 0;
}
