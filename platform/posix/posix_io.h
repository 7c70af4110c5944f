// Writing a whole buffer to a descriptor, through short writes, signals and
// descriptors left non-blocking.
#pragma once

#include <cstddef>

namespace txt2 {

// Writes every byte; gives 0, or the errno of the write that failed
// (ENOSPC when the descriptor takes nothing more).
int write_all(int fd, const char* data, std::size_t size);

// Whether a failed call only met a non-blocking descriptor that was not ready.
bool would_block(int errno_value);

// Waits until `fd` is ready for `events` (POLLIN, POLLOUT), or a signal
// arrives. A descriptor that fails or is closed counts as ready.
void wait_ready(int fd, short events);

}  // namespace txt2
