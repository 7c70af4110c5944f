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

// The loop of a compact image, as DOS loads it at 100h, its text at 121h
// behind it. For each character it makes the calls a record makes: DOS
// function 02h with the character in DL, then, with a pause, BIOS function
// 86h with CX = the pause and DX as a record leaves it (DL the character, DH
// as the program started). It ends by function 4Ch with return code 0.
constexpr std::uint8_t kCompactCode[] = {
    0xFC,                    // 0100       CLD           ; LODSB goes upwards
    0xBE, 0x21, 0x01,        // 0101       MOV SI,0121h  ; the first character
    0x81, 0xFE, 0x00, 0x00,  // 0104 next: CMP SI,end    ; past the last one?
    0x74, 0x12,              // 0108       JE done
    0xAC,                    // 010A       LODSB         ; AL = [SI], SI = SI + 1
    0x88, 0xC2,              // 010B       MOV DL,AL
    0xB4, 0x02,              // 010D       MOV AH,02h
    0xCD, 0x21,              // 010F       INT 21h       ; DOS types DL
    0xB9, 0x00, 0x00,        // 0111       MOV CX,pause
    0xE3, 0xEE,              // 0114       JCXZ next     ; no pause: no wait
    0xB4, 0x86,              // 0116       MOV AH,86h
    0xCD, 0x15,              // 0118       INT 15h       ; the BIOS waits CX:DX us
    0xEB, 0xE8,              // 011A       JMP next
    0xB8, 0x00, 0x4C,        // 011C done: MOV AX,4C00h
    0xCD, 0x21,              // 011F       INT 21h       ; DOS ends the program, code 0
};
static_assert(sizeof kCompactCode == kCompactCodeSize && kCompactCodeSize <= 64);
constexpr std::size_t kCompactEndAt = 6;                 // the immediate word of CMP SI,end
constexpr std::size_t kCompactPauseAt = 18;              // the immediate word of MOV CX,pause
static_assert(kComOrigin + kCompactCodeSize == 0x0121);  // MOV SI's word
// The last character ends at the top of the image, below the stack.
static_assert(kComOrigin + kComImageLimit <= 0xFF00);

// The loop, then each kept byte and the CR before a lone LF.
ErrorNumber write_compact(const ComImage& image, TextOutput& output) {
  std::uint8_t buffer[kWriteSize + 2];
  std::memcpy(buffer, kCompactCode, kCompactCodeSize);
  const std::size_t end = kComOrigin + kCompactCodeSize + image.typed;
  buffer[kCompactEndAt] = static_cast<std::uint8_t>(end & 0xFF);
  buffer[kCompactEndAt + 1] = static_cast<std::uint8_t>(end >> 8);
  buffer[kCompactPauseAt] = image.pause;
  std::size_t used = kCompactCodeSize;
  std::uint8_t previous = 0;
  for (std::size_t i = 0; i < image.text_size; ++i) {
    std::uint8_t c = image.text[i];
    if (c == kLineFeed && previous != kCarriageReturn) buffer[used++] = kCarriageReturn;
    buffer[used++] = c;
    previous = c;
    if (used >= kWriteSize) {
      std::string_view written(reinterpret_cast<const char*>(buffer), kWriteSize);
      if (ErrorNumber e = output.write_text(written); e != kOk) return e;
      used -= kWriteSize;
      std::memmove(buffer, buffer + kWriteSize, used);
    }
  }
  return output.write_text(std::string_view(reinterpret_cast<const char*>(buffer), used));
}

}  // namespace

void start_image(ComImage& image, std::string_view delay_code) {
  image.text_size = 0;
  image.typed = 0;
  image.previous = 0;
  image.compact = false;
  std::memcpy(image.record_pattern, kCharacterRecord, kCharacterRecordSize);
  std::memcpy(image.record_pattern + kCharacterRecordSize, delay_code.data(), delay_code.size());
  image.record_size = kCharacterRecordSize + delay_code.size();
  image.pause = delay_code.empty() ? 0 : static_cast<std::uint8_t>(delay_code[3]);
  image.most = records_that_fit(image.record_size);
}

void start_compact_image(ComImage& image, int pause) {
  image.text_size = 0;
  image.typed = 0;
  image.previous = 0;
  image.compact = true;
  image.pause = static_cast<std::uint8_t>(pause);
  image.most = kCompactLimit;
}

bool add_records(ComImage& image, std::string_view bytes) {
  const std::size_t most = image.most;
  // A run with room for twice its records (each byte a lone LF at worst)
  // is taken whole: a record for each byte, and one for each LF that does
  // not follow a CR.
  if (most - image.typed >= 2 * bytes.size()) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t typed =
        image.typed + bytes.size() + lone_line_feeds(at, bytes.size(), image.previous);
    std::memcpy(image.text.data() + image.text_size, bytes.data(), bytes.size());
    image.text_size += bytes.size();
    image.typed = typed;
    image.previous = static_cast<std::uint8_t>(bytes.back());
    return true;
  }
  for (char ch : bytes) {
    auto c = static_cast<std::uint8_t>(ch);
    std::size_t needed = c == kLineFeed && image.previous != kCarriageReturn ? 2 : 1;
    if (most - image.typed < needed) return false;
    image.text[image.text_size++] = c;
    image.typed += needed;
    image.previous = c;
  }
  return true;
}

ErrorNumber write_image(const ComImage& image, TextOutput& output) {
  if (image.compact) return write_compact(image, output);
  return image.record_size == kCharacterRecordSize
             ? write_records<kCharacterRecordSize>(image, output)
             : write_records<kPausedRecordSize>(image, output);
}

}  // namespace txt2
