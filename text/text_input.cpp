#include "text/text_input.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/names.h"

namespace txt2 {
namespace {

// A block from the keyboard or through the decoder, kept out of line: the
// plain file's fetch, once a block, stays a few instructions around its call.
[[gnu::noinline]] ErrorNumber fetch_edited_or_decoded(TextInput& input, std::size_t& got) {
  if (input.source == TextInput::Source::kKeyboard) {
    got = input.edit_line(*input.platform, input.block);
    return kOk;
  }
  return fetch_decoded(*input.decoder, input.platform->files, input.handle, input.block,
                       kBlockSize, got);
}

// One bit in `stops` for each byte of the block that ends a line: CR, LF
// or 0x1A. 0x0A and 0x1A differ only in bit 4, so one comparison finds both.
static_assert(kBlockSize == 2 * 64);
static_assert((kLineFeed | 0x10) == kEndOfText);

#if defined(__SSE2__)
// Sixteen bytes at a time (every x86-64 has SSE2), and four times sixteen
// looked at together first, since most hold no line end.
void find_stops(const std::uint8_t* block, std::uint64_t* stops) {
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
  const __m128i bit4 = _mm_set1_epi8(0x10);
  const __m128i lf_or_sub = _mm_set1_epi8(static_cast<char>(kEndOfText));
  auto hits = [&](const std::uint8_t* at) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(_mm_or_si128(v, bit4), lf_or_sub));
  };
  auto bits = [](__m128i hit, int shift) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << shift;
  };
  for (std::size_t w = 0; w < 2; ++w) {
    const std::uint8_t* at = block + 64 * w;
    __m128i h0 = hits(at), h1 = hits(at + 16), h2 = hits(at + 32), h3 = hits(at + 48);
    std::uint64_t word = 0;
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) != 0) {
      word = bits(h0, 0) | bits(h1, 16) | bits(h2, 32) | bits(h3, 48);
    }
    stops[w] = word;
  }
}
#else
void find_stops(const std::uint8_t* block, std::uint64_t* stops) {
  stops[0] = stops[1] = 0;
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    std::uint8_t byte = block[i];
    if (byte == kCarriageReturn || byte == kLineFeed || byte == kEndOfText) {
      stops[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }
}
#endif

}  // namespace

bool TextInput::fetch(ErrorNumber& error) {
  if (exhausted) return false;
  std::size_t got = 0;
  ErrorNumber e = source == Source::kFile && decoder == nullptr
                      ? platform->files.read(handle, block, kBlockSize, got)
                      : fetch_edited_or_decoded(*this, got);
  if (e != kOk) {
    got = 0;
    if (error == kOk) error = e;
  }
  position = 0;
  valid = got;
  stops_found = false;
  // The line editor always gives a line; a file that gave nothing is done.
  if (got == 0 && source == Source::kFile) exhausted = true;
  return got > 0;
}

void TextInput::find_line_stops() {
  stops_found = true;
  find_stops(block, line_stops);
  // The bytes past the fetched ones are left from an earlier block.
  if (valid < 64) {
    line_stops[0] &= (std::uint64_t{1} << valid) - 1;
    line_stops[1] = 0;
  } else if (valid < kBlockSize) {
    line_stops[1] &= (std::uint64_t{1} << (valid - 64)) - 1;
  }
}

inline std::size_t TextInput::line_end_from(std::size_t from) {
  if (!stops_found) find_line_stops();
  if (from < 64) {
    if (std::uint64_t ahead = line_stops[0] >> from; ahead != 0) {
      return from + static_cast<std::size_t>(std::countr_zero(ahead));
    }
    from = 64;
  }
  if (std::uint64_t ahead = line_stops[1] >> (from - 64); ahead != 0) {
    return from + static_cast<std::size_t>(std::countr_zero(ahead));
  }
  return valid;
}

