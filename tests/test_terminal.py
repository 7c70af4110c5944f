"""The dialogue at a real terminal: a pseudo-terminal driven by pexpect, its
screen kept by pyte, as a user would see it."""
import os
import time

import pytest

from conftest import EXAMPLE
from terminals import Terminal, script, script_going_on_after_ctrl_c, settings_restored


def test_prompts_answers_and_report(work):
    t = Terminal(work, script("txt2bat"))
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    assert t.lines()[0] == "Konwerter plikow tekstowych na pliki BAT v 1.0"
    assert t.lines()[1] == ""
    assert t.cursor() == (2, len("Podaj nazwe pliku tekstowego >>"))
    t.send("in.tx")
    t.wait_for(">>in.tx")
    t.send("\x7f")  # Backspace
    t.send("\x1b[D")  # an arrow key changes nothing
    t.send("xt\r")
    t.wait_for("Podaj nazwe pliku BAT >>")
    assert t.lines()[2] == "Podaj nazwe pliku tekstowego >>in.txt"
    assert t.cursor() == (3, len("Podaj nazwe pliku BAT >>"))
    t.send("wrong")
    t.send("\x1b")  # Esc alone, not the start of a sequence
    time.sleep(0.2)  # deliberate: the next key comes after the wait for a sequence
    t.send("out.bat\r")
    t.wait_for("rc=")
    t.finish()
    assert t.lines()[3:7] == ["Podaj nazwe pliku BAT >>out.bat",
                              "Ilosc lini w pliku out.bat : 4",
                              "Konwersja zostala zakonczona pomyslnie.",
                              "rc=0"]
    assert (work / "out.bat").read_bytes().startswith(b"@echo off\r\necho Ala ma kota\r\n")
    assert settings_restored(work)


def test_the_answer_holds_at_most_126_characters(work):
    t = Terminal(work, script("txt2log in.txt"))
    t.wait_for("Podaj nazwe pliku LOG >>")
    t.send("a" * 130 + "\r")
    t.wait_for("rc=")
    t.finish()
    assert os.path.exists(work / ("a" * 126))


@pytest.mark.parametrize("key", ["k", "\x1b[A", "\x1bOP", "\u017c"],
                         ids=["a letter", "an arrow", "a function key", "a UTF-8 letter"])
def test_failure_screen_is_magenta_and_takes_the_key_that_ends_it(work, key):
    # The key that ends the wait is the program's: none of it reaches the
    # shell's next read, an escape sequence or a letter of two bytes whole.
    command = ("LC_ALL=C.UTF-8 txt2com missing.txt; echo \"rc=$?\"; "
               "read -r -t 2 -n 1 key; echo \"key=[$key]\"; stty -g > after")
    t = Terminal(work, "stty -g > before; " + command + "; sleep 0.3")
    t.wait_for("Brak pliku :missing.txt")
    assert t.lines()[0] == "Brak pliku :missing.txt"
    assert t.screen.buffer[0][0].fg == "magenta"
    t.wait_for_cursor((2, 0))  # the line ends may come in writes of their own
    assert t.lines()[1] == "Nie ma takiego pliku: sprawdz nazwe"
    t.wait_for_keys_read()  # the tone has sounded; the program waits for a key
    t.wait_for_bytes(b"\a")
    assert t.child.isalive()
    t.send(key)
    t.wait_for("key=")
    t.finish()
    assert "rc=2" in t.lines()
    assert "key=[]" in t.lines()
    assert settings_restored(work)


def test_ctrl_c_at_a_failure_screen_shows_it_and_ends_by_sigint(work):
    t = Terminal(work, script_going_on_after_ctrl_c("txt2bat missing.txt"))
    t.wait_for("Nie ma takiego pliku: sprawdz nazwe")
    t.wait_for_keys_read()  # the tone has sounded; the program waits for a key
    t.send("\x03")
    t.wait_for("rc=")
    t.finish()
    assert t.lines()[2] == "^C"
    assert t.lines()[3] == "rc=130"
    assert settings_restored(work)


def test_ctrl_c_at_a_prompt_ends_by_sigint_and_restores_the_terminal(work):
    t = Terminal(work, script_going_on_after_ctrl_c("txt2kvt in.txt"))
    t.wait_for("Podaj nazwe pliku KVT >>")
    t.send("abc")
    t.wait_for(">>abc")
    t.send("\x03")
    t.wait_for("rc=")
    t.finish()
    assert t.lines()[2] == "Podaj nazwe pliku KVT >>abc^C"
    assert t.lines()[3] == "rc=130"
    assert settings_restored(work)


