// The standard descriptors (0 to 2) that a program was started without.
#pragma once

namespace txt2 {

// Keeps descriptors 0 to 2 taken, so that no file the program opens can land
// on a standard handle that the program was started without. A missing one
// gets a placeholder that refuses every use with EBADF (error 6), as a
// closed handle would.
void reserve_standard_handles();

// Whether `fd`, just opened by a name, is such a placeholder opened again
// (`/dev/stdout` or `/proc/self/fd/1` with descriptor 1 missing).
bool is_standard_placeholder(int fd);

}  // namespace txt2
