#include "platform/win32/win32_console.h"

#include "platform/key_decoder.h"
#include "platform/win32/win32_break.h"
#include "platform/win32/win32_io.h"
#include "platform/win32/win32_keys.h"
#include "platform/win32/win32_text.h"

namespace txt2 {
namespace {

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Waits until the console has input or a break came; false for a break.
bool wait_for_input(HANDLE in) {
  HANDLE handles[2] = {in, break_event()};
  for (;;) {
    if (break_requested()) return false;
    DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (woke == WAIT_OBJECT_0) return !break_requested();
    if (woke != WAIT_OBJECT_0 + 1) request_break();  // the console is gone
  }
}

Key plain(KeyKind kind) {
  return Key{kind, 0, {}};
}

}  // namespace

int StandardInputBytes::fetch(int timeout_ms) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (timeout_ms >= 0 && GetFileType(in) == FILE_TYPE_PIPE) {
    for (int waited = 0;; ++waited) {
      DWORD available = 0;
      if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) return kNone;
      if (available > 0) break;
      if (waited >= timeout_ms) return kNone;
      Sleep(1);
    }
  }
  unsigned char byte;
  DWORD n = 0;
  if (!ReadFile(in, &byte, 1, &n, nullptr) || n == 0) return kNone;
  return byte;
}

Win32Console::Win32Console() {
  HANDLE in = open_console(L"CONIN$");
  HANDLE out = open_console(L"CONOUT$");
  DWORD mode;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && GetConsoleMode(in, &mode) &&
      GetConsoleScreenBufferInfo(out, &info)) {
    console_ = true;
    in_ = in;
    out_ = out;
    start_attribute_ = attribute_ = info.wAttributes;
    // The text colour is the one of the character cell at the cursor.
    WORD cell;
    DWORD n = 0;
    if (ReadConsoleOutputAttribute(out, &cell, 1, info.dwCursorPosition, &n) && n == 1 &&
        cell != attribute_) {
      attribute_ = cell;
      attribute_changed_ = SetConsoleTextAttribute(out_, attribute_);
    }
    return;
  }
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  out_ = GetStdHandle(STD_ERROR_HANDLE);
}

Win32Console::~Win32Console() {
  restore();
  if (console_) {
    CloseHandle(in_);
    CloseHandle(out_);
  }
}

void Win32Console::write(std::string_view text) {
  if (!console_) {
    write_all(out_, text);
    return;
  }
  // UTF-8 to the console's own characters, whatever its code page; a
  // character split between two writes waits for its last bytes.
  std::string bytes = unfinished_ + std::string(text);
  std::size_t keep = unfinished_utf8(bytes);
  unfinished_ = bytes.substr(bytes.size() - keep);
  bytes.resize(bytes.size() - keep);
  std::wstring wide = wide_from_utf8(bytes);
  const wchar_t* data = wide.data();
  for (std::size_t left = wide.size(); left > 0;) {
    DWORD n = 0;
    if (!WriteConsoleW(out_, data, static_cast<DWORD>(left), &n, nullptr) || n == 0) return;
    data += n;
    left -= n;
  }
}

// The rows the window shows are blanked, whole, and the cursor goes to the
// window's top left corner; the rows above it, the scroll-back, stay as
// they are, as a terminal's clearing keeps them.
void Win32Console::clear() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!console_ || !GetConsoleScreenBufferInfo(out_, &info)) return;
  SMALL_RECT window = info.srWindow;
  DWORD rows = static_cast<DWORD>(window.Bottom - window.Top + 1);
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * rows;
  COORD top{0, window.Top};
  DWORD n;
  FillConsoleOutputCharacterW(out_, L' ', cells, top, &n);
  FillConsoleOutputAttribute(out_, attribute_, cells, top, &n);
  SetConsoleCursorPosition(out_, COORD{window.Left, window.Top});
}

void Win32Console::set_color(int color) {
  if (!console_) return;
  attribute_ = with_foreground(attribute_, color);
  if (SetConsoleTextAttribute(out_, attribute_)) attribute_changed_ = true;
}

Key Win32Console::read_key() {
  if (!console_) return decode_key(bytes_, KeyDecoding{false, false});
  while (events_.keys.empty()) {
    if (!wait_for_input(in_)) return plain(KeyKind::kBreak);
    INPUT_RECORD record;
    DWORD n = 0;
    if (!ReadConsoleInputW(in_, &record, 1, &n)) {
      request_break();  // the keyboard is gone
      return plain(KeyKind::kBreak);
    }
    if (n == 1 && is_keystroke(record) && !take_key_event(record.Event.KeyEvent, events_)) {
      request_break();
    }
  }
  if (break_requested()) return plain(KeyKind::kBreak);
  Key key = events_.keys.front();
  events_.keys.pop_front();
  return key;
}

void Win32Console::wait_for_key() {
  if (!console_) return;
  INPUT_RECORD records[16];
  while (wait_for_input(in_)) {
    DWORD n = 0;
    if (!PeekConsoleInputW(in_, records, 16, &n)) return;
    // The events up to the first keystroke go, that one with them, so that
    // nothing typed at the wait reaches the shell; events that are no
    // keystroke (a key let go, the mouse, focus) go too, so that the wait
    // does not wake for them again.
    DWORD take = n;
    for (DWORD i = 0; i < n; ++i) {
      if (is_keystroke(records[i])) {
        take = i + 1;
        break;
      }
    }
    if (take > 0) ReadConsoleInputW(in_, records, take, &take);
    for (DWORD i = 0; i < take; ++i) {
      if (!is_keystroke(records[i])) continue;
      // And whatever came with it.
      FlushConsoleInputBuffer(in_);
      return;
    }
  }
}

bool Win32Console::break_pending() {
  return break_requested();
}

void Win32Console::discard_typeahead() {
  if (console_) FlushConsoleInputBuffer(in_);
  events_.keys.clear();
}

void Win32Console::restore() {
  if (!console_) return;
  // The shell after the program is not left in the failure colour.
  if (attribute_changed_) SetConsoleTextAttribute(out_, start_attribute_);
  attribute_changed_ = false;
  attribute_ = start_attribute_;
}

}  // namespace txt2
