// Reads arbitrary bytes through TextInput with an arbitrary mix of
// read_line (into a BoundedString, or in place with a limit, as the line
// converters read), read_char, read_bytes (as txt2com reads) and at_end,
// and checks every answer against a plain model of the line rules that
// works on the whole buffer at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/text_input.h"
#include "platform/testing/fake_platform.h"

namespace {

struct Model {
  std::string bytes;
  std::size_t pos = 0;
  bool at_end() const { return pos >= bytes.size() || bytes[pos] == '\x1a'; }
  std::uint8_t read_char() {
    return pos < bytes.size() ? static_cast<std::uint8_t>(bytes[pos++]) : 0x1A;
  }
  // The bytes up to the next 0x1A, as many as `n`.
  std::string_view peek_run(std::size_t n) const {
    std::string_view rest = std::string_view(bytes).substr(pos, n);
    return rest.substr(0, rest.find('\x1a'));
  }
  std::string read_line(std::size_t limit = 255) {
    std::string line;
    while (pos < bytes.size() && line.size() < limit && bytes[pos] != '\r' && bytes[pos] != '\n' &&
           bytes[pos] != '\x1a') {
      line += bytes[pos++];
    }
    while (pos < bytes.size() && bytes[pos] != '\x1a') {
      char byte = bytes[pos++];
      if (byte == '\n') break;
      if (byte == '\r') {
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
        break;
      }
    }
    return line;
  }
};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte sets how many bytes one read call yields (a pipe gives
  // fewer than asked) and, by its top bit, whether the file is read into
  // room for large blocks; the second how many operations come from the
  // script.
  std::size_t chunk = data[0] % 128 + 1;
  const bool large = (data[0] & 0x80) != 0;
  std::size_t script = std::min<std::size_t>(data[1], size - 2);
  const std::uint8_t* ops = data + 2;
  std::string text(reinterpret_cast<const char*>(data + 2 + script), size - 2 - script);

  txt2::FakePlatform fake;
  fake.files.files["f"] = text;
  fake.files.read_chunk = chunk;
  static txt2::InputRoom room;
  txt2::TextInput input;
  if (large) input.room = &room;
  check(input.open(fake.platform, "f") == 0);
  Model model{text};
  for (std::size_t i = 0; i < script + 8; ++i) {
    const std::uint8_t op = i < script ? ops[i] : 0;
    switch (op % 5) {
      case 0: {
        txt2::BoundedString line;
        check(input.read_line(line) == 0);
        check(line.view() == model.read_line());
        break;
      }
      case 1: {
        std::uint8_t c;
        check(input.read_char(c) == 0);
        check(c == model.read_char());
        break;
      }
      case 2: {
        bool end;
        check(input.at_end(end) == 0);
        check(end == model.at_end());
        break;
      }
      case 3: {
        // A limit of 0, 5, ... 250 characters; the rest of the line is skipped.
        std::size_t limit = op / 5 * 5;
        std::uint8_t line[255 + txt2::kCopySlack];
        std::size_t got = 0;
        check(input.read_line(limit, line, got) == 0);
        check(std::string_view(reinterpret_cast<const char*>(line), got) == model.read_line(limit));
        break;
      }
      case 4: {
        // A run of the block: never past a 0x1A, empty only at the end.
        std::string_view run;
        check(input.read_bytes(run) == 0);
        check(run.empty() == model.at_end());
        check(run == model.peek_run(run.size()));
        model.pos += run.size();
        break;
      }
    }
  }
  check(input.close() == 0);
  return 0;
}
