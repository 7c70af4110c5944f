// The COM image of a text: one record per byte, then the end record. It
// never grows past the largest COM program DOS loads. The text is kept as
// it is read and its records counted; the image is made from it a block of
// records at a time as it is written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/text_output.h"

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
  // The bytes that have records; never more than there are records.
  std::array<std::uint8_t, records_that_fit(kCharacterRecordSize)> text;
  std::size_t text_size = 0;
  std::size_t record_count = 0;  // the records of those bytes (a lone LF has two)
  std::size_t record_size = kCharacterRecordSize;
  // Every record of this image, its character's byte left to fill in.
  std::uint8_t record_pattern[kPausedRecordSize] = {};
  std::uint8_t previous = 0;  // the last byte kept
};

// An empty image whose records end with `delay_code` (empty for no pause).
void start_image(ComImage& image, std::string_view delay_code);

// Adds a record for each byte, and one for a CR before each LF that does
// not follow a CR, so that DOS ends the line with CR LF. False, keeping the
// bytes before it, at the first byte whose records do not fit.
bool add_records(ComImage& image, std::string_view bytes);

// Writes the records, then the end record, for which room is always kept.
ErrorNumber write_image(const ComImage& image, TextOutput& output);

}  // namespace txt2
