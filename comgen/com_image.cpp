#include "comgen/com_image.h"

#include <cstring>

namespace txt2 {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::size_t kCharacterAt = 3;  // the byte in MOV DL,c

// Fills records of a size known at compile time straight into the image,
// so that each is a few stores. A run with room for twice its records
// (each byte a lone LF at worst) is filled without a room test per byte.
template <std::size_t kSize>
bool fill_records(ComImage& image, std::string_view bytes) {
  std::uint8_t* out = image.bytes.get() + image.size;
  std::uint8_t* const end = image.bytes.get() + records_that_fit(kSize) * kSize;
  std::uint8_t record[kSize];
  std::memcpy(record, image.record, kSize);
  std::uint8_t previous = image.previous;
  bool fits = true;
  auto put = [&](std::uint8_t c) {
    std::memcpy(out, record, kSize);
    out[kCharacterAt] = c;
    out += kSize;
  };
  if (static_cast<std::size_t>(end - out) / kSize >= 2 * bytes.size()) {
    for (char ch : bytes) {
      auto c = static_cast<std::uint8_t>(ch);
      if (c == kLf && previous != kCr) put(kCr);
      put(c);
      previous = c;
    }
  } else {
    for (char ch : bytes) {
      auto c = static_cast<std::uint8_t>(ch);
      std::size_t needed = (c == kLf && previous != kCr ? 2 : 1) * kSize;
      if (static_cast<std::size_t>(end - out) < needed) {
        fits = false;
        break;
      }
      if (needed > kSize) put(kCr);
      put(c);
      previous = c;
    }
  }
  image.size = static_cast<std::size_t>(out - image.bytes.get());
  image.previous = previous;
  return fits;
}

}  // namespace

ComImage start_image(std::string_view delay_code) {
  ComImage image;
  image.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(kComImageLimit);
  const std::uint8_t character[kCharacterRecordSize] = {0xB4, 0x02, 0xB2, 0x00, 0xCD, 0x21};
  std::memcpy(image.record, character, kCharacterRecordSize);
  std::memcpy(image.record + kCharacterRecordSize, delay_code.data(), delay_code.size());
  image.record_size = kCharacterRecordSize + delay_code.size();
  return image;
}

bool add_records(ComImage& image, std::string_view bytes) {
  return image.record_size == kCharacterRecordSize
             ? fill_records<kCharacterRecordSize>(image, bytes)
             : fill_records<kPausedRecordSize>(image, bytes);
}

void end_image(ComImage& image) {
  std::memcpy(image.bytes.get() + image.size, kEndRecord.data(), kEndRecord.size());
  image.size += kEndRecord.size();
}

}  // namespace txt2
