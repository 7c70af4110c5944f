// Recording fakes of every platform service, for the unit tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace txt2 {

// The screen is recorded as text, with clearing and colours as markers:
// "<clear>", "<color 5>"; "<wait>" for a key wait, "<flush>" for discarded
// typeahead.
class FakeConsole : public Console {
 public:
  void write(std::string_view text) override { screen += text; }
  void clear() override { screen += "<clear>"; }
  void set_color(int color) override { screen += "<color " + std::to_string(color) + ">"; }
  void begin_answer() override {
    ++answers_begun;
    in_answer = true;
  }
  void end_answer() override { in_answer = false; }
  Key read_key() override;
  void wait_for_key() override { screen += "<wait>"; }
  bool break_pending() override { return break_flag; }
  void discard_typeahead() override {
    screen += "<flush>";
    keys.clear();
  }
  void text_comes_from(Handle text) override { text_handle = text; }
  void restore() override { in_answer = false; }
  bool shows_utf8() override { return utf8; }
  void show_break() override { write("^C\r\n"); }

  // Queues the keys of `text`: '\n' is Enter, '\b' Backspace, '\x1b' Esc,
  // '\x03' Ctrl-Break, other control codes ignored keys.
  void type(std::string_view text);
  // Queues one character key of several bytes (a UTF-8 character).
  void type_character(std::string_view bytes);

  std::string screen;
  std::deque<Key> keys;  // when empty, every read gives Enter
  bool break_flag = false;
  bool in_answer = false;
  int answers_begun = 0;
  Handle text_handle = -1;  // told by text_comes_from
  bool utf8 = true;         // the screen's character set
};

// Records tones and silences: "tone 100 400000", "silence 262144"
// (hertz, microseconds).
class FakeSpeaker : public Speaker {
 public:
  void tone(unsigned hertz, std::uint32_t us) override {
    events.push_back("tone " + std::to_string(hertz) + " " + std::to_string(us));
  }
  void silence(std::uint32_t us) override { events.push_back("silence " + std::to_string(us)); }

  std::vector<std::string> events;
};

// Files in memory. Standard input and output are handles 0 and 1.
class FakeFileSystem : public FileSystem {
 public:
  static constexpr Handle kInput = 0;
  static constexpr Handle kOutput = 1;
  Handle standard_input_handle() override { return kInput; }
  Handle standard_output_handle() override { return kOutput; }
  [[nodiscard]] ErrorNumber open_read(std::string_view name, Handle& handle) override;
  // A regular file, existing or not, is written into a new file named
  // "." + name + ".new" (in the name's folder), which takes the name at
  // put_output_in_place; a device, a pipe, a name in `linked`, and every
  // existing file when `folder_takes_new_files` is false, in place.
  [[nodiscard]] ErrorNumber create(std::string_view name, Handle& handle, bool& created) override;
  [[nodiscard]] ErrorNumber truncate(Handle handle) override;
  [[nodiscard]] ErrorNumber read(Handle handle, std::uint8_t* buffer, std::size_t size,
                                 std::size_t& got) override;
  [[nodiscard]] ErrorNumber read_at(Handle handle, std::uint64_t offset, std::uint8_t* buffer,
                                    std::size_t size, std::size_t& got) override;
  [[nodiscard]] ErrorNumber write(Handle handle, const std::uint8_t* buffer, std::size_t size,
                                  std::size_t& written) override;
  bool is_device(Handle handle) override;
  // Only the standard output, when `standard_output_is_terminal`.
  bool is_terminal(Handle handle) override {
    return handle == kOutput && standard_output_is_terminal;
  }
  // As `kinds` tells; otherwise a file of `files`, or unknown.
  NameKind name_kind(std::string_view name) override {
    if (auto kind = kinds.find(std::string(name)); kind != kinds.end()) return kind->second;
    return files.count(std::string(name)) ? NameKind::kFile : NameKind::kUnknown;
  }
  // A named file not in `devices` or `pipes`; the standard handles are pipes.
  bool is_regular_file(Handle handle) override;
  [[nodiscard]] ErrorNumber close(Handle handle) override;
  [[nodiscard]] ErrorNumber same_regular_file(Handle a, Handle b, bool& same) override;
  [[nodiscard]] ErrorNumber put_output_in_place() override;
  void discard_output() override;
  void keep_written_output() override;

