"""Nothing of the user's is lost at the terminal: keys typed ahead of the
shell, the Ctrl-C that stops a script, the terminal's settings against
interrupted system calls, the echo of a text typed at /dev/tty, and a
terminal that wants no colour or no escape sequence at all."""
import os
import signal
import subprocess
import time

import pytest

from conftest import need, program
from terminals import InteractiveShell, Terminal, TermiosTerminal


@pytest.fixture
def work(tmp_path):
    (tmp_path / "in.txt").write_bytes(b"Ala ma kota\r\n")
    return tmp_path


def screen_text(t):
    return "\n".join(t.lines())


# Answers pasted at once with a command behind them: the command is the
# shell's, whole. Each Enter as CR, or as a CR LF pair.
@pytest.mark.parametrize("enter", ["\r", "\r\n"], ids=["CR", "CR LF"])
@pytest.mark.parametrize("command,answers", [("txt2bat", ["in.txt", "out.bat"]),
                                             ("txt2com", ["in.txt", "OUT.COM", "2"])])
def test_keys_typed_after_the_last_answer_reach_the_shell(work, command, answers, enter):
    t = InteractiveShell(work)
    t.send(command + "\r")
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    t.send(enter.join(answers + ["echo ty''ped"]) + enter)
    t.wait_for("\ntyped")
    t.send("exit\r")
    t.finish()
    lines = t.lines()
    assert "typed" in lines
    assert "not found" not in screen_text(t)
    assert (work / answers[1]).exists()


# A failure screen ends at the first key and takes it, with every key typed
# ahead: pasted with the answer, or typed at the screen, none of them
# reaches the shell's next read.
@pytest.mark.parametrize("when", ["pasted with the answer", "typed at the failure screen"])
def test_keys_typed_at_a_failure_screen_never_reach_the_shell(work, when):
    t = InteractiveShell(work)
    t.send("txt2bat; read -r -t 2 line; echo \"read=[$line]\"\r")
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    if when == "pasted with the answer":
        t.send("missing.txt\recho a''bc\r")
    else:
        t.send("missing.txt\r")
        t.wait_for("Brak pliku :missing.txt")
        t.wait_for_keys_read()  # the tone is over: the program waits for a key
        t.send("echo a''bc\r")
    t.wait_for("Brak pliku :missing.txt")
    t.wait_for("read=[")
    t.send("echo a''bc\r")
    t.wait_for("\nabc")
    t.send("exit\r")
    t.finish()
    assert "read=[]" in t.lines()
    assert "not found" not in screen_text(t)


# The shell stops a loop, and the rest of its command line, at a program
# that Ctrl-C ended: at the first Ctrl-C, not one per file.
def test_a_shell_loop_at_the_terminal_stops_at_the_first_ctrl_c(work):
    for name in ["a", "b", "c"]:
        (work / f"{name}.txt").write_bytes(b"x\r\n")
    t = InteractiveShell(work)
    t.send("for f in *.txt; do txt2log \"$f\"; echo \"after $f\"; done; echo loop ended\r")
    t.wait_for("Podaj nazwe pliku LOG >>")
    t.send("\x03")
    t.wait_for("^C")
    t.wait_until(lambda: "$" in t.lines(), "the shell's prompt")
    t.send("echo rc=$?\r")
    t.wait_for("rc=")
    t.send("exit\r")
    t.finish()
    screen = screen_text(t)
    assert "rc=130" in screen
    assert "after" not in screen and "loop ended" not in screen
    assert screen.count("Podaj nazwe pliku LOG >>") == 1


def test_a_script_stops_at_the_first_ctrl_c(work):
    t = Terminal(work, "for f in one two; do txt2log in.txt; echo \"after $f\"; done; "
                       "echo script ended")
    t.wait_for("Podaj nazwe pliku LOG >>")
    t.send("\x03")
    t.finish()
    assert t.child.signalstatus == signal.SIGINT
    screen = screen_text(t)
    assert "Podaj nazwe pliku LOG >>^C" in screen
    assert "after" not in screen and "script ended" not in screen


# Without a terminal, a SIGINT ends the run the same way: "^C" on standard
# error, then the process ends by the signal.
@pytest.mark.parametrize("args", [[], ["-", "out.bat"]], ids=["at a question", "reading the text"])
def test_sigint_without_a_terminal_ends_the_process_by_sigint(work, args):
    child = subprocess.Popen([program("txt2bat"), *args], cwd=work, stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             start_new_session=True)
    try:
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        child.wait(timeout=10)  # standard input still open: no end of the text
        error = child.stderr.read()
    finally:
        child.kill()
        child.stdin.close()
        child.stderr.close()
    assert child.returncode == -signal.SIGINT
    assert error.endswith(b"^C\r\n")
    assert not (work / "out.bat").exists() or (work / "out.bat").read_bytes() == b""


