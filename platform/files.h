// The file system as the programs see it: handles, blocks and DOS error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/error_number.h"

namespace txt2 {

// A file open in the system; what the number means is the system's own.
using Handle = int;

// What a name leads to, asked only to say why an open of it failed.
enum class NameKind : std::uint8_t {
  kUnknown,   // the system cannot tell
  kNothing,   // nothing by that name, in a folder that exists
  kNoFolder,  // a folder on the name's path is missing, or is no folder
  kFolder,    // a folder
  kFile,      // a file (or a device, a FIFO)
  kTooLong,   // a name longer than the system takes
};

class FileSystem {
 protected:
  // Never deleted through this interface: whoever makes a FileSystem keeps it.
  ~FileSystem() = default;

 public:
  // The handles the process was started with, which it never releases.
  virtual Handle standard_input_handle() = 0;
  virtual Handle standard_output_handle() = 0;
  // Opens an existing file read-only. A directory is refused with 5.
  [[nodiscard]] virtual ErrorNumber open_read(std::string_view name, Handle& handle) = 0;
  // Opens the output `name` for writing. A regular file (a symbolic link
  // followed to the file it names, the link kept) is written into a new
  // file made beside it, which takes its name only by
  // `put_output_in_place`, so that an existing output is replaced whole or
  // not at all. An existing file is replaced so only where the new file
  // can carry everything it has (mode, owner, group, access lists and other
  // attributes, as the system has them); where it cannot, and for a
  // device, a FIFO and a file with a second hard link (every name of it
  // shows the new text), it is written in place, as it is, and kept until
  // `truncate`. That is decided here, before the first byte: a new file
  // that cannot be made is a failure of the create, never a reason to
  // write in place. `created` tells that the handle is on such a new file,
  // empty. A new file of an earlier create that is still waiting for its
  // name is removed first (txt2com opens its output twice).
  [[nodiscard]] virtual ErrorNumber create(std::string_view name, Handle& handle,
                                           bool& created) = 0;
  // Cuts the file open on `handle` to 0 bytes.
  [[nodiscard]] virtual ErrorNumber truncate(Handle handle) = 0;
  // One read call of at most `size` bytes; `got` is 0 when no byte is left.
  [[nodiscard]] virtual ErrorNumber read(Handle handle, std::uint8_t* buffer, std::size_t size,
                                         std::size_t& got) = 0;
  // One read call of at most `size` bytes from byte `offset` of a regular
  // file, whatever has been read from the handle before; `got` is 0 past
  // the file's end. Where the handle's own reads go on afterwards is not
  // told: it serves a text whose reading has ended.
  [[nodiscard]] virtual ErrorNumber read_at(Handle handle, std::uint64_t offset,
                                            std::uint8_t* buffer, std::size_t size,
                                            std::size_t& got) = 0;
  // One write call; `written` may be less than `size`. After a break
  // (where the system tells of one), an output written in place takes
  // nothing more: kBreakInterrupted. A disk file takes
  // what it can; a pipe, a socket or a device is given the rest in further
  // calls, so that only a full disk writes less.
  [[nodiscard]] virtual ErrorNumber write(Handle handle, const std::uint8_t* buffer,
                                          std::size_t size, std::size_t& written) = 0;
  // Whether the handle is a character device (terminal, null device, printer).
  virtual bool is_device(Handle handle) = 0;
  // Whether the handle is a regular file, which opening its name again
  // gives anew from its first byte (a FIFO, a pipe or a device does not).
  virtual bool is_regular_file(Handle handle) = 0;
  [[nodiscard]] virtual ErrorNumber close(Handle handle) = 0;
  // Whether the two handles are open on one regular file (or one FIFO,
  // which cannot be both text and output either: the run would wait for
  // itself), however each was opened (another path, a hard or symbolic
  // link, a redirection). The new
  // file of a create stands for the file it is to replace (a new output is
  // no file yet), and the file compared with it is the text that
  // `put_output_in_place` asks about once more. A question the system cannot
  // answer gives its error, and `same` is then not to be trusted.
  [[nodiscard]] virtual ErrorNumber same_regular_file(Handle a, Handle b, bool& same) = 0;
  // The run has completed: the new file of the create takes the output's
  // name, an existing output replaced at once and whole. When the name now
  // leads to the text last compared with it, the new file goes and the
  // answer is 5; a question or a rename that fails gives its error, the new
  // file removed. A break that came before gives kBreakInterrupted, with
  // the new file still waiting. Where the system ends a process by a
  // signal, the signals are held off from here to the end of the run.
  // Without a new file waiting, nothing happens.
  [[nodiscard]] virtual ErrorNumber put_output_in_place() = 0;
  // The output is given up before anything was written to it (a refusal,
  // a second open, the COM limit): the new file goes, and the output's
  // name keeps what it held.
  virtual void discard_output() = 0;
  // The run ends early, by a run-time error or a break (and, where the
  // system ends a process by a signal, on that way out too): a new output
  // that has been written to takes its name with what it holds (every block
  // handed over), unless the name has come meanwhile; otherwise as
  // discard_output. An existing output keeps what it held.
  virtual void keep_written_output() = 0;
  // Whether the handle is a terminal (a console), which would show bytes
  // written to it as they are.
  virtual bool is_terminal(Handle) { return false; }
  // What `name` leads to now; only to tell the user why its open failed.
  virtual NameKind name_kind(std::string_view) { return NameKind::kUnknown; }
  // Whether the system takes names longer than the programs' own limit of
  // a bounded string (255 bytes), and refuses too long a name itself.
  virtual bool takes_long_names() const { return false; }
  // The bytes still waiting, in the caller's block, to be written to the
  // output on `handle`: `*count` of them at `bytes`, as many as there are
  // when the question comes. Where the system ends a process by a signal,
  // that way out first hands over their whole 128-byte blocks, so that the
  // output holds what it would hold had each block gone when it was full.
  // Null for both forgets them (before the handle is released).
  virtual void note_waiting_bytes(Handle, const std::uint8_t*, const std::size_t*) {}
};

}  // namespace txt2
