// The programs' signal handling. SIGINT only marks a break; SIGPIPE and
// SIGXFSZ are ignored. Every signal whose default action ends the process
// first puts the terminal back as the program found it (settings and
// colours) and removes the new file of an output (a new output that has
// been written to takes its name with the blocks written), then ends
// the process by that signal. SIGTSTP puts the terminal back before the
// stop; SIGCONT, in the foreground, the settings the program runs with, and
// marks that it went on (take_continued). In the background the terminal is
// left alone. A signal that the program was started with ignored stays
// ignored. The handlers of the signals that end the process, SIGTSTP and
// SIGCONT are installed when the program first takes a terminal
// (terminal_state) or makes a file (handle_ending_signals), whichever comes
// first.
#pragma once

#include <termios.h>

#include <string_view>

namespace txt2 {

void install_signal_handlers();

// Installs the handlers of the signals that end the process (above), with
// those of SIGTSTP and SIGCONT, before the program takes a terminal: when it
// has made a file that such an end must remove.
void handle_ending_signals();

// Whether Ctrl-C (SIGINT) came since program start.
bool break_requested();

// Whether a SIGINT came from the terminal's own key (and not from kill).
bool break_typed();

// Whether the program went on in the foreground after a stop (Ctrl-Z and
// fg) since the last call.
bool take_continued();

// Ends the process by SIGINT, with its default action restored; returns
// only if SIGINT cannot end it.
void end_by_interrupt();

// What the handlers know of the terminal `fd`: the settings it had at start,
// the ones the program has set now, and the colour the program has set
// (empty: none, so none is reset). fd -1 forgets the terminal.
struct TerminalState {
  int fd;
  struct termios original;
  struct termios current;
  std::string_view color;  // the sequence that sets the program's colour
};
void terminal_state(const TerminalState& state);

// Sets the terminal's default colours back.
constexpr std::string_view kDefaultColors = "\x1b[39m";

}  // namespace txt2
