// What every system's error map gives: the DOS number of each kind of
// failure, one table for all. Each system's test names its own code for
// every kind and checks them with check_error_map.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <span>

#include "platform/error_number.h"

namespace txt2 {

enum class Failure : std::uint8_t {
  kFileNotFound,
  kPathNotFound,
  kTooManyOpenFiles,
  kAccessDenied,
  kInvalidHandle,
  kWriteProtected,
  kDriveNotReady,
  kGeneralFailure,
  kDiskFull,
  kClosedPipe,
  kCount,
};

// The DOS number of each kind, in the order of Failure.
constexpr ErrorNumber kDosNumberOf[] = {
    kFileNotFound,   kPathNotFound,  kTooManyOpenFiles, kAccessDenied,   kInvalidHandle,
    kWriteProtected, kDriveNotReady, kGeneralFailure,   kDiskWriteError, kClosedPipe,
};
static_assert(std::size(kDosNumberOf) == static_cast<std::size_t>(Failure::kCount));

struct SystemCode {
  Failure failure;
  unsigned long code;  // the system's own number for it
};

// Every kind has a code of the system, and each maps to the kind's number.
template <typename Map>
void check_error_map(std::span<const SystemCode> codes, Map map) {
  bool seen[static_cast<std::size_t>(Failure::kCount)] = {};
  for (const SystemCode& c : codes) {
    auto kind = static_cast<std::size_t>(c.failure);
    seen[kind] = true;
    EXPECT_EQ(map(c.code), kDosNumberOf[kind]) << "system code " << c.code;
  }
  for (std::size_t kind = 0; kind < std::size(seen); ++kind) {
    EXPECT_TRUE(seen[kind]) << "no system code for failure kind " << kind;
  }
}

}  // namespace txt2
