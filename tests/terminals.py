"""The terminals the dialogue suites drive: a pseudo-terminal run by pexpect,
its screen kept by pyte, as a user would see it; a shell script, a program
started alone, or an interactive shell with job control at it. A suite waits
for what it expects to see (a text on the screen, bytes that show nothing,
the terminal's settings that a program's reading sets), never for a time."""
import os
import termios
import time

import pytest

from conftest import programs_on_path

pexpect = pytest.importorskip("pexpect")
pyte = pytest.importorskip("pyte")

ROWS, COLS = 25, 80


class Terminal:
    """A program in a pseudo-terminal, run by bash so that what the terminal
    holds before and after the program can be looked at."""

    def __init__(self, cwd, script):
        self.start("/bin/bash", ["--norc", "--noprofile", "-c", script], cwd,
                   programs_on_path(TERM="xterm"))

    def start(self, command, args, cwd, env):
        """Starts COMMAND on a new pseudo-terminal with an empty screen."""
        self.screen = pyte.Screen(COLS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b""
        self.child = pexpect.spawn(command, args, cwd=cwd, env=env, dimensions=(ROWS, COLS))

    def pump(self, timeout=0.1):
        try:
            data = self.child.read_nonblocking(65536, timeout=timeout)
        except pexpect.TIMEOUT:
            return
        except pexpect.EOF:
            return
        self.raw += data
        self.stream.feed(data)

    def wait_until(self, done, what, timeout=10):
        """Reads what the terminal shows until done() holds."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if done():
                return
            self.pump()
        raise AssertionError(f"{what} never came; screen:\n" + "\n".join(self.lines()))

    def wait_for(self, text, timeout=10):
        """Until the screen shows TEXT."""
        self.wait_until(lambda: text in "\n".join(self.lines()), f"{text!r} on the screen",
                        timeout)

    def wait_for_bytes(self, data, timeout=10):
        """Until the terminal has been sent DATA, which may show nothing (a bell)."""
        self.wait_until(lambda: data in self.raw, f"{data!r} sent to the terminal", timeout)

    def wait_for_cursor(self, position, timeout=10):
        self.wait_until(lambda: self.cursor() == position, f"the cursor at {position}", timeout)

    def local_modes(self):
        """The terminal's local modes (ECHO, ICANON, ...), as the program set them."""
        return termios.tcgetattr(self.child.child_fd)[3]

    def wait_for_keys_read(self, timeout=10):
        """Until the program reads keys one by one, as it does for an answer
        and for a key wait (a failure screen, once its tone is over)."""
        self.wait_until(lambda: not self.local_modes() & termios.ICANON,
                        "reading key by key", timeout)

    def wait_for_echo(self, timeout=10):
        """Until the terminal echoes whole lines, as the program has it do
        for a text typed there. To be called once the program has shown
        something: the terminal echoes too before the program starts."""
        modes = termios.ICANON | termios.ECHO | termios.ECHOCTL
        self.wait_until(lambda: self.local_modes() & modes == modes, "the echo of a typed text",
                        timeout)

    def finish(self, timeout=20):
        deadline = time.time() + timeout
        while self.child.isalive() and time.time() < deadline:
            self.pump()
        self.pump()
        self.child.close()

    def send(self, data):
        self.child.send(data)

    def lines(self):
        return [line.rstrip() for line in self.screen.display]

    def cursor(self):
        return self.screen.cursor.y, self.screen.cursor.x


class TermiosTerminal(Terminal):
    """A program started by `sh -c 'sleep 0.5; exec PROG'`, so that the
    terminal's settings can be taken before it starts and after it ends."""

    def __init__(self, cwd, command, env=None):
        self.start("/bin/sh", ["-c", "sleep 0.5; exec " + command], cwd,
                   {**os.environ, "TERM": "xterm", **(env or {})})
        self.before = termios.tcgetattr(self.child.child_fd)

    def end(self, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                data = self.child.read_nonblocking(65536, timeout=0.1)
                self.raw += data
                self.stream.feed(data)
            except pexpect.TIMEOUT:
                pass
            except pexpect.EOF:
                break
        self.child.wait()
        return termios.tcgetattr(self.child.child_fd)


class InteractiveShell(Terminal):
    """An interactive bash with job control at the pseudo-terminal."""

    def __init__(self, cwd):
        self.start("/bin/bash", ["--norc", "--noprofile", "-i"], cwd,
                   programs_on_path(TERM="xterm", PS1="$ "))
        self.child.expect_exact("$ ", timeout=10)


# Each script saves the terminal settings before and after the program and
# prints the program's exit code on the screen.
def script(command):
    return ("stty -g > before; " + command +
            "; echo \"rc=$?\"; stty -g > after; sleep 0.3")


def script_going_on_after_ctrl_c(command):
    """As script, with the shell trapping SIGINT, so that it goes on after a
    program that Ctrl-C ended by SIGINT and shows its status (130)."""
    return "trap true INT; " + script(command)


def settings_restored(work):
    return (work / "before").read_text() == (work / "after").read_text()


def children(pid):
    """The processes PID has started and that still run."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []
