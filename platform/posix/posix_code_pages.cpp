#include "platform/posix/posix_code_pages.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/errno_map.h"

namespace txt2 {
namespace {

enum class ByteForm { kCharacter, kNone, kNotSingleByte };

// The character of one byte converted alone, from the initial state.
ByteForm convert_byte(iconv_t cd, unsigned byte, char32_t& code_point) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in = static_cast<char>(byte);
  char out[16];
  char* in_next = &in;
  char* out_next = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  if (iconv(cd, &in_next, &in_left, &out_next, &out_left) == static_cast<std::size_t>(-1)) {
    // EINVAL: the byte begins a longer sequence.
    return errno == EILSEQ ? ByteForm::kNone : ByteForm::kNotSingleByte;
  }
  iconv(cd, nullptr, nullptr, &out_next, &out_left);
  std::size_t produced = sizeof out - out_left;
  if (produced == 0) return ByteForm::kNotSingleByte;  // a shift of state
  if (produced != 4) return ByteForm::kNone;           // several characters
  const auto* u = reinterpret_cast<const unsigned char*>(out);
  code_point = char32_t{u[0]} << 24 | char32_t{u[1]} << 16 | char32_t{u[2]} << 8 | u[3];
  return ByteForm::kCharacter;
}

}  // namespace

ErrorNumber PosixCodePages::table(unsigned number, CodePageTable& table, bool& known) {
  known = false;
  for (const char* prefix : {"CP", "IBM"}) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%u", prefix, number);
    iconv_t cd = iconv_open("UTF-32BE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      // EINVAL: no such conversion. Anything else kept the system from
      // loading one it may have.
      if (errno != EINVAL) return dos_error(errno);
      continue;
    }
    bool single_byte = true;
    for (unsigned byte = 0; byte < table.size() && single_byte; ++byte) {
      char32_t code_point = kNoCodePoint;
      ByteForm form = convert_byte(cd, byte, code_point);
      single_byte = form != ByteForm::kNotSingleByte;
      table[byte] = form == ByteForm::kCharacter ? code_point : kNoCodePoint;
    }
    iconv_close(cd);
    known = single_byte;
    return kOk;
  }
  return kOk;
}

}  // namespace txt2
