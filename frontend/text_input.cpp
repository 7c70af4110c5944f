#include "frontend/text_input.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frontend/line_editor.h"
#include "frontend/names.h"

namespace txt2 {
namespace {

inline bool stops_line(std::uint8_t byte) {
  return byte == kCarriageReturn || byte == kLineFeed || byte == kEndOfText;
}

// How many of the first n bytes come before the first that ends a line (CR,
// LF or 0x1A). Where SSE2 is there (every x86-64), sixteen bytes are
// compared with all three at once, inline, so that the loop between two
// system calls touches no more code than its own; elsewhere each is looked
// for with memchr, in what comes before the ones already found.
std::size_t line_run(const std::uint8_t* bytes, std::size_t n) {
#if defined(__SSE2__)
  if (n < 16) {
    for (std::size_t i = 0; i < n; ++i) {
      if (stops_line(bytes[i])) return i;
    }
    return n;
  }
  // Which of the 16 bytes at `at` end a line, one bit each.
  auto stops = [](const std::uint8_t* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kCarriageReturn))),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kLineFeed)))),
        _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kEndOfText))));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  std::size_t i = 0;
  for (; n - i >= 16; i += 16) {
    if (unsigned mask = stops(bytes + i); mask != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
  }
  if (i == n) return n;
  // The last bytes: the 16 that end at n, less those already looked at.
  unsigned mask = stops(bytes + n - 16) >> (16 - (n - i));
  return mask != 0 ? i + static_cast<std::size_t>(std::countr_zero(mask)) : n;
#else
  for (std::uint8_t stop : {kCarriageReturn, kLineFeed, kEndOfText}) {
    if (n == 0) break;
    if (const void* at = std::memchr(bytes, stop, n)) {
      n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - bytes);
    }
  }
  return n;
#endif
}

}  // namespace

// Makes sure a byte of the block is waiting, fetching the next block when
// the last one is used up. False when no byte is left.
bool TextInput::fill(ErrorNumber& error) {
  if (position < valid) return true;
  if (exhausted) return false;
  std::size_t got = 0;
  if (source == Source::kKeyboard) {
    got = edit_line(*platform, block);
  } else {
    ErrorNumber e = decoder == nullptr
                        ? platform->files.read(handle, block, kBlockSize, got)
                        : fetch_decoded(*decoder, platform->files, handle, block, kBlockSize, got);
    if (e != kOk) {
      got = 0;
      if (error == kOk) error = e;
    }
  }
  position = 0;
  valid = got;
  // The line editor always gives a line; a file that gave nothing is done.
  if (got == 0 && source == Source::kFile) exhausted = true;
  return got > 0;
}

TextInput console_input(Platform& platform) {
  TextInput input;
  input.platform = &platform;
  input.source = TextInput::Source::kKeyboard;
  input.is_open = true;
  return input;
}

ErrorNumber TextInput::open(Platform& system, std::string_view name) {
  if (is_open) close();
  platform = &system;
  source = Source::kFile;
  position = valid = 0;
  exhausted = false;
  if (decoder != nullptr) restart(*decoder);
  if (names_standard_handle(name)) {
    handle = system.files.standard_input_handle();
    owns_handle = false;
  } else {
    if (!name_fits(name)) return kPathNotFound;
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
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  // Copies the run of the block up to a CR, an LF, a SUB or the limit at once.
  while (text.size() < limit && fill(error)) {
    const std::uint8_t* run = block + position;
    std::size_t room = std::min(limit - text.size(), valid - position);
    std::size_t n = line_run(run, room);
    text.append(std::string_view(reinterpret_cast<const char*>(run), n));
    position += n;
    if (n < room) break;  // the line ends here
  }
  return error;
}

ErrorNumber TextInput::skip_line() {
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  while (fill(error)) {
    const std::uint8_t* run = block + position;
    std::size_t n = line_run(run, valid - position);
    position += n;
    if (position == valid) continue;  // the line goes on in the next block
    std::uint8_t byte = run[n];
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

ErrorNumber TextInput::read_line(BoundedString& line) {
  ErrorNumber error = read_text(kMaxStringLength, line);
  if (error != kOk) return error;
  return skip_line();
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
