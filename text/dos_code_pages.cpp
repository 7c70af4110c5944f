#include "text/dos_code_pages.h"

#include <algorithm>

namespace txt2 {
namespace {

// US, Greek, Baltic, Western European, Central European (Polish), Cyrillic,
// Turkish, Portuguese, Icelandic, Hebrew, Canadian French, Nordic, Russian,
// Greek 2 and Thai. 720 (Arabic) and 858 (Western European with the euro)
// are left out: the C library lacks the first and Wine the second, and 864
// (Arabic) is not one byte a character in the C library.
constexpr unsigned kDosCodePages[] = {437, 737, 775, 850, 852, 855, 857, 860,
                                      861, 862, 863, 865, 866, 869, 874};

}  // namespace

std::span<const unsigned> dos_code_pages() {
  return kDosCodePages;
}

bool is_dos_code_page(unsigned number) {
  return std::find(std::begin(kDosCodePages), std::end(kDosCodePages), number) !=
         std::end(kDosCodePages);
}

}  // namespace txt2
