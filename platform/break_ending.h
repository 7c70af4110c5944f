// The end of a run by Ctrl-Break (Ctrl-C), as DOS ends a program for it.
#pragma once

#include "platform/console.h"
#include "platform/process.h"

namespace txt2 {

// The keys typed ahead thrown away, "^C" and a line end shown, the terminal
// restored, the process ended by the break (Process::exit_by_break: on
// POSIX by SIGINT, else exit code 255): for the code that notices a pending
// break, and
// for a break handler whose program cannot notice it (a read the system
// does not cut short).
[[noreturn]] void end_run_by_break(Console& console, Process& process);

}  // namespace txt2
