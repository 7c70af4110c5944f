// Code page tables from the C library's iconv.
#pragma once

#include "platform/code_pages.h"

namespace txt2 {

class PosixCodePages : public CodePages {
 public:
  // Converts each byte alone from "CPn" (or else "IBMn") to UTF-32.
  [[nodiscard]] ErrorNumber table(unsigned number, CodePageTable& table, bool& known) override;
};

}  // namespace txt2
