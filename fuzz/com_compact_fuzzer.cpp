// Runs txt2com --compact on arbitrary input bytes, read in pieces of any
// size, with an arbitrary pause argument, runs the image on the emulated
// 8086 and checks what it does: it types each byte up to a SUB that is not
// the first (a CR before a lone LF; an empty text nothing), waits after
// each character with CX the pause and DX as the records image leaves it,
// and ends by function 4Ch with return code 0; the image is its loop and the
// characters. Where the records image of the text fits too, it makes the same
// calls. A text past the limit writes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "comgen/com_image.h"
#include "comgen/testing/dos_machine.h"
#include "comgen/txt2com.h"
#include "dialogue/arguments.h"
#include "platform/testing/fake_platform.h"

namespace {

struct Made {
  int code = -1;
  std::string image;
};

Made make(const std::string& text, std::size_t chunk, const std::string& pause, bool compact) {
  txt2::FakePlatform fake;
  fake.files.files["in"] = text;
  fake.files.read_chunk = chunk;
  txt2::Arguments arguments{{"in", "out", pause}};
  arguments.compact = compact;
  Made made;
  made.code = txt2::run_txt2com(fake.platform, arguments);
  made.image = fake.files.files["out"];
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::string pause_argument(1, static_cast<char>(data[0] ? data[0] : '0'));
  // How many bytes one read call yields: a pipe gives fewer than asked.
  std::size_t chunk = data[1] % 128 + 1;
  // What DH holds when the program starts.
  txt2::MachineStart start;
  start.dx = static_cast<std::uint16_t>(data[2] << 8 | 0x55);
  // Short texts grow to long ones by repetition, so that the limit is met.
  std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  if (!text.empty() && text[0] == '#' && text.size() >= 3) {
    std::size_t times = static_cast<std::uint8_t>(text[1]) * 64 + 1;
    std::string piece = text.substr(2), whole;
    for (std::size_t i = 0; i < times && whole.size() < 70000; ++i) whole += piece;
    text = whole;
  }

  int pause = pause_argument[0] >= '0' && pause_argument[0] <= '9' ? pause_argument[0] - '0' : 0;
  if (pause > 5) pause = 5;
  std::string typed;
  for (std::size_t i = 0; i < text.size() && (i == 0 || text[i] != '\x1a'); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) typed += '\r';
    typed += text[i];
  }
  // An empty text: the records image types its SUB, the compact one nothing.

  Made compact = make(text, chunk, pause_argument, true);
  if (typed.size() > txt2::kCompactLimit) {
    if (compact.code != 8 || !compact.image.empty()) std::abort();
    return 0;
  }
  if (compact.code != 0) std::abort();
  if (compact.image.size() != txt2::kCompactCodeSize + typed.size()) std::abort();
  if (compact.image.size() > txt2::kComImageLimit) std::abort();
  if (compact.image.compare(txt2::kCompactCodeSize, std::string::npos, typed) != 0) std::abort();

  txt2::MachineRun run = txt2::run_com_image(compact.image, start);
  if (!run.fault.empty() || !run.ended || run.return_code != 0) std::abort();
  if (run.typed != typed) std::abort();
  std::string calls;
  for (std::size_t i = 0; i < typed.size(); ++i) calls += pause ? "TW" : "T";
  if (run.calls != calls) std::abort();
  for (std::size_t i = 0; i < run.waits.size(); ++i) {
    auto dx = static_cast<std::uint16_t>((start.dx & 0xFF00) | static_cast<std::uint8_t>(typed[i]));
    if (run.waits[i] != txt2::MachineWait{static_cast<std::uint16_t>(pause), dx}) std::abort();
  }

  // The records image of a text it holds makes the same calls.
  if (!text.empty() && typed.size() <= txt2::max_records(pause)) {
    Made records = make(text, chunk, pause_argument, false);
    txt2::MachineRun by_records = txt2::run_com_image(records.image, start);
    if (records.code != 0 || !by_records.fault.empty() || !by_records.ended) std::abort();
    if (by_records.typed != run.typed || by_records.calls != run.calls ||
        by_records.waits != run.waits) {
      std::abort();
    }
  }
  return 0;
}
