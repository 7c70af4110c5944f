/*
 * Feeds hand-made console events to the key functions, so no console is needed. For the table of
 * keys, events go through take_key_event into a KeyEvents, and the queue is turned into one string
 * to compare with the expected text. The Ctrl-C, keystroke and colour tests look at the results
 * directly.
 */
#include "platform/win32/win32_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace txt2 {
namespace {

// Fields not set here stay zero from the braces.
KEY_EVENT_RECORD event(WORD virtual_key, wchar_t c, WORD repeats = 1) {
  KEY_EVENT_RECORD e{};
  e.bKeyDown = TRUE;
  e.wRepeatCount = repeats;
  e.wVirtualKeyCode = virtual_key;
  e.uChar.UnicodeChar = c;
  return e;
}

// The keys as text: a character as its bytes, the others as markers.
std::string shown(const KeyEvents& events) {
  std::string text;
  for (const Key& key : events.keys) {
    switch (key.kind) {
      case KeyKind::kCharacter:
        text.append(reinterpret_cast<const char*>(key.bytes), key.size);
        break;
      case KeyKind::kEnter:
        text += "<enter>";
        break;
      case KeyKind::kBackspace:
        text += "<bs>";
        break;
      case KeyKind::kEscape:
        text += "<esc>";
        break;
      case KeyKind::kIgnored:
        text += "<ignored>";
        break;
      case KeyKind::kBreak:
        text += "<break>";
        break;
    }
  }
  return text;
}

// In the row of two halves, 0xD83D only waits in high_surrogate and adds no key; 0xDE00 then
// completes U+1F600, which is one key of four bytes.
TEST(Win32Keys, KeyEventsBecomeTheLineEditorsKeys) {
  struct Case {
    const char* what;
    std::vector<KEY_EVENT_RECORD> events;
    std::string keys;
  } cases[] = {
      {"a letter", {event('A', L'a')}, "a"},
      {"a Polish letter is its UTF-8 bytes", {event('Z', L'ż')}, "\xC5\xBC"},
      {"a character beyond 16 bits comes in two halves",
       {event(0, 0xD83D), event(0, 0xDE00)},
       "\xF0\x9F\x98\x80"},
      {"a second half alone is nothing", {event(0, 0xDE00)}, ""},
      {"Enter, Backspace and Esc by their virtual keys",
       {event(VK_RETURN, L'\r'), event(VK_BACK, 0x08), event(VK_ESCAPE, 0x1B)},
       "<enter><bs><esc>"},
      {"arrows and function keys have no character",
       {event(VK_LEFT, 0), event(VK_F1, 0), event(VK_DELETE, 0)},
       "<ignored><ignored><ignored>"},
      {"control codes are ignored", {event('I', L'\t'), event('A', 0x01)}, "<ignored><ignored>"},
      {"a held key repeats", {event('X', L'x', 3), event(VK_BACK, 0x08, 2)}, "xxx<bs><bs>"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, because keys add up in it and a first half left waiting would join a
    // later row's second half.
    KeyEvents events;
    for (const KEY_EVENT_RECORD& e : c.events) EXPECT_TRUE(take_key_event(e, events)) << c.what;
    EXPECT_EQ(shown(events), c.keys) << c.what;
  }
}

// The value 0x03 is tested before the other control codes, which would make it an ignored key; the
// queue stays untouched.
TEST(Win32Keys, CtrlCReadAsAKeyIsABreak) {
  KeyEvents events;
  EXPECT_FALSE(take_key_event(event('C', 0x03), events));
  EXPECT_TRUE(events.keys.empty());
}

TEST(Win32Keys, OnlyPressedKeysThatAreNoShiftKeysAreKeystrokes) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent = event('A', L'a');
  EXPECT_TRUE(is_keystroke(record));
  record.Event.KeyEvent.bKeyDown = FALSE;
  EXPECT_FALSE(is_keystroke(record));
  // The new event is pressed again, so only its being a shift key can refuse it.
  record.Event.KeyEvent = event(VK_SHIFT, 0);
  EXPECT_FALSE(is_keystroke(record));
  record.EventType = FOCUS_EVENT;
  EXPECT_FALSE(is_keystroke(record));
}

// Only the low four bits change: 0x0097 keeps 0x0090 and takes 5, while colour 0 just clears them,
// so 0x8C1F becomes 0x8C10.
TEST(Win32Keys, AColourSetsTheForegroundAndKeepsTheRest) {
  // Light grey on blue, bright background: magenta on the same background.
  EXPECT_EQ(with_foreground(0x0097, 5), 0x0095);
  EXPECT_EQ(with_foreground(0x0007, 15), 0x000F);
  EXPECT_EQ(with_foreground(0x8C1F, 0), 0x8C10);  // underscore and reverse bits stay
}

}  // namespace
}  // namespace txt2
