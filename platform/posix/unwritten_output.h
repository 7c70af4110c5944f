// The output file a run has made and not yet written a byte to, known by
// its name and by its device and inode: what a run that ends early removes,
// on every way out, a signal's included. Everything here may be called from
// a signal handler.
#pragma once

#include <sys/stat.h>

#include <cstddef>

namespace txt2 {

// Remembers the file just made at `name` (`size` bytes, fewer than
// PATH_MAX, no NUL among them) with what fstat said of it.
void remember_unwritten(const char* name, std::size_t size, const struct stat& made);

// Whether `info` is the remembered file.
bool is_unwritten(const struct stat& info);

// The file has begun to be written: it stays whatever happens.
void forget_unwritten();

// Removes the remembered file when its name still is that file (not a
// link put in its place, not another file by that name), then forgets it.
void remove_unwritten_output();

}  // namespace txt2