def test_txt2com_pause_prompt_and_image(work):
    t = Terminal(work, script("txt2com in.txt out.com"))
    t.wait_for("Podaj opoznienie ( od 1 do 5, 0-brak ) >>")
    assert t.cursor() == (2, 42)
    t.send("7x\r")
    t.wait_for("rc=")
    t.finish()
    assert t.lines()[2] == "Podaj opoznienie ( od 1 do 5, 0-brak ) >> 7x"
    assert t.lines()[3] == "rc=0"
    image = (work / "out.com").read_bytes()
    assert image[:13] == bytes.fromhex("B4 02 B2 41 CD 21 B4 86 B9 05 00 CD 15")
    assert settings_restored(work)


def test_dialogue_stays_on_the_terminal_when_text_is_piped(work):
    # The text comes from the pipe, the answers from the terminal, and the
    # converted text goes to standard output, apart from the screen.
    t = Terminal(work, script("printf 'one\\r\\ntwo' | txt2bat > piped.bat"))
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    t.send("\r")
    t.wait_for("Podaj nazwe pliku BAT >>")
    t.send("\r")
    t.wait_for("rc=")
    t.finish()
    assert (work / "piped.bat").read_bytes() == b"@echo off\r\necho one\r\necho two\r\n"
    assert "Ilosc lini w pliku  : 3" in t.lines()


def test_screen_is_cleared_first(work):
    t = Terminal(work, "echo old text; " + script("txt2pas in.txt out.pas"))
    t.wait_for("rc=")
    t.finish()
    assert t.lines()[0] == "Konwerter plikow tekstowych na pliki PAS v 1.0"
    assert "old text" not in "\n".join(t.lines())
    assert t.lines()[2] == "Ilosc lini w pliku out.pas : 8"


def test_a_text_too_long_for_a_com_program_is_said_below_the_screen(work):
    (work / "big.txt").write_bytes(b"x" * 5002)
    t = Terminal(work, script("txt2com big.txt BIG.COM"))
    t.wait_for("Podaj opoznienie")
    t.send("1\r")
    t.wait_for("rc=")  # no key is waited for
    t.finish()
    assert t.lines()[:6] == ["Konwerter plikow TXT na COM z opoznieniem", "",
                             "Podaj opoznienie ( od 1 do 5, 0-brak ) >> 1",
                             "Tekst jest za dlugi na program COM: najwyzej 5001 znakow (opcja --compact)",
                             "Koniec linii (CR LF, takze samo LF) to dwa znaki programu COM",
                             "rc=8"]
    assert t.screen.buffer[3][0].fg == "magenta"
    assert b"\a" in t.raw
    assert settings_restored(work)
    assert not (work / "BIG.COM").exists()  # made, unwritten, removed


def test_ctrl_c_ends_a_text_typed_at_the_terminal(work):
    # The text is read from standard input, the terminal itself: Ctrl-C ends
    # the blocking read, and the run ends as for any Ctrl-C.
    t = Terminal(work, script_going_on_after_ctrl_c("txt2bat"))
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    t.send("\r")
    t.wait_for("Podaj nazwe pliku BAT >>")
    t.send("typed.bat\r")
    t.wait_for_echo()
    t.send("first line\r")
    t.wait_for("first line")
    t.send("\x03")
    t.wait_for("rc=")
    t.finish()
    assert "rc=130" in t.lines()
    # The terminal echoes the typed text, and the key itself as a raw 0x03,
    # which shows nothing (and makes pyte drop the rest of its chunk): the
    # program's "^C" is the only one.
    assert t.raw.count(b"^C") == 1
    assert settings_restored(work)
    # The conversion stops there: less than a block was written, so the
    # file the run made holds nothing and is removed.
    assert not (work / "typed.bat").exists()


@pytest.mark.parametrize("program,output", [("txt2bat", b"@echo off\r\necho first line\r\n"
                                             b"echo.\r\necho second\r\n"),
                                            ("txt2com", None)])
def test_one_end_of_file_key_ends_a_text_typed_at_the_terminal(work, program, output):
    t = Terminal(work, script(program))
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    t.send("\r")
    t.wait_for("COM >>" if program == "txt2com" else "BAT >>")
    t.send("typed\r")
    if program == "txt2com":
        t.wait_for("Podaj opoznienie")
        t.send("0\r")
    t.wait_for_echo()
    t.send("first line\r\rsecond\r")
    t.wait_for("second")
    t.send("\x04")
    t.wait_for("rc=")
    t.finish()
    assert "rc=0" in t.lines()
    # The terminal echoes the text as it is typed.
    screen = "\n".join(t.lines())
    assert "first line" in screen and "second" in screen
    assert settings_restored(work)
    typed = (work / "typed").read_bytes()
    if output is None:  # the terminal gives LF line ends, which DOS is typed as CR LF
        output = b"".join(b"\xb4\x02\xb2" + bytes([c]) + b"\xcd\x21"
                          for c in b"first line\r\n\r\nsecond\r\n") + b"\xb4\x4c\xcd\x21"
    assert typed == output


