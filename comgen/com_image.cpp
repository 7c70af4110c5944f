#include "comgen/com_image.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace txt2 {
namespace {

constexpr std::size_t kCharacterAt = 3;  // the byte in MOV DL,c

// The image is handed to the output this many bytes at a time, a whole
// number of blocks, so that it reaches the file in exactly the blocks a
// byte-wise write would hand over.
constexpr std::size_t kWriteSize = 12 * kBlockSize;

// MOV AH,02h; MOV DL,c; INT 21h, its character's byte left zero.
constexpr std::uint8_t kCharacterRecord[kCharacterRecordSize] = {0xB4, 0x02, 0xB2,
                                                                  0x00, 0xCD, 0x21};

// The bytes as the word they are stored as.
constexpr std::uint64_t word_of(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i) {
    int at = std::endian::native == std::endian::little ? i : 7 - i;
    word |= static_cast<std::uint64_t>(bytes[i]) << (8 * at);
  }
  return word;
}

// Records are written as whole words, each over the bytes the words of the
// one before wrote past its end: for each byte the first eight bytes of its
// character record (the last two zero), from one look-up.
constexpr std::array<std::uint64_t, 256> kRecordHeads = [] {
  std::array<std::uint64_t, 256> heads{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t bytes[8] = {};
    for (std::size_t i = 0; i < kCharacterRecordSize; ++i) bytes[i] = kCharacterRecord[i];
    bytes[kCharacterAt] = static_cast<std::uint8_t>(c);
    heads[static_cast<std::size_t>(c)] = word_of(bytes);
  }
  return heads;
}();

// What a paused record adds to the head word (the first two bytes of its
// delay code) and its last eight bytes.
struct DelayWords {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
};

template <std::size_t kSize>
DelayWords delay_words(const std::uint8_t* record) {
  static_assert(kSize == kCharacterRecordSize || (kSize > 8 && kSize <= 16));
  DelayWords words;
  if constexpr (kSize > 8) {
    std::uint8_t head[8] = {};
    std::memcpy(head + kCharacterRecordSize, record + kCharacterRecordSize,
                8 - kCharacterRecordSize);
    words.head = word_of(head);
    words.tail = word_of(record + kSize - 8);
  }
  return words;
}

template <std::size_t kSize>
inline std::uint8_t* put_record(std::uint8_t* out, DelayWords delay, std::uint8_t c) {
  std::uint64_t head = kRecordHeads[c];
  if constexpr (kSize > 8) head |= delay.head;
  std::memcpy(out, &head, 8);
  if constexpr (kSize > 8) std::memcpy(out + kSize - 8, &delay.tail, 8);
  return out + kSize;
}

// Which of the 16 bytes at `at` are LFs, one bit each.
inline unsigned line_feeds(const std::uint8_t* at) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kLineFeed)))));
#else
  unsigned bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<unsigned>(at[i] == kLineFeed) << i;
  return bits;
#endif
}

// How many of the n bytes at `at` are LFs that do not follow a CR, `before`
// being the byte before them.
std::size_t lone_line_feeds(const std::uint8_t* at, std::size_t n, std::uint8_t before) {
  auto lone = [&](std::size_t i) { return (i == 0 ? before : at[i - 1]) != kCarriageReturn; };
  std::size_t count = 0;
  std::size_t i = 0;
  for (; n - i >= 16; i += 16) {
    for (unsigned bits = line_feeds(at + i); bits != 0; bits &= bits - 1) {
      count += lone(i + static_cast<std::size_t>(std::countr_zero(bits)));
    }
  }
  for (; i < n; ++i) count += at[i] == kLineFeed && lone(i);
  return count;
}

// Makes the records of the text and writes them kWriteSize bytes at a time.
template <std::size_t kSize>
ErrorNumber write_records(const ComImage& image, TextOutput& output) {
  // Room for kWriteSize bytes and for the records of the bytes that may pass it,
  // each a lone LF (two records) at worst, and the words past the last.
  constexpr std::size_t kBytesPerRound = 16;
  std::uint8_t buffer[kWriteSize + 2 * kSize * kBytesPerRound + 8 + kEndRecord.size()];
  std::uint8_t* out = buffer;
  const DelayWords delay = delay_words<kSize>(image.record_pattern);
  const std::uint8_t* text = image.text.data();
  const std::uint8_t* const end = text + image.text_size;
  std::uint8_t previous = 0;
  while (text < end) {
    if (end - text >= static_cast<std::ptrdiff_t>(kBytesPerRound) && line_feeds(text) == 0) {
      // No LF among them: a record for each byte.
      for (std::size_t i = 0; i < kBytesPerRound; ++i) out = put_record<kSize>(out, delay, text[i]);
      text += kBytesPerRound;
      previous = text[-1];
    } else {
      const std::uint8_t* round_end = text + std::min<std::size_t>(kBytesPerRound, end - text);
      for (; text < round_end; ++text) {
        std::uint8_t c = *text;
        if (c == kLineFeed && previous != kCarriageReturn) {
          out = put_record<kSize>(out, delay, kCarriageReturn);
        }
        out = put_record<kSize>(out, delay, c);
        previous = c;
      }
    }
    if (out - buffer >= static_cast<std::ptrdiff_t>(kWriteSize)) {
      std::string_view written(reinterpret_cast<const char*>(buffer), kWriteSize);
      if (ErrorNumber e = output.write_text(written); e != kOk) return e;
      std::size_t rest = static_cast<std::size_t>(out - buffer) - kWriteSize;
      std::memmove(buffer, buffer + kWriteSize, rest);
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
  image.record_count = 0;
  image.previous = 0;
  std::memcpy(image.record_pattern, kCharacterRecord, kCharacterRecordSize);
  std::memcpy(image.record_pattern + kCharacterRecordSize, delay_code.data(), delay_code.size());
  image.record_size = kCharacterRecordSize + delay_code.size();
}

bool add_records(ComImage& image, std::string_view bytes) {
  const std::size_t most = records_that_fit(image.record_size);
  // A run with room for twice its records (each byte a lone LF at worst)
  // is taken whole: a record for each byte, and one for each LF that does
  // not follow a CR.
  if (most - image.record_count >= 2 * bytes.size()) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t record_count =
        image.record_count + bytes.size() + lone_line_feeds(at, bytes.size(), image.previous);
    std::memcpy(image.text.data() + image.text_size, bytes.data(), bytes.size());
    image.text_size += bytes.size();
    image.record_count = record_count;
    image.previous = static_cast<std::uint8_t>(bytes.back());
    return true;
  }
  for (char ch : bytes) {
    auto c = static_cast<std::uint8_t>(ch);
    std::size_t needed = c == kLineFeed && image.previous != kCarriageReturn ? 2 : 1;
    if (most - image.record_count < needed) return false;
    image.text[image.text_size++] = c;
    image.record_count += needed;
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
