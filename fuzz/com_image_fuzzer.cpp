// Runs txt2com on arbitrary input bytes, read in pieces of any size, with an
// arbitrary pause argument and checks the image: one record per byte read up
// to a SUB that is not the first byte (and one for the CR that a lone LF
// gets), each record holding its byte, then the end record; a text past the
// limit writes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "comgen/txt2com.h"
#include "dialogue/arguments.h"
#include "platform/testing/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string pause_argument(1, static_cast<char>(data[0] ? data[0] : '0'));
  // How many bytes one read call yields: a pipe gives fewer than asked.
  std::size_t chunk = data[1] % 128 + 1;
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  txt2::FakePlatform fake;
  fake.files.files["in"] = text;
  fake.files.read_chunk = chunk;
  int code = txt2::run_txt2com(fake.platform, txt2::Arguments{{"in", "out", pause_argument}});

  int pause = pause_argument[0] >= '0' && pause_argument[0] <= '9' ? pause_argument[0] - '0' : 0;
  if (pause > 5) pause = 5;
  // Every byte up to a SUB behind the first byte, a lone LF after a CR of
  // its own; an empty text is its SUB.
  std::string kept;
  for (std::size_t i = 0; i < text.size() && (i == 0 || text[i] != '\x1a'); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) kept += '\r';
    kept += text[i];
  }
  if (text.empty()) kept = "\x1a";
  std::size_t record = pause ? 13 : 6;
  const std::string& image = fake.files.files["out"];
  // An image past 65,024 bytes is not written: exit code 8, nothing in the file.
  if (record * kept.size() + 4 > 65024) {
    if (code != 8 || !image.empty()) std::abort();
    return 0;
  }
  if (code != 0) std::abort();
  if (image.size() != record * kept.size() + 4) std::abort();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::string expected = std::string("\xB4\x02\xB2") + kept[i] + "\xCD\x21";
    if (pause)
      expected += std::string("\xB4\x86\xB9") + static_cast<char>(pause) + '\0' + "\xCD\x15";
    if (image.compare(i * record, record, expected) != 0) std::abort();
  }
  if (image.compare(image.size() - 4, 4, "\xB4\x4C\xCD\x21") != 0) std::abort();
  return 0;
}