def test_ctrl_c_is_left_alone_when_the_program_was_started_ignoring_it(work):
    t = Terminal(work, script("trap '' INT; txt2log in.txt"))
    t.wait_for("Podaj nazwe pliku LOG >>")
    t.send("ab")
    t.wait_for(">>ab")
    t.send("\x03")
    time.sleep(0.3)  # deliberate: time for the ignored Ctrl-C to do what it must not
    t.send("c\r")
    t.wait_for("rc=")
    t.finish()
    assert "rc=0" in t.lines()
    assert (work / "abc").exists()


def test_help_leaves_the_screen_as_it_was(work):
    t = Terminal(work, "echo earlier output; " + script("txt2com --help"))
    t.wait_for("rc=")
    t.finish()
    assert t.lines()[0] == "earlier output"
    assert t.lines()[1].startswith("Uzycie: txt2com")


def test_output_naming_the_redirected_standard_input_is_refused(work):
    t = Terminal(work, script("txt2bat < in.txt"))
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    t.send("\r")
    t.wait_for("Podaj nazwe pliku BAT >>")
    t.send("in.txt\r")
    t.wait_for("jest otwarty przez inny program")
    assert t.lines()[0] == "Blad dysku lub plik in.txt jest otwarty przez inny program"
    t.send(" ")
    t.wait_for("rc=")
    t.finish()
    assert "rc=5" in [line.strip() for line in t.lines()]
    assert (work / "in.txt").read_bytes() == EXAMPLE


@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
@pytest.mark.parametrize("where", ["pause", "typed text"])
def test_ctrl_c_at_a_prompt_leaves_no_trace_on_the_output(work, where, existing):
    # A working W.COM stays as it was; a file the run made is removed.
    old = b"\xb4\x02\xb2\x41\xcd\x21\xb4\x4c\xcd\x21"
    if existing:
        (work / "W.COM").write_bytes(old)
    t = Terminal(work, script_going_on_after_ctrl_c(
        "txt2com in.txt W.COM" if where == "pause" else "txt2com - W.COM"))
    if where == "pause":
        t.wait_for("Podaj opoznienie")
        t.send("2")
        t.wait_for(">> 2")
    else:
        t.wait_for("Podaj opoznienie")
        t.send("0\r")
        t.wait_for_echo()
        t.send("a typed line\r")
        t.wait_for("a typed line")
    t.send("\x03")
    t.wait_for("rc=")
    t.finish()
    assert "rc=130" in t.lines()
    assert settings_restored(work)
    if existing:
        assert (work / "W.COM").read_bytes() == old
    else:
        assert not (work / "W.COM").exists()


# C1 controls of UTF-8 (U+009D is OSC, which sets the window title; U+009B
# CSI) and of an 8-bit character set, in names: shown as '?', on the screen
# and on the standard error alike.
NAME_OSC = b"a\xc2\x9d0;PWNED\xc2\x9cb"
NAME_CSI = b"c\xc2\x9b2Jd"


@pytest.mark.parametrize("locale, shown", [("C.UTF-8", "a?0;PWNED?b"), ("C", "a\xc2?0;PWNED\xc2?b")])
def test_c1_controls_in_names_never_reach_the_standard_error(work, locale, shown):
    import subprocess
    from conftest import program
    r = subprocess.run([program("txt2bat"), NAME_OSC, "out"], cwd=work, capture_output=True,
                       stdin=subprocess.DEVNULL, start_new_session=True, timeout=60,
                       env=dict(os.environ, LC_ALL=locale))
    assert r.returncode == 2
    assert r.stderr.endswith(b"Brak pliku :" + shown.encode("latin-1") + b"\r\n" +
                             b"Nie ma takiego pliku: sprawdz nazwe\r\n")
    r = subprocess.run([program("txt2bat"), "in.txt", "out", NAME_CSI], cwd=work,
                       capture_output=True, stdin=subprocess.DEVNULL, start_new_session=True,
                       timeout=60, env=dict(os.environ, LC_ALL=locale))
    assert r.returncode == 1
    assert b"\x9b" not in r.stderr and b"\x9d" not in r.stderr