template <class Take>
ErrorNumber TextInput::read_runs(std::size_t limit, Take take) {
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  // The run of the block up to a CR, an LF, a SUB or the limit at once.
  while (limit > 0 && fill(error)) {
    std::size_t room = std::min(limit, valid - position);
    std::size_t n = std::min(line_end_from(position) - position, room);
    take(block + position, n);
    position += n;
    limit -= n;
    if (n < room) break;  // the line ends here
  }
  return error;
}

template <class Take>
ErrorNumber TextInput::read_line_runs(std::size_t limit, Take take) {
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  while (fill(error)) {
    std::size_t stop = line_end_from(position);
    std::size_t n = std::min(stop - position, limit);
    if (n > 0) take(block + position, n);
    limit -= n;
    position = stop;
    if (position == valid) continue;  // the line goes on in the next block
    std::uint8_t byte = block[position];
    if (byte == kEndOfText) break;
    ++position;
    // A CR takes one LF behind it along: CR LF is one line end.
    if (byte == kCarriageReturn && fill(error) && block[position] == kLineFeed) {
      ++position;
    }
    break;
  }
  return error;
}

ErrorNumber TextInput::open(Platform& system, std::string_view name) {
  // A file still open is let go first; how its close went is not this one's.
  if (is_open) static_cast<void>(close());
  platform = &system;
  source = Source::kFile;
  position = valid = 0;
  exhausted = false;
  if (decoder != nullptr) restart(*decoder);
  if (names_standard_handle(name)) {
    handle = system.files.standard_input_handle();
    owns_handle = false;
  } else {
    if (!name_fits(system.files, name)) return kPathNotFound;
    Handle opened;
    if (ErrorNumber e = system.files.open_read(name, opened); e != kOk) return e;
    handle = opened;
    owns_handle = true;
  }
  is_open = true;
  return kOk;
}

ErrorNumber TextInput::read_text(std::size_t limit, BoundedString& text) {
  text.clear();
  return read_runs(limit, [&](const std::uint8_t* run, std::size_t n) {
    text.append(std::string_view(reinterpret_cast<const char*>(run), n));
  });
}

ErrorNumber TextInput::read_line(BoundedString& line) {
  line.clear();
  return read_line_runs(kMaxStringLength, [&](const std::uint8_t* run, std::size_t n) {
    line.append(std::string_view(reinterpret_cast<const char*>(run), n));
  });
}

ErrorNumber TextInput::read_line(std::size_t limit, std::uint8_t* text, std::size_t& size) {
  size = 0;
  return read_line_runs(limit, [&](const std::uint8_t* run, std::size_t n) {
    std::memcpy(text + size, run, n);
    size += n;
  });
}

ErrorNumber TextInput::read_bytes(std::string_view& bytes) {
  bytes = {};
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  if (fill(error)) {
    const std::uint8_t* run = block + position;
    std::size_t waiting = valid - position;
    const void* sub = std::memchr(run, kEndOfText, waiting);
    std::size_t n = sub ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(sub) - run)
                        : waiting;
    bytes = std::string_view(reinterpret_cast<const char*>(run), n);
    position += n;
  }
  return error;
}

ErrorNumber TextInput::read_char(std::uint8_t& byte) {
  byte = kEndOfText;
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  if (fill(error)) byte = block[position++];
  return error;
}

ErrorNumber TextInput::at_end(bool& end) {
  end = true;
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  if (fill(error)) end = block[position] == kEndOfText;
  return error;
}

ErrorNumber TextInput::at_line_end(bool& end) {
  end = true;
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  if (fill(error)) {
    std::uint8_t byte = block[position];
    end = byte == kCarriageReturn || byte == kLineFeed || byte == kEndOfText;
  }
  return error;
}

ErrorNumber TextInput::close() {
  if (!is_open) return kFileNotOpen;
  is_open = false;
  position = valid = 0;
  if (owns_handle) {
    owns_handle = false;
    return platform->files.close(handle);
  }
  return kOk;
}

}  // namespace txt2
