/*
 * Looks a code page up by binary search in a list of numbers built at compile time in the tables'
 * order, so that an index into one serves the other.
 */
#include "text/dos_code_pages.h"

#include <algorithm>
#include <cstddef>

#include "text/dos_code_page_tables.h"

namespace txt2 {
namespace {

constexpr std::size_t kCount = std::size(kDosCodePageTables);

constexpr std::array<unsigned, kCount> kNumbers = [] {
  std::array<unsigned, kCount> numbers{};
  for (std::size_t i = 0; i < kCount; ++i) numbers[i] = kDosCodePageTables[i].number;
  return numbers;
}();
static_assert(std::is_sorted(kNumbers.begin(), kNumbers.end()));

}  // namespace

std::span<const unsigned> dos_code_pages() {
  return kNumbers;
}

bool is_dos_code_page(unsigned number) {
  return dos_code_page_table(number) != nullptr;
}

const DosCodePageTable* dos_code_page_table(unsigned number) {
  const auto* found = std::lower_bound(kNumbers.begin(), kNumbers.end(), number);
  // The search gives the first number not below the one asked for: 438 lands on 667 and is
  // refused.
  if (found == kNumbers.end() || *found != number) return nullptr;
  return &kDosCodePageTables[found - kNumbers.begin()];
}

}  // namespace txt2
