// Keys from the console's input events, and the colour attributes.
#pragma once

#include <windows.h>

#include <deque>

#include "platform/console.h"

namespace txt2 {

// The keys read from the console and not yet handed out, and the first half
// of a character whose second half is still to come.
struct KeyEvents {
  std::deque<Key> keys;
  wchar_t high_surrogate = 0;
};

// A key that goes into the keyboard buffer: pressed, and not a shift,
// control, alt or lock key alone.
bool is_keystroke(const INPUT_RECORD& record);

// Adds the keys of one keystroke event, as many as it repeats: Enter,
// Backspace, Esc by their virtual key, a character as its UTF-8 bytes,
// arrows, function keys and control codes as ignored keys. False for Ctrl-C
// read as a key, which is a break.
bool take_key_event(const KEY_EVENT_RECORD& event, KeyEvents& into);

// `attribute` with the foreground `color` 0..15: the console's attribute
// bits are the text mode's (blue 1, green 2, red 4, bright 8); the
// background and the rest stay.
WORD with_foreground(WORD attribute, int color);

}  // namespace txt2
