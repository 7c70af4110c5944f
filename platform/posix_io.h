// Writing a whole buffer to a descriptor, through short writes and signals.
#pragma once

#include <cstddef>

namespace txt2 {

// Gives up silently when the descriptor takes nothing more.
void write_all(int fd, const char* data, std::size_t size);

}  // namespace txt2
