#include "text/text_input.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/line_stops.h"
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
  return fetch_decoded(*input.decoder, input.platform->files, input.handle, input.bytes(),
                       input.capacity(), got);
}

// Whether bytes[0..size) hold a Latin letter from U+00C0 to U+027F in UTF-8
// (U+00D7 and U+00F7 aside): a lead byte C3 to C9 and a continuation byte. A text of
// plain ASCII is passed 256 bytes at a time with SSE2, then 16: from the first
// 16-byte boundary on, each aligned word is taken in by an OR that reads it
// from memory, one instruction a word.
bool holds_utf8_letter(const std::uint8_t* bytes, std::size_t size) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const std::size_t skew = reinterpret_cast<std::uintptr_t>(bytes) % 16;
  if (skew != 0 && size >= 16 && _mm_movemask_epi8(load_word(bytes)) == 0) i = 16 - skew;
  if (reinterpret_cast<std::uintptr_t>(bytes + i) % 16 == 0) {
    for (; i + 256 <= size; i += 256) {
      const auto* w = reinterpret_cast<const __m128i*>(bytes + i);
      __m128i v = _mm_load_si128(w);
      for (int k = 1; k < 16; ++k) v = _mm_or_si128(v, _mm_load_si128(w + k));
      if (_mm_movemask_epi8(v) != 0) break;
    }
  }
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    if (_mm_movemask_epi8(v) != 0) break;
  }
#endif
  for (; i + 1 < size; ++i) {
    const std::uint8_t lead = bytes[i];
    const std::uint8_t next = bytes[i + 1];
    if (lead < 0xC3 || lead > 0xC9 || (next & 0xC0) != 0x80) continue;
    if (lead == 0xC3 && (next == 0x97 || next == 0xB7)) continue;
    return true;
  }
  return false;
}

}  // namespace

bool TextInput::fetch(ErrorNumber& error) {
  if (exhausted) return false;
  std::size_t got = 0;
  ErrorNumber e = source == Source::kFile && decoder == nullptr
                      ? platform->files.read(handle, bytes(), capacity(), got)
                      : fetch_edited_or_decoded(*this, got);
  if (e != kOk) {
    got = 0;
    if (error == kOk) error = e;
  }
  position = 0;
  valid = got;
  if (look_for_utf8 && !utf8_seen && decoder == nullptr && source == Source::kFile) {
    utf8_seen = holds_utf8_letter(bytes(), got);
  }
  // The line editor always gives a line; a file that gave nothing is done.
  if (got == 0 && source == Source::kFile) exhausted = true;
  return got > 0;
}

inline std::size_t TextInput::line_end_from(std::size_t from) {
  return find_line_stop(bytes(), from, valid);
}

template <class Take>
ErrorNumber TextInput::read_runs(std::size_t limit, Take take) {
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  // The run of the block up to a CR, an LF, a SUB or the limit at once.
  while (limit > 0 && fill(error)) {
    std::size_t room = std::min(limit, valid - position);
    std::size_t n = std::min(line_end_from(position) - position, room);
    take(bytes() + position, n);
    position += n;
    limit -= n;
    if (n < room) break;  // the line ends here
  }
  return error;
}

inline void TextInput::consume_line_end(ErrorNumber& error) {
  std::uint8_t byte = bytes()[position];
  if (byte == kEndOfText) return;
  ++position;
  // A CR takes one LF behind it along: CR LF is one line end.
  if (byte == kCarriageReturn && fill(error) && bytes()[position] == kLineFeed) ++position;
}

// `find(from, limit)` gives the first byte from `from` on that ends a line,
// or `valid`, for a line of which `limit` more characters are taken.
template <class Take, class Find>
ErrorNumber TextInput::read_line_runs(std::size_t limit, Take take, Find find) {
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  while (fill(error)) {
    std::size_t stop = find(position, limit);
    std::size_t n = std::min(stop - position, limit);
    if (n > 0) take(bytes() + position, n);
    limit -= n;
    position = stop;
    if (position == valid) continue;  // the line goes on in the next block
    consume_line_end(error);
    break;
  }
  return error;
}

