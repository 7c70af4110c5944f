// The COM image of a text, in one of two forms. The records image is one
// record per typed character, then the end record; the compact image is a
// short loop with the typed characters behind it as data. Either never grows
// past the largest COM program DOS loads. The text is kept as it is read and
// its typed characters counted; the image is made from it a block at a time
// as it is written.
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
// Where DOS loads it in its segment, behind the prefix.
constexpr std::uint16_t kComOrigin = 0x100;

// MOV AH,02h; MOV DL,c; INT 21h.
constexpr std::size_t kCharacterRecordSize = 6;
// The same, then the delay code: MOV AH,86h; MOV CX,pause; INT 15h.
constexpr std::size_t kPausedRecordSize = 13;
// MOV AH,4Ch; INT 21h.
constexpr std::string_view kEndRecord = "\xB4\x4C\xCD\x21";

// The loop of a compact image (com_image.cpp), at any pause.
constexpr std::size_t kCompactCodeSize = 33;

// How many records of a size fit beside the end record.
constexpr std::size_t records_that_fit(std::size_t record_size) {
  return (kComImageLimit - kEndRecord.size()) / record_size;
}

// 10836 without a pause, 5001 with one.
constexpr std::size_t max_records(int pause) {
  return records_that_fit(pause == 0 ? kCharacterRecordSize : kPausedRecordSize);
}

// The characters a compact image holds behind its loop: 64991, at any pause.
constexpr std::size_t kCompactLimit = kComImageLimit - kCompactCodeSize;

struct ComImage {
  // The bytes that are typed; never more than the characters they type.
  std::array<std::uint8_t, kCompactLimit> text;
  std::size_t text_size = 0;
  // The characters those bytes type (a lone LF types two), and the most the
  // image holds.
  std::size_t typed = 0;
  std::size_t most = 0;
  bool compact = false;
  std::uint8_t pause = 0;
  std::size_t record_size = kCharacterRecordSize;
  // Every record of a records image, its character's byte left to fill in.
  std::uint8_t record_pattern[kPausedRecordSize] = {};
  std::uint8_t previous = 0;  // the last byte kept
};

// An empty records image whose records end with `delay_code` (empty for no
// pause).
void start_image(ComImage& image, std::string_view delay_code);

// An empty compact image that waits `pause` units after each character.
void start_compact_image(ComImage& image, int pause);

// Adds the bytes, each of which types itself, an LF that does not follow a
// CR typing a CR before it, so that DOS ends the line with CR LF. False,
// keeping the bytes before it, at the first byte whose characters do not fit.
bool add_records(ComImage& image, std::string_view bytes);

// Writes the image whole: the records and the end record, for which room
// is always kept, or the loop and the characters it types.
ErrorNumber write_image(const ComImage& image, TextOutput& output);

}  // namespace txt2
