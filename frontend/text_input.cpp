#include "frontend/text_input.h"

#include <algorithm>
#include <cstring>

#include "frontend/line_editor.h"
#include "frontend/names.h"

namespace txt2 {
namespace {

// Makes sure a byte of the block is waiting, fetching the next block when
// the last one is used up. False when no byte is left.
bool fill(TextInput& input, ErrorNumber& error) {
  if (input.position < input.valid) return true;
  if (input.exhausted) return false;
  std::size_t got = 0;
  if (input.source == TextInput::Source::kKeyboard) {
    got = edit_line(*input.platform, input.block);
  } else {
    ErrorNumber e = input.decoder == nullptr
                        ? input.platform->files.read(input.handle, input.block, kBlockSize, got)
                        : fetch_decoded(*input.decoder, input.platform->files, input.handle,
                                        input.block, kBlockSize, got);
    if (e != kOk) {
      got = 0;
      if (error == kOk) error = e;
    }
  }
  input.position = 0;
  input.valid = got;
  // The line editor always gives a line; a file that gave nothing is done.
  if (got == 0 && input.source == TextInput::Source::kFile) input.exhausted = true;
  return got > 0;
}

// How many of the first n bytes come before the first that ends a line (CR,
// LF or 0x1A): each is looked for with memchr, in what comes before the ones
// already found.
std::size_t line_run(const std::uint8_t* bytes, std::size_t n) {
  for (std::uint8_t stop : {kCarriageReturn, kLineFeed, kEndOfText}) {
    if (n == 0) break;
    if (const void* at = std::memchr(bytes, stop, n)) {
      n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - bytes);
    }
  }
  return n;
}

}  // namespace

TextInput console_input(Platform& platform) {
  TextInput input;
  input.platform = &platform;
  input.source = TextInput::Source::kKeyboard;
  input.is_open = true;
  return input;
}

ErrorNumber open(TextInput& input, Platform& platform, std::string_view name) {
  if (input.is_open) close(input);
  input.platform = &platform;
  input.source = TextInput::Source::kFile;
  input.position = input.valid = 0;
  input.exhausted = false;
  if (input.decoder != nullptr) restart(*input.decoder);
  if (names_standard_handle(name)) {
    input.handle = kStandardInput;
  } else {
    if (!name_fits(name)) return kPathNotFound;
    Handle handle;
    if (ErrorNumber e = platform.files.open_read(name, handle); e != kOk) return e;
    input.handle = handle;
  }
  input.is_open = true;
  return kOk;
}

ErrorNumber read_text(TextInput& input, std::size_t limit, BoundedString& text) {
  text = BoundedString();
  if (!input.is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  // Copies the run of the block up to a CR, an LF, a SUB or the limit at once.
  while (text.size() < limit && fill(input, error)) {
    const std::uint8_t* run = input.block + input.position;
    std::size_t room = std::min(limit - text.size(), input.valid - input.position);
    std::size_t n = line_run(run, room);
    text.append(std::string_view(reinterpret_cast<const char*>(run), n));
    input.position += n;
    if (n < room) break;  // the line ends here
  }
  return error;
}

ErrorNumber skip_line(TextInput& input) {
  if (!input.is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  while (fill(input, error)) {
    const std::uint8_t* run = input.block + input.position;
    std::size_t n = line_run(run, input.valid - input.position);
    input.position += n;
    if (input.position == input.valid) continue;  // the line goes on in the next block
    std::uint8_t byte = run[n];
    if (byte == kEndOfText) break;
    ++input.position;
    // A CR takes one LF behind it along: CR LF is one line end.
    if (byte == kCarriageReturn && fill(input, error) &&
        input.block[input.position] == kLineFeed) {
      ++input.position;
    }
    break;
  }
  return error;
}

ErrorNumber read_line(TextInput& input, BoundedString& line) {
  ErrorNumber error = read_text(input, kMaxStringLength, line);
  if (error != kOk) return error;
  return skip_line(input);
}

ErrorNumber read_bytes(TextInput& input, std::string_view& bytes) {
  bytes = {};
  if (!input.is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  if (fill(input, error)) {
    const std::uint8_t* run = input.block + input.position;
    std::size_t waiting = input.valid - input.position;
    const void* sub = std::memchr(run, kEndOfText, waiting);
    std::size_t n = sub ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(sub) - run)
                        : waiting;
    bytes = std::string_view(reinterpret_cast<const char*>(run), n);
    input.position += n;
  }
  return error;
}

ErrorNumber read_char(TextInput& input, std::uint8_t& byte) {
  byte = kEndOfText;
  if (!input.is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  if (fill(input, error)) byte = input.block[input.position++];
  return error;
}

ErrorNumber at_end(TextInput& input, bool& end) {
  end = true;
  if (!input.is_open) return kNotOpenForInput;
  ErrorNumber error = kOk;
  if (fill(input, error)) end = input.block[input.position] == kEndOfText;
  return error;
}

ErrorNumber close(TextInput& input) {
  if (!input.is_open) return kFileNotOpen;
  input.is_open = false;
  input.position = input.valid = 0;
  if (input.source == TextInput::Source::kFile && input.handle >= kFirstOwnHandle) {
    return input.platform->files.close(input.handle);
  }
  return kOk;
}

}  // namespace txt2