template <class Copy>
ErrorNumber TextInput::read_line_copied(std::size_t limit, std::size_t& size, Copy copy) {
  size = 0;
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  while (fill(error)) {
    const std::size_t stop = copy(position, limit - size, size);
    size += std::min(stop - position, limit - size);
    position = stop;
    if (position == valid) continue;  // the line goes on in the next block
    consume_line_end(error);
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
  large = false;
  if (decoder != nullptr) restart(*decoder);
  auto open_read = [&](Handle& opened) { return system.files.open_read(name, opened); };
  if (ErrorNumber e = open_name(system.files, name, &FileSystem::standard_input_handle, open_read,
                                handle, owns_handle);
      e != kOk) {
    return e;
  }
  // A terminal gives a line a read whatever is asked; a file or a pipe
  // gives what it holds, in as few calls as the room allows.
  large = room != nullptr && !system.files.is_device(handle);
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
  return read_line_runs(
      kMaxStringLength,
      [&](const std::uint8_t* run, std::size_t n) {
        line.append(std::string_view(reinterpret_cast<const char*>(run), n));
      },
      [&](std::size_t from, std::size_t) { return line_end_from(from); });
}

ErrorNumber TextInput::read_line_across(std::size_t limit, std::uint8_t* text, std::size_t& size) {
  return read_line_copied(limit, size, [&](std::size_t from, std::size_t room, std::size_t at) {
    return copy_to_stop(bytes(), from, valid, text + at, room);
  });
}

ErrorNumber TextInput::read_line_across(std::size_t limit, std::uint8_t* text, std::size_t& size,
                                        const LineMarks& marks, std::size_t& mark) {
  mark = SIZE_MAX;
  ErrorNumber error =
      read_line_copied(limit, size, [&](std::size_t from, std::size_t room, std::size_t at) {
        // Once a mark is found, the rest of the line is copied for its end alone.
        if (mark != SIZE_MAX) return copy_to_stop(bytes(), from, valid, text + at, room);
        const LineScan scan = marks.copy(bytes(), from, valid, text + at, room);
        if (scan.mark < scan.stop) mark = at + (scan.mark - from);
        return scan.stop;
      });
  if (mark > size) mark = size;
  return error;
}

ErrorNumber TextInput::read_piece_across(std::size_t limit, std::uint8_t* text, std::size_t& size,
                                         bool& last) {
  size = 0;
  last = true;
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  while (fill(error)) {
    // The stop is looked for up to the piece's end, not past it.
    const std::size_t end = std::min(valid, position + (limit - size));
    const std::size_t stop = copy_to_stop(bytes(), position, end, text + size, limit - size);
    size += stop - position;
    position = stop;
    if (position == valid) continue;  // the line goes on in the next block
    if (!is_line_stop(bytes()[position])) {
      last = false;  // the line goes on past the limit
      break;
    }
    consume_line_end(error);
    break;
  }
  return error;
}

ErrorNumber TextInput::read_bytes(std::string_view& bytes) {
  bytes = {};
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  if (fill(error)) {
    const std::uint8_t* run = this->bytes() + position;
    std::size_t waiting = valid - position;
    const void* sub = std::memchr(run, kEndOfText, waiting);
    std::size_t n =
        sub ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(sub) - run) : waiting;
    bytes = std::string_view(reinterpret_cast<const char*>(run), n);
    position += n;
  }
  return error;
}

ErrorNumber TextInput::read_char(std::uint8_t& byte) {
  byte = kEndOfText;
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  if (fill(error)) byte = bytes()[position++];
  return error;
}

ErrorNumber TextInput::at_end_fetched(bool& end) {
  end = true;
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  if (fill(error)) end = bytes()[position] == kEndOfText;
  return error;
}

ErrorNumber TextInput::at_line_end(bool& end) {
  end = true;
  if (!is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  if (fill(error)) {
    std::uint8_t byte = bytes()[position];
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