def test_c1_controls_in_names_never_reach_the_screen(work):
    (work / "in.txt").write_bytes(EXAMPLE)
    osc, csi = NAME_OSC.decode(), NAME_CSI.decode()
    t = Terminal(work, script(f"LC_ALL=C.UTF-8 txt2bat in.txt '{osc}'; "
                              f"LC_ALL=C.UTF-8 txt2bat '{csi}' x"))
    t.wait_for("Brak pliku :c?2Jd")
    t.send(" ")
    t.wait_for("rc=")
    t.finish()
    assert t.screen.title == ""
    assert b"\xc2\x9d" not in t.raw and b"\xc2\x9b" not in t.raw
    assert (work / osc).exists()


def test_c1_controls_typed_at_a_prompt_are_not_echoed(work):
    # CSI typed as U+009B and as the byte 0x9B: each is echoed as "?", as a
    # name is shown, and the name keeps it.
    t = Terminal(work, script("LC_ALL=C.UTF-8 txt2bat in.txt"))
    t.wait_for("Podaj nazwe pliku BAT >>")
    before = len(t.raw)
    t.send(b"o\xc2\x9b2Jut\x9b.bat\r")
    t.wait_for("rc=")
    t.finish()
    assert b"\x9b" not in t.raw[before:]
    assert "Podaj nazwe pliku BAT >>o?2Jut?.bat" in t.lines()
    assert "Ilosc lini w pliku o?2Jut?.bat : 4" in t.lines()
    assert os.path.exists(os.path.join(bytes(work), b"o\xc2\x9b2Jut\x9b.bat"))


@pytest.mark.parametrize("where", ["-", "", "/dev/stdout", "/dev/tty"],
                         ids=["dash", "empty name", "stdout by name", "tty by name"])
def test_txt2com_refuses_a_terminal_as_its_output(work, where):
    t = Terminal(work, script(f"txt2com in.txt '{where}' 0"))
    t.wait_for("rc=")
    t.finish()
    assert "rc=1" in t.lines()
    assert ("Program COM nie trafi na terminal: podaj nazwe pliku COM albo uzyj > PLIK.COM"
            in t.lines())
    assert b"\xb4\x02" not in t.raw and b"\xcd\x21" not in t.raw
    assert settings_restored(work)


def test_control_keys_typed_into_a_text_do_not_drive_the_terminal(work):
    # ESC [ 2 J would clear the screen, BEL ring: they show as ^[ and ^G.
    t = Terminal(work, script("txt2bat '' typed.bat"))
    t.wait_for("Konwerter plikow tekstowych na pliki BAT")
    t.wait_for_echo()
    t.send("ab\x1b[2Jcd\x07\r")
    t.wait_for("ab^[[2Jcd^G")
    t.send("\x04")
    t.wait_for("rc=")
    t.finish()
    assert "rc=0" in t.lines()
    assert t.lines()[0] == "Konwerter plikow tekstowych na pliki BAT v 1.0"  # not cleared
    assert "ab^[[2Jcd^G" in "\n".join(t.lines())
    assert b"\x07" not in t.raw and t.raw.count(b"\x1b[2J") == 1  # the program's own clear
    assert (work / "typed.bat").read_bytes() == b"@echo off\r\necho ab\x1b[2Jcd\x07\r\n"


@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
def test_ctrl_c_after_blocks_of_a_typed_text_keeps_an_existing_output(work, existing):
    # Three lines of 70 characters give whole blocks before the Ctrl-C.
    old = b'PRINT "OLD"\r\n'
    if existing:
        (work / "old.bas").write_bytes(old)
    t = Terminal(work, script_going_on_after_ctrl_c("txt2bas '' old.bas"))
    t.wait_for("Konwerter plikow tekstowych na pliki BAS")
    t.wait_for_echo()
    for n in range(3):
        t.send(f"{n}" * 70 + "\r")
        t.wait_for(f"{n}" * 70)
    t.send("\x03")
    t.wait_for("rc=")
    t.finish()
    assert "rc=130" in t.lines()
    assert t.raw.count(b"^C") == 1
    assert settings_restored(work)
    left = sorted(os.listdir(work))
    assert left == sorted(["after", "before", "in.txt", "old.bas"])
    if existing:
        assert (work / "old.bas").read_bytes() == old
    else:
        written = (work / "old.bas").read_bytes()
        assert len(written) % 128 == 0 and written.startswith(b'PRINT "' + b"0" * 70)
