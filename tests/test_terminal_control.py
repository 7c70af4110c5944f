"""What the programs do to the terminal itself: keys and escape sequences at
the prompt, Ctrl-C during the conversion, the colours and settings left for
the shell, hangups, signals, job control, and names that hold control bytes."""
import os
import signal
import time

import pytest

from conftest import pause_word, program, run
from messages import OPEN_CAUSES
from terminals import (COLS, ROWS, InteractiveShell, Terminal, TermiosTerminal, children, script,
                       settings_restored)

pyte = pytest.importorskip("pyte")

TEXT = b"".join(b"line %03d of the text\r\n" % i for i in range(300))


@pytest.fixture
def work(tmp_path):
    (tmp_path / "in.txt").write_bytes(b"Ala ma kota\r\n")
    return tmp_path


# Keys as a terminal sends them, typed at both prompts of txt2log, and the
# output file they leave.
KEYS = [
    ("CR", "in.txt\rout\r", "out"),
    ("LF", "in.txt\nout\n", "out"),
    ("CR LF together is one Enter", "in.txt\r\nout\r\n", "out"),
    ("arrows", "in.txt\x1b[D\x1b[A\rout\r", "out"),
    ("Linux console F1 and F5", "in.txt\x1b[[A\x1b[[E\rout\r", "out"),
    ("Shift-F1 as SS3 with a digit", "in.txt\x1bO2P\rout\r", "out"),
    ("F5 and Ctrl-Up as CSI with parameters", "in.txt\x1b[15~\x1b[1;5A\rout\r", "out"),
    ("a bracketed paste", "\x1b[200~in.txt\x1b[201~\r\x1b[200~out\x1b[201~\r", "out"),
    ("both Backspaces", "inn\x7f.txt\ro\x08ou\x7fut\r", "out"),
]


@pytest.mark.parametrize("keys,output", [k[1:] for k in KEYS], ids=[k[0] for k in KEYS])
def test_keys_at_the_prompt(work, keys, output):
    t = Terminal(work, script("txt2log"))
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    t.send(keys)
    t.wait_for("rc=")
    t.finish()
    assert "rc=0" in t.lines()
    assert t.lines()[2] == "Podaj nazwe pliku tekstowego >>in.txt"
    assert t.lines()[3] == "Podaj nazwe pliku LOG >>" + output
    assert sorted(os.listdir(work)) == sorted(["in.txt", output, "before", "after"])
    assert settings_restored(work)


# How a run at a failure screen ends, and the colour the shell writes in
# afterwards.
@pytest.mark.parametrize("way_out", ["a key", "Ctrl-C", "SIGTERM"])
def test_the_shell_writes_in_its_default_colour_after_a_failure_screen(work, way_out):
    # The shell goes on after the program even when Ctrl-C ended it.
    t = Terminal(work, "trap true INT; txt2bat missing.txt; echo after; sleep 0.3")
    t.wait_for("Brak pliku :missing.txt")
    assert t.screen.buffer[0][0].fg == "magenta"
    t.wait_for_keys_read()  # the tone is over
    if way_out == "a key":
        t.send("\r")
    elif way_out == "Ctrl-C":
        t.send("\x03")
    else:
        for pid in children(t.child.pid):
            os.kill(pid, signal.SIGTERM)
    t.wait_for("after")
    t.finish()
    row = t.lines().index("after")
    assert t.screen.buffer[row][0].fg == "default"


def test_default_colours_come_back_only_where_the_colour_was_set(work):
    t = Terminal(work, script("txt2bat in.txt out.bat"))
    t.wait_for("rc=")
    t.finish()
    assert b"\x1b[39m" not in t.raw and b"\x1b[0m" not in t.raw


# A text that comes slowly: a FIFO that gets its first part and then
# nothing for as long as the writer keeps it open. Ctrl-C comes in the pause.
@pytest.mark.parametrize("name,args", [("txt2kvt", "slow out"), ("txt2com", "slow out 0")])
def test_ctrl_c_while_the_text_is_read_ends_the_run_at_once(work, name, args):
    (work / "in.txt").write_bytes(TEXT)
    assert run(name, "in.txt", "whole", *pause_word(name), cwd=work).returncode == 0
    full = (work / "whole").read_bytes()
    os.mkfifo(work / "slow")
    writer = os.open(work / "slow", os.O_RDWR)  # a writer that stays, without waiting for a reader
    try:
        os.write(writer, TEXT)
        t = TermiosTerminal(work, program(name) + " " + args)
        t.wait_for("Konwerter plikow")
        time.sleep(1)  # deliberate: the program reads the first part and waits for more
        t.child.send("\x03")
        after = t.end()
    finally:
        os.close(writer)
    assert t.child.signalstatus == signal.SIGINT
    assert after == t.before
    assert t.raw.count(b"^C") == 1
    # Standard input is the terminal, so it echoes the key itself as a raw
    # 0x03, which a terminal shows as nothing and pyte stumbles on.
    screen = pyte.Screen(COLS, ROWS)
    pyte.ByteStream(screen).feed(t.raw.replace(b"\x03", b""))
    assert "^C" in "\n".join(screen.display)
    # What was written stays; nothing that the end of the text would write.
    # (A run that wrote no byte leaves no file it made.)
    written = (work / "out").read_bytes() if (work / "out").exists() else b""
    end = b"koniec\r\n" if name == "txt2kvt" else b"\xb4\x4c\xcd\x21"
    assert full.endswith(end)
    assert full[:-len(end)].startswith(written)
    assert b"Ilosc" not in t.raw