def _run_at_terminal(work, command, answer):
    # LeakSanitizer cannot work under ptrace, and would fail a sanitized build.
    options = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    t = TermiosTerminal(work, command, {"ASAN_OPTIONS": options})
    if answer:
        t.wait_for("Podaj nazwe pliku LOG >>")
        t.send(answer)
    return t, t.end()


# Every ioctl of a run, the terminal's settings among them, interrupted
# once by a signal in turn: the terminal ends as it started.
@pytest.mark.parametrize("args,answer", [("in.txt out.log", None), ("in.txt", "out.log\r")],
                         ids=["no question", "one answer"])
def test_the_terminal_is_put_back_whichever_ioctl_a_signal_interrupts(work, args, answer):
    need("strace")
    prog = program("txt2log")
    t, _ = _run_at_terminal(work, f"strace -f -o {work / 'ioctls'} -e trace=ioctl {prog} {args}",
                            answer)
    calls = sum(1 for line in (work / "ioctls").read_text().splitlines() if "ioctl(" in line)
    assert calls >= 5
    for n in range(1, calls + 1):
        (work / "out.log").unlink(missing_ok=True)
        t, after = _run_at_terminal(
            work, f"strace -f -o /dev/null -e trace=ioctl -e inject=ioctl:error=EINTR:when={n} "
                  f"{prog} {args}", answer)
        assert after == t.before, f"ioctl {n} of {calls}"
        assert t.child.exitstatus == 0, f"ioctl {n} of {calls}"
        assert (work / "out.log").read_bytes() == b"@echo off\r\nPISZ [Ala ma kota]\r\n", f"ioctl {n}"


# A text typed at the terminal named as a file (not the standard input) is
# echoed as it is typed, as a text typed on the standard input is.
def test_a_text_typed_at_dev_tty_is_echoed(work):
    t = TermiosTerminal(work, program("txt2bat") + " /dev/tty typed.bat < /dev/null")
    t.wait_for("Konwerter plikow tekstowych na pliki BAT v 1.0")
    t.wait_for_echo()
    t.send("hello there\r")
    t.wait_for("hello there")
    t.send("\x04")
    after = t.end()
    assert t.child.exitstatus == 0
    assert after == t.before
    assert (work / "typed.bat").read_bytes() == b"@echo off\r\necho hello there\r\n"
    assert "Ilosc lini w pliku typed.bat : 2" in t.lines()


# The screens that set a colour, with NO_COLOR and with TERM=dumb.
FAILURES = [("txt2bat missing.txt", "Brak pliku :missing.txt", True),
            ("txt2com big.txt BIG.COM 1",
             "Tekst jest za dlugi na program COM: najwyzej 5001 znakow (opcja --compact)", False)]


@pytest.mark.parametrize("command,message,waits", FAILURES, ids=["failure screen", "COM limit"])
@pytest.mark.parametrize("env", [{"NO_COLOR": "1"}, {"TERM": "dumb"}, {"NO_COLOR": ""}],
                         ids=["NO_COLOR", "TERM=dumb", "NO_COLOR empty"])
def test_no_colour_or_no_escape_sequence_where_the_terminal_asks(work, command, message, waits,
                                                                 env):
    (work / "big.txt").write_bytes(b"x" * 5002)
    t = TermiosTerminal(work, program(command.split()[0]) + command[command.index(" "):], env)
    t.wait_for(message)
    if waits:
        t.wait_for_keys_read()  # the tone is over; the key is still awaited
        assert t.child.isalive()
        t.send(" ")
    after = t.end()
    assert after == t.before
    assert t.child.exitstatus == (2 if waits else 8)
    assert b"\a" in t.raw
    assert message.encode() + b"\r\r\n" in t.raw  # CR LF as the terminal sends it on
    coloured = b"\x1b[25;95m" in t.raw or b"\x1b[25;35m" in t.raw
    if env.get("NO_COLOR") == "":
        assert coloured and b"\x1b[39m" in t.raw  # an empty NO_COLOR asks nothing
    else:
        assert not coloured and b"\x1b[39m" not in t.raw
    if env.get("TERM") == "dumb":
        assert b"\x1b" not in t.raw
    else:
        assert b"\x1b[H\x1b[2J" in t.raw


def test_a_dumb_terminal_gets_plain_lines_through_a_whole_dialogue(work):
    t = TermiosTerminal(work, program("txt2bat"), {"TERM": "dumb"})
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    t.send("in.txx\x7ft\r")
    t.wait_for("Podaj nazwe pliku BAT >>")
    t.send("out.bat\r")
    after = t.end()
    assert t.child.exitstatus == 0
    assert after == t.before
    assert b"\x1b" not in t.raw
    # The terminal sends each CR LF out as CR CR LF (ONLCR).
    assert t.raw.replace(b"\r\r\n", b"\r\n").startswith(
        b"Konwerter plikow tekstowych na pliki BAT v 1.0\r\n\r\nPodaj nazwe pliku tekstowego >>")
    assert "Podaj nazwe pliku tekstowego >>in.txt" in t.lines()
