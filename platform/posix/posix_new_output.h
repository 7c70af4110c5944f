// The new file a run writes a regular-file output into. It is made beside
// the file it is to become, under a hidden name of its own
// (".NAME.XXXXXX", made exclusively), and takes that file's name only when
// the run has completed, by one rename: until then the output's name keeps
// what it held, and a run that ends any other way removes the new file.
// There is at most one at a time. remove_new_output may be called from a
// signal handler.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

namespace txt2 {

// Makes the new file for the output at `target` (a name that leads to no
// symbolic link; the file need not exist). For a new output `replaced` is
// nullptr and the file gets 0666 less the umask. Otherwise `replaced` is
// what fstat says of the existing file there, open on `old_fd`, and the new
// file is made only where it can carry everything that file has: its
// owner, group, mode, ACL and extended attributes. Where it cannot (the
// runner neither owns the file nor is root, the folder takes no new entry
// by its permissions or its attributes, an owner, group or attribute the
// system does not let the runner give), nothing is left made and
// `in_place` is set: the old file is to be written in place. A new output
// in an append-only folder, which keeps every entry made in it, sets it too:
// the output is to be made under its own name. Signals are
// held off while the file is made and its name kept, so that a signal's
// handler finds every file made. Gives the descriptor; or -1, with
// `in_place`, or with errno for a failure that ends the run.
int make_new_output(const char* target, const struct stat* replaced, int old_fd, bool& in_place);

// The new file on `fd` has been written whole and is about to be closed:
// the set-user and set-group bits of the replaced file are given now,
// since the system clears them at a write. 0 or the errno.
int finish_new_output(int fd);

// Whether a new file is made and has neither taken its name nor gone.
bool new_output_pending();

// Removes the new file, if any. A file that could not be removed is told
// by removal_failure.
void remove_new_output();

// The errno of the last removal of a new file that failed (the file is
// still there), or 0.
int removal_failure();

// A byte has been written to the new file.
void note_new_output_written();

// The new file has been closed whole: an early end after it keeps every
// byte, where one before it keeps only whole 128-byte blocks.
void note_new_output_closed();

// The bytes waiting to be written to the new file on `fd` (`*count` at
// `bytes`, read when needed), whose whole 128-byte blocks end_new_output
// hands over first; null forgets them.
void note_new_output_waiting(int fd, const std::uint8_t* bytes, const std::size_t* count);

// The run ends early (a run-time error, a break, a signal): a new output
// that has been written to takes its name with what it holds (its whole
// 128-byte blocks, unless it was closed whole), where nothing has the name
// yet; otherwise the new file goes. May be called from a
// signal handler.
void end_new_output();

// What the output's name leads to now (fstatat, links followed); 0 or the
// errno.
int stat_output_name(struct stat& info);

// The new file takes the output's name, over whatever is there now. Gives
// 0, or the errno of a rename that failed, the new file then removed.
int rename_new_output();

}  // namespace txt2