  std::map<std::string, std::string> files;          // name -> contents
  std::map<std::string, ErrorNumber> open_errors;    // open_read of name fails
  std::map<std::string, ErrorNumber> create_errors;  // create of name fails
  std::set<std::string> devices;                     // names that are devices
  std::set<std::string> pipes;                       // names that are FIFOs
  std::set<std::string> linked;                      // files with a second hard link
  bool folder_takes_new_files = true;                // false: a new output is refused with 5
  std::map<std::string, std::string> aliases;        // another name of the same file
  std::string standard_input;
  std::string standard_output;
  // The file of `files` a redirection made the standard handle (empty: a
  // pipe), for same_regular_file alone.
  std::string standard_input_file;
  std::string standard_output_file;
  bool standard_output_is_device = false;
  bool standard_output_is_terminal = false;
  std::map<std::string, NameKind> kinds;  // what name_kind tells of a name
  // Each read call yields at most this many bytes.
  std::size_t read_chunk = SIZE_MAX;
  // Every read_at fails with this error.
  ErrorNumber read_at_error = 0;
  // Reads fail with this error once `read_fail_after` calls have succeeded.
  ErrorNumber read_error = 0;
  int read_fail_after = 0;
  // Called as a read fails, as a signal would come during it.
  std::function<void()> on_read_error;
  // Writes of a file accept no byte beyond this many in all (a full disk).
  std::size_t write_capacity = SIZE_MAX;
  // Each write call accepts at most this many bytes.
  std::size_t write_chunk = SIZE_MAX;
  ErrorNumber close_error = 0;
  ErrorNumber truncate_error = 0;
  ErrorNumber rename_error = 0;  // put_output_in_place fails with it
  // same_regular_file fails with this error (the system cannot tell).
  ErrorNumber compare_error = 0;

  int read_calls = 0;
  std::vector<std::size_t> write_sizes;
  int opens = 0;
  int creates = 0;
  std::vector<std::string> truncated;  // the names cut, in order
  std::vector<std::string> removed;    // the new files that went
  std::vector<std::string> replaced;   // the names a new file took
  std::set<Handle> open_handles;

 private:
  struct OpenFile {
    std::string name;
    std::size_t position = 0;
    bool writing = false;
  };
  std::string& contents(Handle handle);
  std::string resolve(const std::string& name) const;
  std::map<Handle, OpenFile> handles_;
  // The new file waiting for its name: its own name, the output's name,
  // whether that name held a file, whether a byte was written, its handle
  // while open, and the text compared with it.
  std::string new_name_;
  std::string target_;
  bool replacing_ = false;
  bool written_ = false;
  bool closed_ = false;  // the new file closed whole
  Handle new_handle_ = -1;
  std::string text_;
  std::size_t stdin_position_ = 0;
  Handle next_handle_ = 7;
};

class FakeProcess : public Process {
 public:
  [[nodiscard]] ErrorNumber write_standard_output(std::string_view text) override {
    if (standard_output_error == 0) standard_output += text;
    return standard_output_error;
  }
  void write_standard_error(std::string_view text) override { standard_error += text; }
  // Ends the process it runs in, as the real one ends the program: with the
  // code, or for a break with kBreakExitCode after the words "by break: ",
  // having first written `last_words()` (when set) on standard error. A test
  // runs what ends this way inside EXPECT_EXIT, in a child process:
  // `last_words` tells the parent what the fakes hold at the end, and the
  // parent compares it with EXPECT_EXIT's third argument.
  [[noreturn]] void exit(int code) override;
  [[noreturn]] void exit_by_break() override;
  std::function<std::string()> last_words;

  std::string standard_output;
  std::string standard_error;
  // Every write to the standard output fails with this error.
  ErrorNumber standard_output_error = 0;
};

// A phrase with every Polish letter, in UTF-8, and its bytes in code page
// 852, for the tests of the conversion of --codepage.
inline const std::string kPangram = "Zażółć gęślą jaźń";
inline const std::string kPangram852 = "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4";

// All fakes together.
struct FakePlatform {
  FakeConsole console;
  FakeSpeaker speaker;
  FakeFileSystem files;
  FakeProcess process;
  Platform platform{console, speaker, files, process};
};

}  // namespace txt2