TERMINATING = ["SIGALRM", "SIGUSR1", "SIGUSR2", "SIGXCPU", "SIGVTALRM", "SIGPROF", "SIGPWR",
               "SIGABRT", "SIGSEGV", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGTRAP", "SIGSYS",
               "SIGRTMIN"]


@pytest.mark.parametrize("name", TERMINATING)
def test_a_terminating_signal_restores_the_terminal_and_ends_by_that_signal(work, name):
    number = getattr(signal, name)
    t = TermiosTerminal(work, program("txt2bat"))
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    t.child.send("ab")
    t.wait_for(">>ab")
    os.kill(t.child.pid, number)
    after = t.end()
    assert t.child.signalstatus == number
    assert after == t.before


def test_a_signal_ignored_at_start_stays_ignored(work):
    t = TermiosTerminal(work, "sh -c \"trap '' USR1; exec " + program("txt2bat") + " in.txt\"")
    t.wait_for("Podaj nazwe pliku BAT >>")
    os.kill(t.child.pid, signal.SIGUSR1)
    time.sleep(0.2)  # deliberate: time for the ignored signal to do what it must not
    t.child.send("o.bat\r")
    assert t.end() == t.before
    assert t.child.exitstatus == 0
    assert (work / "o.bat").exists()


# With SIGHUP ignored, a terminal that goes away in the middle of an answer
# or at a key wait ends the run as Ctrl-C does: nothing is created.
@pytest.mark.parametrize("where", ["answer", "key wait"])
def test_a_hangup_with_sighup_ignored_abandons_the_answer(work, where):
    command = "txt2log in.txt" if where == "answer" else "txt2bat missing.txt"
    t = Terminal(work, f"trap '' HUP; {command}; echo $? > rc")
    if where == "answer":
        t.wait_for("Podaj nazwe pliku LOG >>")
        t.send("half")
        t.wait_for(">>half")
    else:
        t.wait_for("Brak pliku :missing.txt")
        t.wait_for_keys_read()  # the tone is over
    t.child.ptyproc.fileobj.close()
    # The shell writes the exit code once the program has ended.
    rc = work / "rc"
    deadline = time.time() + 10
    while not (rc.exists() and rc.read_text().endswith("\n")) and time.time() < deadline:
        time.sleep(0.1)
    assert rc.read_text().strip() == "255"
    assert not (work / "half").exists()
    try:
        t.child.close(force=True)
    except Exception:
        pass


def test_utf8_characters_at_a_utf8_terminal(work):
    t = TermiosTerminal(work, program("txt2log") + " in.txt", env={"LC_ALL": "C.UTF-8"})
    t.wait_for("Podaj nazwe pliku LOG >>")
    for key in ["u", "ż", "\x7f", "ó", "x", "€", "\x7f", "ż", "\x7f", "€", "\r"]:
        t.child.send(key.encode())
        time.sleep(0.05)  # deliberate: typed one by one, not pasted
    t.end()
    assert t.child.exitstatus == 0
    assert "uóx€" in os.listdir(work)
    # One column back for each Backspace, whatever the character's bytes.
    assert t.screen.display[2].rstrip() == "Podaj nazwe pliku LOG >>uóx€"


def test_a_byte_is_a_character_at_a_terminal_of_another_character_set(work):
    t = TermiosTerminal(work, program("txt2log") + " in.txt", env={"LC_ALL": "C"})
    t.wait_for("Podaj nazwe pliku LOG >>")
    t.child.send("aż\x7f\x7fb\r".encode())
    t.end()
    assert t.child.exitstatus == 0
    assert "ab" in os.listdir(work)


def test_the_126_byte_limit_leaves_out_a_character_that_does_not_fit(work):
    t = TermiosTerminal(work, program("txt2log") + " in.txt", env={"LC_ALL": "C.UTF-8"})
    t.wait_for("Podaj nazwe pliku LOG >>")
    t.child.send(("a" * 125 + "żb\r").encode())
    t.end()
    assert ("a" * 125 + "b") in os.listdir(work)


