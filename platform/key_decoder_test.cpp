/*
 * Checks decode_key against scripted input, so that pauses and breaks need neither a terminal nor
 * a clock. A script passes through KeyBytes::next to the fetch of ScriptedBytes, and the decoded
 * keys are joined into one string that shows their kinds and how the bytes were grouped. The
 * tables are run with different KeyDecoding values: a single-byte terminal, a UTF-8 terminal and
 * piped answers. One test looks instead at how far the script was consumed, because the joined
 * string cannot show a byte read too early.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace txt2 {
namespace {

// Bytes with pauses: '|' stands for a pause longer than any timeout, '!'
// for a break.
class ScriptedBytes : public KeyBytes {
 public:
  explicit ScriptedBytes(std::string script) : script_(std::move(script)) {}
  // How far the script has been read.
  std::size_t position() const { return position_; }

 protected:
  int fetch(int timeout_ms) override {
    if (position_ < script_.size() && script_[position_] == '|') {
      // A timed wait leaves the pause in place, so the next timed wait fails as well; a wait
      // without limit steps over it to the byte behind. In "\r|\n" the look for an LF with timeout
      // 0 gets kNone, then next(-1) gets the LF, which makes a second Enter.
      if (timeout_ms >= 0) return kNone;
      ++position_;
    }
    // Given even to a wait without limit, which is how decode_key learns that the stream has
    // ended.
    if (position_ >= script_.size()) return kNone;
    // The position stays put, so a later fetch meets the same break and the bytes behind '!' are
    // not reached.
    if (script_[position_] == '!') return kBreak;
    // Goes through unsigned char because 0xFF and 0xFE in a signed char would become -1 and -2,
    // and pass for kNone and kBreak.
    return static_cast<unsigned char>(script_[position_++]);
  }

 private:
  std::string script_;
  std::size_t position_ = 0;
};

// The keys of `script`, read until a break or `count` keys.
std::string decode_all(const std::string& script, std::size_t count, KeyDecoding how) {
  ScriptedBytes bytes(script);
  std::string kinds;
  for (std::size_t i = 0; i < count; ++i) {
    Key key = decode_key(bytes, how);
    switch (key.kind) {
      case KeyKind::kCharacter:
        // The brackets make grouping visible: the bytes C5 BC give one pair of brackets on a UTF-8
        // terminal and two pairs otherwise.
        kinds += "[" + std::string(reinterpret_cast<const char*>(key.bytes), key.size) + "]";
        break;
      case KeyKind::kEnter:
        kinds += "<enter>";
        break;
      case KeyKind::kBackspace:
        kinds += "<bs>";
        break;
      case KeyKind::kEscape:
        kinds += "<esc>";
        break;
      case KeyKind::kIgnored:
        kinds += "<ignored>";
        break;
      case KeyKind::kBreak:
        return kinds + "<break>";
    }
  }
  return kinds;
}

// A script, how many keys to read of it, and the keys it must give.
struct KeyCase {
  const char* name;
  std::string script;
  std::size_t keys;
  std::string expected;
};

// Each case is decoded from a fresh ScriptedBytes, so neither a byte put back nor a remembered CR
// leaks into the next one.
template <std::size_t N>
void expect_keys(const KeyCase (&cases)[N], KeyDecoding how) {
  for (const KeyCase& c : cases) EXPECT_EQ(decode_all(c.script, c.keys, how), c.expected) << c.name;
}

constexpr KeyDecoding kTerminal{true, false};
constexpr KeyDecoding kUtf8Terminal{true, true};
constexpr KeyDecoding kPipe{false, false};

// Cases that end a sequence early also check that the byte which broke it survives: in "\x1b[1\rx"
// the CR is no final byte, so it is put back and becomes the Enter after the ignored key.
TEST(KeyDecoder, TerminalBytesBecomeKeys) {
  const KeyCase cases[] = {
      {"letters", "ab", 2, "[a][b]"},
      {"CR is Enter", "\rx", 2, "<enter>[x]"},
      {"LF is Enter", "\nx", 2, "<enter>[x]"},
      {"CR LF together is one Enter, its LF taken with the next key", "\r\nx", 3,
       "<enter><ignored>[x]"},
      {"CR LF LF is two Enters", "\r\n\n", 3, "<enter><ignored><enter>"},
      {"CR CR LF is two Enters", "\r\r\n", 3, "<enter><enter><ignored>"},
      {"CR then LF later are two", "\r|\n", 2, "<enter><enter>"},
      {"LF CR are two", "\n\r", 2, "<enter><enter>"},
      {"a pasted line goes on after its Enter", "a\rb\r", 4, "[a]<enter>[b]<enter>"},
      {"both backspaces", std::string("\x08\x7f"), 2, "<bs><bs>"},
      {"lone escape", "\x1b|a", 2, "<esc>[a]"},
      {"arrow key", "\x1b[Ax", 2, "<ignored>[x]"},
      {"CSI with parameters", "\x1b[15~x", 2, "<ignored>[x]"},
      {"CSI with parameters and intermediates", "\x1b[1;5 qx", 2, "<ignored>[x]"},
      {"CSI private parameters", "\x1b[?25hx", 2, "<ignored>[x]"},
      {"Linux console F1 to F5", "\x1b[[A\x1b[[Ex", 3, "<ignored><ignored>[x]"},
      {"SS3 key", "\x1bOPx", 2, "<ignored>[x]"},
      {"SS3 with a modifier (Shift-F1)", "\x1bO2Px", 2, "<ignored>[x]"},
      {"SS3 with digits and ;", "\x1bO1;2Qx", 2, "<ignored>[x]"},
      {"bracketed paste keeps the text between its markers", "\x1b[200~ab\x1b[201~c", 5,
       "<ignored>[a][b]<ignored>[c]"},
      {"a sequence cut short by a pause", "\x1b[1|x", 2, "<ignored>[x]"},
      {"a sequence broken by a control byte leaves it", "\x1b[1\rx", 3, "<ignored><enter>[x]"},
      {"Alt and a key", "\x1bxy", 2, "<ignored>[y]"},
      {"high bytes are characters of one byte", "\xc5\xbc", 2, "[\xc5][\xbc]"},
      {"other control codes", "\x01\t\x04", 3, "<ignored><ignored><ignored>"},
      {"a break", "a!b", 3, "[a]<break>"},
      {"a break right after CR", "\r!", 2, "<enter><break>"},
      {"a break between CR and LF", "\r!\n", 2, "<enter><break>"},
      {"the end of the terminal's input is a break", "ab", 3, "[a][b]<break>"},
  };
  expect_keys(cases, kTerminal);
}

// Keys typed ahead of an answer's end stay unread for whatever reads the
// terminal next (the shell, after the last answer).
TEST(KeyDecoder, AnEnterReadsNothingPastItself) {
  struct Case {
    const char* name;
    std::string script;
    std::size_t keys;  // up to and with the Enter
    std::size_t read;  // bytes taken then
  } const cases[] = {
      {"CR", "ab\recho", 3, 3},
      {"CR of a CR LF pair", "ab\r\necho", 3, 3},
      {"LF", "ab\necho", 3, 3},
      {"after an escape sequence", "\x1b[A\recho", 2, 4},
      {"a second answer after a CR LF pair", "a\r\nb\r\necho", 5, 5},
  };
  for (const Case& c : cases) {
    ScriptedBytes bytes(c.script);
    for (std::size_t i = 0; i < c.keys; ++i) decode_key(bytes, kTerminal);
    // The position counts bytes handed out by fetch, so one read ahead and put back would show
    // too. In "a\r\nb\r\necho" the five keys are a, Enter, the ignored LF, b and Enter: five
    // bytes, with the second LF still unread.
    EXPECT_EQ(bytes.position(), c.read) << c.name;
  }
}

// A piped CR does not set after_cr, so the LF behind it is the Enter itself and not an ignored
// remainder.
TEST(KeyDecoder, AnswersPipedInEndAtLfAndIgnoreCr) {
  const KeyCase cases[] = {
      {"LF", "a\nb", 3, "[a]<enter>[b]"},
      {"CR LF", "a\r\nb", 4, "[a]<ignored><enter>[b]"},
      {"the end of the input is Enter", "", 2, "<enter><enter>"},
  };
  expect_keys(cases, kPipe);
}

// Some literals are split before "a" because a hex escape takes every hex digit that follows:
// "\xc5a" would be a single escape.
TEST(KeyDecoder, AUtf8TerminalSendsWholeCharacters) {
  const KeyCase cases[] = {
      {"two bytes", "\xc5\xbc\xc3\xb3", 2, "[\xc5\xbc][\xc3\xb3]"},
      {"three bytes",
       "\xe2\x82\xac"
       "a",
       2, "[\xe2\x82\xac][a]"},
      {"four bytes", "\xf0\x9f\x98\x80", 1, "[\xf0\x9f\x98\x80]"},
      {"a lead byte without its rest",
       "\xc5"
       "a",
       2, "[\xc5][a]"},
      {"a lead byte cut short by a pause", "\xe2\x82|a", 2, "[\xe2\x82][a]"},
      {"a stray continuation byte",
       "\xbc"
       "a",
       2, "[\xbc][a]"},
      // The bytes of one sequence stay one key even where their value is
      // no character: a surrogate, an overlong form, past U+10FFFF.
      {"a surrogate",
       "\xed\xa0\x80"
       "a",
       2, "[\xed\xa0\x80][a]"},
      {"an overlong form",
       "\xe0\x80\xaf"
       "a",
       2, "[\xe0\x80\xaf][a]"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 1, "[\xf4\x90\x80\x80]"},
      {"bytes that begin no sequence", "\xc0\xaf\xf5", 3, "[\xc0][\xaf][\xf5]"},
  };
  expect_keys(cases, kUtf8Terminal);
}

}  // namespace
}  // namespace txt2
