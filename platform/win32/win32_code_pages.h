// Code page tables from the system's own (MultiByteToWideChar).
#pragma once

#include "platform/code_pages.h"

namespace txt2 {

class Win32CodePages : public CodePages {
 public:
  [[nodiscard]] ErrorNumber table(unsigned number, CodePageTable& table, bool& known) override;
};

}  // namespace txt2
