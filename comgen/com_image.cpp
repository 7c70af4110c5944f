#include "comgen/com_image.h"

#include <algorithm>
#include <cstring>

namespace txt2 {
namespace {

constexpr std::size_t kCharacterAt = 3;  // the byte in MOV DL,c

// The image is written in pieces of this many bytes, a whole number of
// blocks, so that it reaches the file in exactly the blocks a byte-wise
// write would hand over.
constexpr std::size_t kPiece = 12 * kBlockSize;

// Makes the records of the text a piece at a time, the record's size known
// at compile time so that each is a few stores, and writes the pieces.
template <std::size_t kSize>
ErrorNumber write_records(const ComImage& image, TextOutput& output) {
  // Room for a piece and for the records of the bytes that may pass it.
  constexpr std::size_t kBytesPerRound = 16;
  std::uint8_t buffer[kPiece + 2 * kSize * kBytesPerRound + kEndRecord.size()];
  std::uint8_t* out = buffer;
  std::uint8_t record[kSize];
  std::memcpy(record, image.record, kSize);
  auto put = [&](std::uint8_t c) {
    std::memcpy(out, record, kSize);
    out[kCharacterAt] = c;
    out += kSize;
  };
  const std::uint8_t* text = image.text.data();
  const std::uint8_t* const end = text + image.text_size;
  std::uint8_t previous = 0;
  while (text < end) {
    // A round of bytes, each a lone LF (two records) at worst, then the
    // test whether a piece is full.
    const std::uint8_t* round_end = text + std::min<std::size_t>(kBytesPerRound, end - text);
    for (; text < round_end; ++text) {
      std::uint8_t c = *text;
      if (c == kLineFeed && previous != kCarriageReturn) put(kCarriageReturn);
      put(c);
      previous = c;
    }
    if (out - buffer >= static_cast<std::ptrdiff_t>(kPiece)) {
      std::string_view piece(reinterpret_cast<const char*>(buffer), kPiece);
      if (ErrorNumber e = output.write_text(piece); e != kOk) return e;
      std::size_t rest = static_cast<std::size_t>(out - buffer) - kPiece;
      std::memmove(buffer, buffer + kPiece, rest);
      out = buffer + rest;
    }
  }
  std::memcpy(out, kEndRecord.data(), kEndRecord.size());
  out += kEndRecord.size();
  return output.write_text(std::string_view(reinterpret_cast<const char*>(buffer),
                                              static_cast<std::size_t>(out - buffer)));
}

}  // namespace

void start_image(ComImage& image, std::string_view delay_code) {
  image.text_size = 0;
  image.records = 0;
  image.previous = 0;
  const std::uint8_t character[kCharacterRecordSize] = {0xB4, 0x02, 0xB2, 0x00, 0xCD, 0x21};
  std::memcpy(image.record, character, kCharacterRecordSize);
  std::memcpy(image.record + kCharacterRecordSize, delay_code.data(), delay_code.size());
  image.record_size = kCharacterRecordSize + delay_code.size();
}

bool add_records(ComImage& image, std::string_view bytes) {
  const std::size_t most = records_that_fit(image.record_size);
  // A run with room for twice its records (each byte a lone LF at worst)
  // is taken whole: a record for each byte, and one for each LF that does
  // not follow a CR, found with memchr.
  if (most - image.records >= 2 * bytes.size()) {
    std::size_t records = image.records + bytes.size();
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (const void* found = std::memchr(at, kLineFeed, static_cast<std::size_t>(end - at))) {
      const char* lf = static_cast<const char*>(found);
      std::uint8_t before = lf == bytes.data() ? image.previous : static_cast<std::uint8_t>(lf[-1]);
      records += before != kCarriageReturn;
      at = lf + 1;
    }
    std::memcpy(image.text.data() + image.text_size, bytes.data(), bytes.size());
    image.text_size += bytes.size();
    image.records = records;
    image.previous = static_cast<std::uint8_t>(bytes.back());
    return true;
  }
  for (char ch : bytes) {
    auto c = static_cast<std::uint8_t>(ch);
    std::size_t needed = c == kLineFeed && image.previous != kCarriageReturn ? 2 : 1;
    if (most - image.records < needed) return false;
    image.text[image.text_size++] = c;
    image.records += needed;
    image.previous = c;
  }
  return true;
}

ErrorNumber write_image(const ComImage& image, TextOutput& output) {
  return image.record_size == kCharacterRecordSize
             ? write_records<kCharacterRecordSize>(image, output)
             : write_records<kPausedRecordSize>(image, output);
}

}  // namespace txt2
