// Converts arbitrary bytes from UTF-8 into a code page and checks the result
// against a plain decoder written from the definition of UTF-8: ASCII and the
// page's characters become their bytes, other characters a stand-in or '?',
// and the conversion stops at the first bytes that are not UTF-8. Converted
// again in pieces of any size into outputs of any room, carrying what a call
// leaves over to the next, the text must give the very same bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/code_page.h"
#include "text/dos_code_pages.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The length of the character at text[at..] by the definition of UTF-8
// (the shortest form only, no surrogates, nothing past U+10FFFF), 0 when
// the bytes there are none, a sequence cut off by the end included.
int character_at(const std::vector<std::uint8_t>& text, std::size_t at, char32_t& c) {
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  std::uint8_t b = text[at];
  int length = b < 0x80             ? 1
               : (b & 0xE0) == 0xC0 ? 2
               : (b & 0xF0) == 0xE0 ? 3
               : (b & 0xF8) == 0xF0 ? 4
                                    : 0;
  if (length == 0 || at + length > text.size()) return 0;
  c = length == 1 ? b : b & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((text[at + i] & 0xC0) != 0x80) return 0;
    c = c << 6 | (text[at + i] & 0x3F);
  }
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

struct Result {
  std::string out;
  std::size_t consumed = 0;
  std::size_t replaced = 0;
  bool invalid = false;
};

// The whole text in one call, room enough.
Result whole(const txt2::CodePage& page, const std::vector<std::uint8_t>& text) {
  std::vector<std::uint8_t> out(text.size() * 3 + 1);
  txt2::Utf8Conversion done =
      txt2::convert_utf8(page, text.data(), text.size(), true, out.data(), out.size());
  return {std::string(out.begin(), out.begin() + done.produced), done.consumed, done.replaced,
          done.invalid};
}

// The same text in pieces, each call given part of it and a small room.
Result in_pieces(const txt2::CodePage& page, const std::vector<std::uint8_t>& text,
                 FuzzedDataProvider& sizes) {
  Result r;
  std::vector<std::uint8_t> pending;  // given, not yet consumed
  std::size_t given = 0;
  for (int calls = 0; calls < 100000; ++calls) {
    std::size_t more =
        sizes.remaining_bytes() > 0 ? sizes.ConsumeIntegralInRange<std::size_t>(0, 9) : 9;
    more = std::min(more, text.size() - given);
    pending.insert(pending.end(), text.begin() + given, text.begin() + given + more);
    given += more;
    bool ends = given == text.size();
    std::uint8_t out[16];
    std::size_t room = sizes.ConsumeIntegralInRange<std::size_t>(3, sizeof out);
    txt2::Utf8Conversion done =
        txt2::convert_utf8(page, pending.data(), pending.size(), ends, out, room);
    check(done.consumed <= pending.size() && done.produced <= room);
    r.out.append(reinterpret_cast<const char*>(out), done.produced);
    r.consumed += done.consumed;
    r.replaced += done.replaced;
    pending.erase(pending.begin(), pending.begin() + done.consumed);
    if (done.invalid) {
      r.invalid = true;
      return r;
    }
    if (ends && pending.empty()) return r;
  }
  check(false);  // no progress
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // The Polish page, or one whose upper half the input chooses (0 for a
  // byte without a character).
  txt2::DosCodePageTable table = *txt2::dos_code_page_table(852);
  if (in.ConsumeBool()) {
    for (char16_t& c : table.high) c = in.ConsumeIntegral<std::uint16_t>();
  }
  txt2::CodePage page;
  txt2::make_code_page(table, page);
  std::vector<std::uint8_t> text =
      in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 4096));

  Result got = whole(page, text);
  // What the plain decoder expects.
  std::size_t at = 0;
  std::size_t written = 0;
  std::size_t replaced = 0;
  while (at < text.size()) {
    char32_t c = 0;
    int length = character_at(text, at, c);
    if (length <= 0) break;
    if (c < 0x80) {
      check(got.out.at(written++) == static_cast<char>(c));
    } else {
      // The lowest byte of the page that has the character.
      int byte = -1;
      for (unsigned b = 0x80; b < 0x100 && byte < 0; ++b) {
        if (table.high[b - 0x80] == c) byte = static_cast<int>(b);
      }
      if (byte >= 0) {
        check(static_cast<std::uint8_t>(got.out.at(written++)) == byte);
      } else if (got.out.at(written) == '?') {
        ++written;
        ++replaced;
      } else {
        // An ASCII stand-in: one of these forms.
        std::string form = got.out.substr(written, got.out[written] == '.' ? 3 : 1);
        check(form == "..." || form == " " || form == "\"" || form == "-" || form == "'");
        written += form.size();
      }
    }
    at += static_cast<std::size_t>(length);
  }
  check(got.consumed == at && got.out.size() == written && got.replaced == replaced);
  check(got.invalid == (at < text.size()));

  Result pieces = in_pieces(page, text, in);
  check(pieces.out == got.out && pieces.consumed == got.consumed &&
        pieces.replaced == got.replaced && pieces.invalid == got.invalid);
  return 0;
}
