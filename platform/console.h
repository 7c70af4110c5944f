// The text console: screen and keyboard.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files.h"

namespace txt2 {

enum class KeyKind : std::uint8_t {
  kCharacter,  // a key with a character, codes 0x20..0xFF
  kEnter,
  kBackspace,
  kEscape,
  kIgnored,  // a control code, an arrow or function key
  kBreak,    // Ctrl-Break (Ctrl-C) is pending, or the keyboard is gone
};

// A character key holds the bytes of one character as the screen shows it
// in one column: one byte, or on a UTF-8 terminal one UTF-8 character of up
// to 4 bytes. The line editor keeps or drops a key's bytes together.
struct Key {
  KeyKind kind;
  std::uint8_t size;  // bytes of a character key, 0 for the others
  std::uint8_t bytes[4];
};

class Console {
 protected:
  // Never deleted through this interface: whoever makes a Console keeps it.
  ~Console() = default;

 public:
  // Writes bytes at the cursor, unchanged.
  virtual void write(std::string_view text) = 0;
  // Clears the screen in the current colours; the cursor goes to the top left.
  virtual void clear() = 0;
  // Sets the foreground colour 0..15, keeping the background, blink off.
  virtual void set_color(int color) = 0;
  // Brackets the reading of one answer: keys arrive one by one without echo.
  virtual void begin_answer() = 0;
  virtual void end_answer() = 0;
  virtual Key read_key() = 0;
  // Returns once a key is pressed, taking it (an escape sequence whole) and
  // every key typed ahead, so that nothing typed at the wait reaches
  // whatever reads the keyboard next; or once a break is pending; at once
  // where there is no keyboard (no terminal).
  virtual void wait_for_key() = 0;
  // Whether Ctrl-Break was pressed since program start, or the keyboard has
  // gone (a terminal that hung up or cannot be read), which ends the run
  // the same way.
  virtual bool break_pending() = 0;
  // Throws away every key typed ahead.
  virtual void discard_typeahead() = 0;
  // The text is read from `text`: when that is the keyboard itself, the
  // keys typed there show while the program runs, as a text typed needs.
  virtual void text_comes_from(Handle text) = 0;
  // Puts the terminal back as the program found it, on the way out: its
  // settings, and its default colours when the program set a colour.
  virtual void restore() = 0;
  // Whether the screen takes text as UTF-8 (the user's character set), in
  // which a C1 control character is two bytes; otherwise every byte is a
  // character, 0x80 to 0x9F the C1 controls.
  virtual bool shows_utf8() = 0;
  // Shows that a break ends the run: "^C" and a line end, the "^C" left out
  // where the terminal has echoed the key itself.
  virtual void show_break() = 0;
};

}  // namespace txt2
