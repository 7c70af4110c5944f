#include "platform/break_ending.h"

#include <cstdlib>

namespace txt2 {

void end_run_by_break(Console& console, Process& process) {
  console.discard_typeahead();
  console.write("^C\r\n");
  console.restore();
  process.exit(kBreakExitCode);
  std::abort();  // exit does not return
}

}  // namespace txt2
