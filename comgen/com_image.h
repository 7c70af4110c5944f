// The COM image of a text, built in memory: one record per byte, then the
// end record. It never grows past the largest COM program DOS loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace txt2 {

// DOS loads a COM program into one 64 KiB segment that also holds its
// 256-byte prefix and, at the top, the stack.
constexpr std::size_t kComImageLimit = 65024;

// MOV AH,02h; MOV DL,c; INT 21h.
constexpr std::size_t kCharacterRecordSize = 6;
// The same, then the delay code: MOV AH,86h; MOV CX,pause; INT 15h.
constexpr std::size_t kPausedRecordSize = 13;
// MOV AH,4Ch; INT 21h.
constexpr std::string_view kEndRecord = "\xB4\x4C\xCD\x21";

// How many records of a size fit beside the end record.
constexpr std::size_t records_that_fit(std::size_t record_size) {
  return (kComImageLimit - kEndRecord.size()) / record_size;
}

// 10836 without a pause, 5001 with one.
constexpr std::size_t max_records(int pause) {
  return records_that_fit(pause == 0 ? kCharacterRecordSize : kPausedRecordSize);
}

struct ComImage {
  std::unique_ptr<std::uint8_t[]> bytes;  // kComImageLimit of them
  std::size_t size = 0;
  std::size_t record_size = kCharacterRecordSize;
  std::uint8_t record[kPausedRecordSize] = {};  // the record, its byte to be filled in
  std::uint8_t previous = 0;                    // the byte of the last record
};

// An empty image whose records end with `delay_code` (empty for no pause).
ComImage start_image(std::string_view delay_code);

// Appends a record for each byte, and one for a CR before each LF that
// does not follow a CR, so that DOS ends the line with CR LF. False, with
// the image unchanged from some record on, when the records do not all fit.
bool add_records(ComImage& image, std::string_view bytes);

// Appends the end record, for which room is always kept.
void end_image(ComImage& image);

inline std::string_view image_bytes(const ComImage& image) {
  return {reinterpret_cast<const char*>(image.bytes.get()), image.size};
}

}  // namespace txt2
