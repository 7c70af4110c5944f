#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace txt2 {
namespace {

// Bytes with pauses: '~' stands for a pause longer than any timeout.
class ScriptedBytes : public KeyBytes {
 public:
  explicit ScriptedBytes(std::string script) : script_(std::move(script)) {}
  int next(int timeout_ms) override {
    if (position_ < script_.size() && script_[position_] == '~') {
      if (timeout_ms >= 0) return -1;
      ++position_;
    }
    if (position_ >= script_.size()) return -1;
    return static_cast<unsigned char>(script_[position_++]);
  }

 private:
  std::string script_;
  std::size_t position_ = 0;
};

std::string decode_all(const std::string& script, std::size_t count) {
  ScriptedBytes bytes(script);
  std::string kinds;
  for (std::size_t i = 0; i < count; ++i) {
    Key key = decode_key(bytes);
    switch (key.kind) {
      case KeyKind::kCharacter: kinds += static_cast<char>(key.character); break;
      case KeyKind::kEnter: kinds += "<enter>"; break;
      case KeyKind::kBackspace: kinds += "<bs>"; break;
      case KeyKind::kEscape: kinds += "<esc>"; break;
      case KeyKind::kIgnored: kinds += "<ignored>"; break;
      case KeyKind::kBreak: kinds += "<break>"; break;
    }
  }
  return kinds;
}

TEST(KeyDecoder, TerminalBytesBecomeKeys) {
  struct Case {
    const char* name;
    std::string script;
    std::size_t keys;
    std::string expected;
  } cases[] = {
      {"letters", "ab", 2, "ab"},
      {"LF is Enter", "\n", 1, "<enter>"},
      {"CR is ignored", "\r\n", 2, "<ignored><enter>"},
      {"both backspaces", std::string("\x08\x7f"), 2, "<bs><bs>"},
      {"lone escape", "\x1b~a", 2, "<esc>a"},
      {"arrow key", "\x1b[Ax", 2, "<ignored>x"},
      {"function key with parameters", "\x1b[15~x", 1, "<ignored>"},
      {"SS3 key", "\x1bOPx", 2, "<ignored>x"},
      {"high bytes are characters", "\xc5\x82", 2, "\xc5\x82"},
      {"other control codes", "\x01\t", 2, "<ignored><ignored>"},
      {"end of the stream is Enter", "", 2, "<enter><enter>"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_all(c.script, c.keys), c.expected) << c.name;
}

}  // namespace
}  // namespace txt2
