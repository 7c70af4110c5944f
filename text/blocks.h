// The blocks files are read and written in.
#pragma once

#include <cstddef>

namespace txt2 {

// The block of a device and of the keyboard: a device is handed the bytes
// of every writing operation at once, and gets them in blocks of this size.
constexpr std::size_t kBlockSize = 128;

// The block of a regular file or a pipe, where its owner gives room for one:
// a multiple of kBlockSize and of the block size of the file systems in use.
constexpr std::size_t kLargeBlockSize = 64 * 1024;
static_assert(kLargeBlockSize % kBlockSize == 0);

// Bytes behind a block's last one that a scan may load (and ignore): it
// reads whole words of up to 32 bytes.
constexpr std::size_t kScanSlack = 64;

}  // namespace txt2
