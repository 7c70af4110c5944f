/*
 * In-memory console, files and process for unit tests: tests queue keys, fill maps and set error
 * fields beforehand, then inspect the recorded results. Files live in one name-to-contents map,
 * and an open handle holds only a name and a read position, so handles on the same name see each
 * other's writes at once. An output usually goes through create, write and close into a separate
 * entry, which one of three endings then settles: moved to its name, discarded, or kept as far as
 * written. A non-empty new_name_ means such an entry still waits.
 */
#include "platform/testing/fake_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace txt2 {

Key FakeConsole::read_key() {
  // A break sticks: once the flag is set, every later read gives a break again and leaves the
  // queue as it is.
  if (break_flag) return Key{KeyKind::kBreak, 0, {}};
  if (keys.empty()) return Key{KeyKind::kEnter, 0, {}};
  Key key = keys.front();
  keys.pop_front();
  if (key.kind == KeyKind::kBreak) break_flag = true;
  return key;
}

void FakeConsole::type(std::string_view text) {
  for (char c : text) {
    // Unsigned, so that bytes of 0x80 and above count as characters; as a negative char they would
    // fall below 0x20 and be ignored. Each byte becomes its own key, so a UTF-8 character needs
    // type_character.
    auto byte = static_cast<std::uint8_t>(c);
    KeyKind kind = byte == '\n'   ? KeyKind::kEnter
                   : byte == '\b' ? KeyKind::kBackspace
                   : byte == 0x1B ? KeyKind::kEscape
                   : byte == 0x03 ? KeyKind::kBreak
                   : byte < 0x20  ? KeyKind::kIgnored
                                  : KeyKind::kCharacter;
    Key key{kind, 0, {}};
    if (kind == KeyKind::kCharacter) key.bytes[key.size++] = byte;
    keys.push_back(key);
  }
}

void FakeConsole::type_character(std::string_view bytes) {
  Key key{KeyKind::kCharacter, 0, {}};
  for (char c : bytes) key.bytes[key.size++] = static_cast<std::uint8_t>(c);
  keys.push_back(key);
}

std::string FakeFileSystem::resolve(const std::string& name) const {
  auto alias = aliases.find(name);
  return alias == aliases.end() ? name : alias->second;
}

std::string& FakeFileSystem::contents(Handle handle) {
  if (handle == kInput) return standard_input;
  if (handle == kOutput) return standard_output;
  return files[handles_.at(handle).name];
}

ErrorNumber FakeFileSystem::open_read(std::string_view name, Handle& handle) {
  ++opens;
  std::string key(name);
  // Errors are looked up by the name as given, before aliases are followed, so one name of a file
  // can fail while another opens.
  if (auto e = open_errors.find(key); e != open_errors.end()) return e->second;
  const std::string real = resolve(key);
  if (files.find(real) == files.end()) return kFileNotFound;
  handle = next_handle_++;
  handles_[handle] = OpenFile{real, 0, false};
  open_handles.insert(handle);
  return kOk;
}

ErrorNumber FakeFileSystem::create(std::string_view name, Handle& handle, bool& created) {
  ++creates;
  created = false;
  // Only one new file waits at a time; an earlier one goes even if this create then fails.
  discard_output();
  std::string key(name);
  if (auto e = create_errors.find(key); e != create_errors.end()) return e->second;
  const std::string real = resolve(key);
  const bool device = devices.count(real) > 0 || pipes.count(real) > 0;
  const bool exists = device || files.find(real) != files.end();
  std::string opened = real;
  if (!device && linked.count(real) == 0) {
    if (!folder_takes_new_files && !exists) return kAccessDenied;
    if (folder_takes_new_files) {
      // "dir/out.txt" has its slash at 3, so base is 4 and the new file is "dir/.out.txt.new";
      // without a slash base is 0.
      std::size_t slash = real.rfind('/');
      std::size_t base = slash == std::string::npos ? 0 : slash + 1;
      new_name_ = real.substr(0, base) + "." + real.substr(base) + ".new";
      files[new_name_].clear();
      target_ = real;
      replacing_ = exists;
      written_ = false;
      closed_ = false;
      text_.clear();
      opened = new_name_;
      created = true;
    }
  }
  handle = next_handle_++;
  // Opened in place, a file keeps its old contents until truncate, and writes append to them.
  handles_[handle] = OpenFile{opened, 0, true};
  open_handles.insert(handle);
  if (created) new_handle_ = handle;
  return kOk;
}

ErrorNumber FakeFileSystem::truncate(Handle handle) {
  if (truncate_error) return truncate_error;
  truncated.push_back(handles_.at(handle).name);
  contents(handle).clear();
  return kOk;
}

ErrorNumber FakeFileSystem::put_output_in_place() {
  new_handle_ = -1;
  if (new_name_.empty()) return kOk;
  ErrorNumber e = rename_error;
  // Aliases are followed again here, because one may have been added since create: if "out" now
  // leads to "in" and "in" was the text compared, the rename is refused.
  if (e == kOk && !text_.empty() && resolve(target_) == text_) e = kAccessDenied;
  if (e != kOk) {
    discard_output();
    return e;
  }
  files[target_] = std::move(files[new_name_]);
  files.erase(new_name_);
  replaced.push_back(target_);
  new_name_.clear();
  return kOk;
}

// Does nothing when no new file waits, so it may be called after any ending.
void FakeFileSystem::discard_output() {
  new_handle_ = -1;
  if (new_name_.empty()) return;
  files.erase(new_name_);
  removed.push_back(new_name_);
  new_name_.clear();
}

