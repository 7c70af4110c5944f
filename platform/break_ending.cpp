#include "platform/break_ending.h"

#include <cstdlib>

namespace txt2 {

void end_run_by_break(Console& console, Process& process) {
  console.discard_typeahead();
  console.show_break();
  console.restore();
  process.exit_by_break();
  std::abort();  // exit_by_break does not return
}

}  // namespace txt2