def test_ctrl_z_and_fg_at_the_prompt(work):
    t = InteractiveShell(work)
    t.send("stty -g > before; printf '\\033[H\\033[2J'; txt2log in.txt\r")
    t.wait_for("Podaj nazwe pliku LOG >>")
    t.send("ab")
    t.wait_for(">>ab")
    t.send("\x1a")
    t.wait_for("Stopped")
    t.send("stty -g > stopped; fg\r")
    # Drawn again below the shell's lines, and read key by key again.
    t.wait_until(lambda: t.lines().count("Podaj nazwe pliku LOG >>ab") == 2, "the prompt again")
    t.wait_for_keys_read()
    t.send("x\x7fc\r")  # the line editor again: its own Backspace and echo
    t.wait_for("Konwersja zostala zakonczona pomyslnie.")
    t.send("stty -g > after; exit\r")
    t.finish()
    assert (work / "abc").exists()
    lines = t.lines()
    report = lines.index("Ilosc lini w pliku abc : 2")
    # The prompt and the half-typed answer are drawn again on a line of
    # their own below the shell's lines, and the answer goes on there.
    assert lines[report - 1] == "Podaj nazwe pliku LOG >>abc"
    assert "Stopped" in "\n".join(lines[:report - 1])
    assert lines.count("Podaj nazwe pliku LOG >>ab") == 1
    assert (work / "before").read_text() == (work / "stopped").read_text()
    assert (work / "before").read_text() == (work / "after").read_text()


def test_ctrl_z_and_fg_at_a_failure_screen(work):
    t = InteractiveShell(work)
    t.send("stty -g > before; printf '\\033[H\\033[2J'; txt2bat missing.txt\r")
    t.wait_for("Brak pliku :missing.txt")
    t.wait_for_keys_read()  # the tone is over
    t.send("\x1a")
    t.wait_for("Stopped")
    t.send("fg\r")
    # The shell names the job it puts in the foreground again.
    t.wait_until(lambda: "txt2bat missing.txt" in t.lines(), "the job in the foreground")
    t.send(" ")  # one key, no line end: the key wait sees it at once
    t.wait_until(lambda: children(t.child.pid) == [], "the end of the program")
    t.send("echo rc=$?\r")
    t.wait_for("rc=")
    t.send("stty -g > after; exit\r")
    t.finish()
    assert "rc=2" in "\n".join(t.lines())
    assert (work / "before").read_text() == (work / "after").read_text()


def test_a_run_in_the_background_leaves_the_terminal_alone(work):
    # Nothing to ask: the run completes without being stopped for the terminal.
    t = InteractiveShell(work)
    t.send("txt2bat in.txt bg.bat & wait $!; echo rc=$?\r")
    t.wait_for("rc=")
    t.send("exit\r")
    t.finish()
    assert "rc=0" in "\n".join(t.lines())
    assert (work / "bg.bat").read_bytes() == b"@echo off\r\necho Ala ma kota\r\n"


# Names that would set the window title or clear the screen if shown as
# they are.
TITLE = "\x1b]0;pwned\x07"
CLEAR = "\x1b[2J"


def test_control_bytes_of_a_name_cannot_drive_the_terminal(work):
    name = "x" + TITLE + CLEAR + ".txt"
    t = Terminal(work, script(f"txt2bat $'{_quoted(name)}'"))
    t.wait_for("Brak pliku :")
    t.wait_for_keys_read()  # the tone is over
    t.send("\r")
    t.wait_for("rc=")
    t.finish()
    assert t.lines()[0] == "Brak pliku :x?]0;pwned??[2J.txt"
    assert t.screen.title == ""
    assert "rc=2" in t.lines()


def _quoted(text):
    return "".join(f"\\x{ord(c):02x}" if ord(c) < 0x20 or ord(c) == 0x7f else c for c in text)


def test_control_bytes_of_names_without_a_terminal(work):
    real = "in" + TITLE + ".txt"
    (work / real).write_bytes(b"a\r\n")
    r = run("txt2bat", real, "out" + CLEAR + "\x7f", cwd=work)
    assert r.returncode == 0
    assert (work / ("out" + CLEAR + "\x7f")).read_bytes() == b"@echo off\r\necho a\r\n"
    assert b"Ilosc lini w pliku out?[2J? : 2\r\n" in r.stderr
    r = run("txt2bat", "no" + TITLE, cwd=work)
    assert r.stderr.endswith(b"Brak pliku :no?]0;pwned?\r\n" + OPEN_CAUSES["no file"] + b"\r\n")
    r = run("txt2bat", real, "nodir/" + CLEAR, cwd=work)
    assert r.stderr.endswith(b"Blad dysku lub plik nodir/?[2J jest otwarty przez inny program\r\n" +
                             OPEN_CAUSES["no folder"] + b"\r\n")
    assert b"\x1b" not in r.stderr