void FakeFileSystem::keep_written_output() {
  new_handle_ = -1;
  // Whole 128-byte blocks only, unless the file was closed whole: a last
  // block written in part (a close that failed) goes.
  if (!new_name_.empty() && !closed_) {
    std::string& data = files[new_name_];
    // Integer division rounds down: 132 bytes become 128, and 5 become 0, which the next test
    // treats as nothing to keep.
    data.resize(data.size() / 128 * 128);
  }
  // The target is looked up again, so a file that has appeared under that name since create is not
  // overwritten.
  if (!new_name_.empty() && written_ && !replacing_ && files.count(target_) == 0 &&
      !files[new_name_].empty()) {
    files[target_] = std::move(files[new_name_]);
    files.erase(new_name_);
    replaced.push_back(target_);
    new_name_.clear();
  }
  // Removes what was not kept; after a move new_name_ is empty and this changes nothing.
  discard_output();
}

ErrorNumber FakeFileSystem::read(Handle handle, std::uint8_t* buffer, std::size_t size,
                                 std::size_t& got) {
  ++read_calls;
  got = 0;
  // The call is already counted: with read_fail_after at 2, calls 1 and 2 succeed and the third
  // fails.
  if (read_error && read_calls > read_fail_after) {
    if (on_read_error) on_read_error();
    return read_error;
  }
  // Checked first, since handles_[handle] below would add an entry for an unknown handle.
  if (handle != kInput && handles_.find(handle) == handles_.end()) return kInvalidHandle;
  std::size_t& position = handle == kInput ? stdin_position_ : handles_[handle].position;
  const std::string& data = contents(handle);
  // The inner min keeps the subtraction from wrapping when the file was cut to less than the
  // position.
  got = std::min({size, read_chunk, data.size() - std::min(position, data.size())});
  std::copy_n(data.data() + position, got, buffer);
  position += got;
  return kOk;
}

ErrorNumber FakeFileSystem::read_at(Handle handle, std::uint64_t offset, std::uint8_t* buffer,
                                    std::size_t size, std::size_t& got) {
  got = 0;
  if (read_at_error) return read_at_error;
  if (handle != kInput && handles_.find(handle) == handles_.end()) return kInvalidHandle;
  const std::string& data = contents(handle);
  // Compared before the offset is narrowed to size_t; at or past the end gives kOk with no bytes.
  // The handle's own position never moves here.
  if (offset >= data.size()) return kOk;
  got = std::min({size, read_chunk, data.size() - static_cast<std::size_t>(offset)});
  std::copy_n(data.data() + offset, got, buffer);
  return kOk;
}

ErrorNumber FakeFileSystem::write(Handle handle, const std::uint8_t* buffer, std::size_t size,
                                  std::size_t& written) {
  write_sizes.push_back(size);
  written = 0;
  if (handle != kOutput && handles_.find(handle) == handles_.end()) return kInvalidHandle;
  std::string& data = contents(handle);
  // With a capacity of 10 and 8 bytes held, room is 2, so a write of 5 takes 2 and still returns
  // kOk: a full disk shows only as a short count.
  std::size_t room = write_capacity - std::min(write_capacity, data.size());
  written = std::min({size, write_chunk, room});
  data.append(reinterpret_cast<const char*>(buffer), written);
  if (written > 0 && handle == new_handle_) written_ = true;
  return kOk;
}

bool FakeFileSystem::is_device(Handle handle) {
  if (handle == kOutput) return standard_output_is_device;
  auto open = handles_.find(handle);
  return open != handles_.end() && devices.count(open->second.name) > 0;
}

bool FakeFileSystem::is_regular_file(Handle handle) {
  auto open = handles_.find(handle);
  return open != handles_.end() && devices.count(open->second.name) == 0 &&
         pipes.count(open->second.name) == 0;
}

ErrorNumber FakeFileSystem::close(Handle handle) {
  // A failed close leaves the handle open and closed_ false, so keep_written_output still trims to
  // whole blocks.
  if (close_error) return close_error;
  handles_.erase(handle);
  open_handles.erase(handle);
  if (handle == new_handle_) {
    new_handle_ = -1;
    closed_ = true;
  }
  return kOk;
}

ErrorNumber FakeFileSystem::same_regular_file(Handle a, Handle b, bool& same) {
  same = false;
  if (compare_error) return compare_error;
  // The standard handles are pipes unless `standard_*_file` names a file.
  auto name_of = [&](Handle h) -> std::string {
    if (h == kInput) return standard_input_file;
    if (h == kOutput) return standard_output_file;
    // The new file stands for the one it replaces; a new output is none.
    if (h == new_handle_) return replacing_ ? target_ : std::string();
    auto open = handles_.find(h);
    return open == handles_.end() ? std::string() : open->second.name;
  };
  std::string first = name_of(a), second = name_of(b);
  // Remembers the other file's name for the check in put_output_in_place.
  if (a == new_handle_ || b == new_handle_) text_ = a == new_handle_ ? second : first;
  same = !first.empty() && first == second && files.count(first) > 0 && devices.count(first) == 0 &&
         pipes.count(first) == 0;
  return kOk;
}

namespace {

[[noreturn]] void end_process(std::string words, int code) {
  std::fwrite(words.data(), 1, words.size(), stderr);
  // _Exit runs no destructors or exit handlers and need not flush streams, so the words are
  // flushed first.
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace

void FakeProcess::exit(int code) {
  end_process(last_words ? last_words() : "", code);
}

void FakeProcess::exit_by_break() {
  end_process("by break: " + (last_words ? last_words() : ""), kBreakExitCode);
}

}  // namespace txt2
