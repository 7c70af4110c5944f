"""The Windows programs under Wine. Without a console, every file they write,
every byte of their standard output and of the screen on standard error, and
every exit code is the POSIX build's; at a console (Wine's, on a
pseudo-terminal) the dialogue reads as at a terminal."""
import os
import re
import subprocess
import time

import pytest

from byte_texts import TEXTS
from conftest import EXAMPLE, PROGRAMS, pause_word, program
from messages import runtime_error

WIN_BIN = os.environ.get("TXT2_WIN_BIN", os.path.join(os.path.dirname(__file__), "..",
                                                      "build-win", "programs"))
SAMPLES = os.path.join(os.path.dirname(__file__), "..", "samples")


def exe(name):
    path = os.path.join(WIN_BIN, name + ".exe")
    if not os.path.exists(path):
        pytest.fail(f"{path} is not built")
    return path


def outcome(command, cwd, input):
    """Runs without a terminal, as conftest.run does; what the run left."""
    r = subprocess.run(command, cwd=cwd, input=input, capture_output=True, timeout=120,
                       start_new_session=True, stdin=None if input is not None else subprocess.DEVNULL)
    files = {}
    for root, dirs, names in os.walk(cwd):
        for name in names:
            path = os.path.join(root, name)
            if not os.path.islink(path):
                with open(path, "rb") as f:
                    files[os.path.relpath(path, cwd)] = f.read()
    return {"exit code": r.returncode, "stdout": r.stdout, "stderr": r.stderr, "files": files}


def wine_outcome(command, cwd, input, posix):
    """The Windows run; once more when it left no trace at all where the
    POSIX run wrote anything: under load Wine's own start-up can fail
    before the program runs, which is no fault of the program."""
    before = set(os.listdir(cwd))
    result = outcome(command, cwd, input)
    silent = result["stdout"] == result["stderr"] == b"" and set(os.listdir(cwd)) == before
    if silent and (posix["stdout"] or posix["stderr"]):
        result = outcome(command, cwd, input)
    return result


def crlf(data):
    """The bytes with each LF that no CR comes before made CR LF."""
    return re.sub(rb"(?<!\r)\n", b"\r\n", data)


# The options as the Windows help lists them: each also as spelled with '/'.
WINDOWS_OPTIONS = b"""Opcje (przed nazwami lub po nich):
  /codepage:N, --codepage=N
                tekst w UTF-8 zapisuje w stronie kodowej DOS N: 852 (Latin II,
                polskie litery), 667 lub mazovia (Mazovia), 437, 866 i inne
  /exact, --exact
                plik pokazuje kazda linie tekstu dokladnie, na ile cel pozwala
  /compact, --compact
                txt2com: program COM z tekstem jako danymi, na dluzsze teksty
  /?, /help, -h, --help
                pokazuje ten opis
  /version, --version
                pokazuje wersje programu
  --            konczy opcje: dalej sa tylko nazwy (takze zaczete od -)
"""


def as_on_windows(posix):
    """What a Windows run gives where the POSIX run gave `posix`: the same,
    with the help, the version and the messages about the command line
    (the texts the program writes with LF alone) ending their lines with CR
    LF. The screen and the files have CR LF on both already."""
    windows = dict(posix, stderr=crlf(posix["stderr"]))
    if re.match(rb"Uzycie: |txt2\w+ \(txt2\) ", posix["stdout"]):
        stdout = posix["stdout"]
        if stdout.startswith(b"Uzycie: "):
            stdout = stdout[:stdout.index(b"Opcje (przed")] + WINDOWS_OPTIONS
        windows["stdout"] = crlf(stdout)
    return windows


def both(tmp_path, name, args, files=None, input=None, prepare=None):
    """The same run of the POSIX and the Windows program, each in a directory
    of its own holding the same files; gives both outcomes, the POSIX one as
    it would read on Windows (as_on_windows)."""
    results = []
    for side in ("posix", "windows"):
        cwd = tmp_path / side
        cwd.mkdir()
        for file_name, data in (files or {}).items():
            (cwd / file_name).write_bytes(data)
        if prepare:
            prepare(cwd)
        if side == "posix":
            results.append(outcome([program(name)] + list(args), cwd, input))
        else:
            results.append(wine_outcome(["wine", exe(name)] + list(args), cwd, input, results[0]))
    return as_on_windows(results[0]), results[1]


CORPUS = dict(TEXTS)
for sample in sorted(os.listdir(SAMPLES)):
    with open(os.path.join(SAMPLES, sample), "rb") as f:
        CORPUS[sample] = f.read()
CORPUS.update({
    "empty": b"",
    "DOS text": EXAMPLE,
    "CR alone, CR CR LF, LF CR": b"a\rb\r\r\nc\n\rd",
    "SUB in the middle": b"before\r\n\x1aafter\r\n",
    "300-character line": b"x" * 300 + b"\r\ny",
    "32768 lines": b"\r\n" * 32768,
})


@pytest.mark.parametrize("text", list(CORPUS))
@pytest.mark.parametrize("name", PROGRAMS)
def test_every_output_is_the_posix_one(tmp_path, name, text):
    posix, windows = both(tmp_path, name, ["in.txt", "out", "3"], {"in.txt": CORPUS[text]})
    assert windows == posix


@pytest.mark.parametrize("name", ["txt2com", "txt2kvt"])
def test_standard_input_and_output_are_binary(tmp_path, name):
    # Both names answered empty: the text behind the answers, with CR LF,
    # lone LF and 0x1A, is read from standard input and the result written to
    # standard output, each byte unchanged.
    text = b"\n\n" + (b"" if name != "txt2com" else b"0\n") + b"one\r\ntwo\nthree\x1afour"
    posix, windows = both(tmp_path, name, [], input=text)
    assert windows == posix
    assert b"\r\r\n" not in windows["stdout"]


# Every character of the Latin, Greek and Cyrillic blocks, box drawing and
# the typographic stand-ins, as UTF-8 lines.
UNICODE_TEXT = "\r\n".join(
    "".join(chr(c) for c in range(start, start + 64) if not 0xD800 <= c < 0xE000)
    for start in list(range(0x20, 0x600, 64)) + [0x2010, 0x2500, 0x2580]).encode() + \
    "\r\nZażółć gęślą jaźń „cytat” – … €\r\n".encode()


# The DOS code pages --codepage accepts, on both systems.
DOS_CODE_PAGES = ["437", "667", "737", "775", "790", "850", "852", "855", "857", "860", "861",
                  "862", "863", "865", "866", "869", "874"]


@pytest.mark.parametrize("page", DOS_CODE_PAGES)
@pytest.mark.parametrize("name", ["txt2bat", "txt2com"])
def test_code_pages_are_the_posix_ones(tmp_path, name, page):
    # The same built-in tables on both systems: the same byte for every
    # character, the same stand-ins and count.
    posix, windows = both(tmp_path, name, ["--codepage=" + page, "in.txt", "out", *pause_word(name)],
                          {"in.txt": UNICODE_TEXT})
    assert windows == posix


@pytest.mark.parametrize("args", [["--codepage=65001"], ["--codepage=99999"],
                                  ["--codepage=852", "in.txt", "out"]])
def test_code_page_refusals_are_the_posix_ones(tmp_path, args):
    # Not single-byte, unknown, and a text that is not UTF-8.
    posix, windows = both(tmp_path, "txt2kvt", args, {"in.txt": b"caf\xe9\r\n"})
    assert windows == posix
    assert posix["exit code"] != 0


# Numbers one system or the other has a table for that are no DOS code page
# of the list: Windows' stand-ins for the current OEM, Mac and thread code
# pages (1 to 3), Windows, Mac, ISO and KOI8 code pages, and the DOS code
# pages only one of the two systems carries (720, 858, 864, 1125).
@pytest.mark.parametrize("page", ["0", "1", "2", "3", "720", "858", "864", "1125", "1250",
                                  "1252", "10000", "20127", "20866", "28592"])
def test_code_pages_off_the_list_are_refused_on_both(tmp_path, page):
    posix, windows = both(tmp_path, "txt2bat", ["--codepage=" + page, "in.txt", "out"],
                          {"in.txt": b"x\r\n"})
    assert windows == posix
    assert posix["exit code"] == 1
    assert "out" not in posix["files"]


def make_links(cwd):
    (cwd / "sub").mkdir()
    os.symlink("in.txt", cwd / "link.txt")
    os.link(cwd / "in.txt", cwd / "hard.txt")


FAILURES = [
    # (what, arguments)
    ("missing file", ["nope.txt", "o"]),
    ("missing directory", ["nodir/x.txt", "o"]),
    ("directory as input", ["sub", "o"]),
    ("directory as output", ["in.txt", "sub"]),
    ("output in a missing directory", ["in.txt", "nodir/o"]),
    ("output is the input", ["in.txt", "./in.txt"]),
    ("output is a link to the input", ["in.txt", "link.txt"]),
    ("output is a hard link to the input", ["in.txt", "hard.txt"]),
    ("full device", ["in.txt", "/dev/full"]),
    ("null device", ["/dev/null", "/dev/null"]),
    ("names with Polish letters", ["zażółć.txt", "gęślą jaźń.out"]),
]


@pytest.mark.parametrize("name", ["txt2com", "txt2bat"])
@pytest.mark.parametrize("what,args", FAILURES, ids=[f[0] for f in FAILURES])
def test_failures_and_devices_end_as_on_posix(tmp_path, name, what, args):
    files = {"in.txt": b"Ala ma kota\r\n", "zażółć.txt": b"\xbf\xf3\xb3w\r\n"}
    posix, windows = both(tmp_path, name, args + pause_word(name), files, prepare=make_links)
    assert windows == posix
    assert (what in ("null device", "names with Polish letters")) == (posix["exit code"] == 0)


SHELL_CASES = [
    # (what, command with PROG for the program)
    ("closed standard output", 'PROG in.txt "" >&-'),
    ("closed standard input", 'PROG "" out <&-'),
    ("closed standard error", "PROG in.txt out 2>&-"),
    ("dash names", "PROG - - < in.txt"),
    ("double dash", "PROG -- -in.txt out"),
    ("unknown option", "PROG --bogus in.txt out"),
    ("help", "PROG --help"),
    ("help, short", "PROG -h"),
    ("help, short, after a name", "PROG in.txt -h"),
    ("help to a full device", "PROG --version > /dev/full"),
    ("answers piped", "printf 'in.txt\\nout\\n' | PROG"),
    ("CR LF answers piped", "printf 'in.txt\\r\\nout\\r\\n' | PROG"),
    ("the text appended to itself", "PROG in.txt - >> in.txt"),
    ("the text read and written", "PROG in.txt - 1<> in.txt"),
    ("the text as standard input named", "PROG - in.txt < in.txt"),
    # A run that ends before its output begins: an existing one as it was,
    # a new one gone.
    ("not UTF-8, existing output", "PROG --codepage=852 latin2.txt old.out"),
    ("not UTF-8, new output", "PROG --codepage=852 latin2.txt new.out"),
]


@pytest.mark.parametrize("name", ["txt2com", "txt2log"])
@pytest.mark.parametrize("what,command", SHELL_CASES, ids=[c[0] for c in SHELL_CASES])
def test_standard_handles_and_options_as_on_posix(tmp_path, name, what, command):
    files = {"in.txt": b"Ala ma kota\r\n", "-in.txt": b"minus\r\n",
             "latin2.txt": b"Za\xbf\xf3\xb3\xe6\r\n", "old.out": b"the old output\r\n"}
    results = []
    for side, prog in (("posix", program(name)), ("windows", "wine " + exe(name))):
        cwd = tmp_path / side
        cwd.mkdir()
        for file_name, data in files.items():
            (cwd / file_name).write_bytes(data)
        shell = ["sh", "-c", command.replace("PROG", prog)]
        results.append(outcome(shell, cwd, None) if side == "posix" else
                       wine_outcome(shell, cwd, None, results[0]))
    assert results[1] == as_on_windows(results[0])


@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
def test_a_text_too_long_for_a_com_program_leaves_no_trace_as_on_posix(tmp_path, existing):
    files = {"big.txt": b"x" * 20000}
    if existing:
        files["W.COM"] = b"\xb4\x4c\xcd\x21"
    posix, windows = both(tmp_path, "txt2com", ["big.txt", "W.COM", "0"], files)
    assert windows == posix
    assert posix["exit code"] == 8
    assert ("W.COM" in posix["files"]) == existing


def test_closed_pipe_ends_with_runtime_error_32(tmp_path):
    (tmp_path / "big.txt").write_bytes(b"x" * 100 + b"\r\n" * 5000)
    codes = []
    for command in ([program("txt2bat")], ["wine", exe("txt2bat")]):
        reader, writer = os.pipe()
        os.close(reader)
        try:
            p = subprocess.run(command + ["big.txt", ""], cwd=tmp_path, stdout=writer,
                               stderr=subprocess.DEVNULL, input=b"\n", start_new_session=True,
                               timeout=120)
        finally:
            os.close(writer)
        codes.append(p.returncode)
    assert codes == [32, 32]


@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
def test_two_runs_at_once_on_one_output_each_replace_it_whole(tmp_path, existing):
    # txt2com writes its output into a new file of its own while it asks for
    # the pause; meanwhile txt2bat completes on the same name. Each new file
    # takes the name whole (ReplaceFileW, or MoveFileExW for a new output):
    # the last one stays, and nothing is left beside it.
    (tmp_path / "in.txt").write_bytes(b"Ala ma kota\r\n")
    if existing:
        (tmp_path / "held.com").write_bytes(b"old\r\n")
    holder = subprocess.Popen(["wine", exe("txt2com"), "in.txt", "held.com"], cwd=tmp_path,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True)
    try:
        deadline = time.time() + 30
        while (not any(n.startswith(".held.com.") for n in os.listdir(tmp_path))
               and time.time() < deadline):
            time.sleep(0.1)
        r = subprocess.run(["wine", exe("txt2bat"), "in.txt", "held.com"], cwd=tmp_path,
                           capture_output=True, stdin=subprocess.DEVNULL,
                           start_new_session=True, timeout=120)
        assert r.returncode == 0
        assert (tmp_path / "held.com").read_bytes() == b"@echo off\r\necho Ala ma kota\r\n"
    finally:
        holder.communicate(b"0\n", timeout=120)
    assert holder.returncode == 0
    assert (tmp_path / "held.com").read_bytes().startswith(b"\xb4\x02\xb2A")
    assert sorted(os.listdir(tmp_path)) == ["held.com", "in.txt"]
    assert holder.returncode == 0


def test_disk_filling_up_ends_with_101_after_the_same_bytes(tmp_path, small_disk):
    (tmp_path / "in.txt").write_bytes(b"a line of text\r\n" * 10000)
    written = []
    for command in ([program("txt2log")], ["wine", exe("txt2log")]):
        r = subprocess.run(command + ["in.txt", str(small_disk / "out")], cwd=tmp_path,
                           capture_output=True, stdin=subprocess.DEVNULL,
                           start_new_session=True, timeout=120)
        assert (r.returncode, r.stdout) == (101, runtime_error(101))
        written.append((small_disk / "out").read_bytes())
        (small_disk / "out").unlink()
    assert written[0] == written[1]


# At Wine's console, on a pseudo-terminal.
terminals = pytest.importorskip("terminals")


class Console(terminals.Terminal):
    """`wine PROG.exe` on a pseudo-terminal, read from pyte's screen."""

    def __init__(self, cwd, name, *args):
        self.start("wine", [exe(name), *args], str(cwd), dict(os.environ, TERM="xterm"))

    # Wine under load is slow to start and to end: the waits have room.
    def wait_for(self, text, timeout=60):
        super().wait_for(text, timeout)

    def send(self, data):
        self.child.send(data)
        time.sleep(0.2)  # Wine's console takes keys while the program waits for them

    def finish(self, timeout=60):
        super().finish(timeout)
        return self.child.exitstatus


def test_console_dialogue_edits_answers_and_reports(work):
    c = Console(work, "txt2bat")
    c.wait_for("Podaj nazwe pliku tekstowego >>")
    assert c.lines()[:2] == ["Konwerter plikow tekstowych na pliki BAT v 1.0", ""]
    assert c.cursor() == (2, len("Podaj nazwe pliku tekstowego >>"))
    c.send("in.tx")
    c.send("\x7f")      # Backspace
    c.send("\x1b[D")    # an arrow changes nothing
    c.send("\x1bOP")    # nor does F1
    c.send("xt\r")
    c.wait_for("Podaj nazwe pliku BAT >>")
    assert c.lines()[2] == "Podaj nazwe pliku tekstowego >>in.txt"
    c.send("wrong")
    c.send("\x1b")      # Esc empties the answer
    time.sleep(0.3)
    c.send("łódź.bat\r")
    assert c.finish() == 0
    assert c.lines()[3:6] == ["Podaj nazwe pliku BAT >>łódź.bat",
                              "Ilosc lini w pliku łódź.bat : 4",
                              "Konwersja zostala zakonczona pomyslnie."]
    assert (work / "łódź.bat").read_bytes() == \
        b"@echo off\r\necho Ala ma kota\r\necho.\r\necho Ola ma psa\r\n"


# Runs a command line at a console whose screen buffer holds 300 rows, the
# window on the last 20, each row marked first; then writes to rows.txt how
# many rows above the window kept their marks, and the window's first row.
SCROLL_BACK_HELPER = r"""
#include <windows.h>
#include <stdio.h>
#include <wchar.h>
int main(void) {
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
  COORD size = {80, 300};
  SMALL_RECT window = {0, 280, 79, 299};
  if (!SetConsoleScreenBufferSize(out, size) || !SetConsoleWindowInfo(out, TRUE, &window))
    return 2;
  for (SHORT row = 0; row < 300; ++row) {
    wchar_t mark[16];
    DWORD n;
    COORD at = {0, row};
    WriteConsoleOutputCharacterW(out, mark, swprintf(mark, 16, L"row %d", row), at, &n);
  }
  STARTUPINFOW start = {sizeof start};
  PROCESS_INFORMATION process;
  wchar_t* line = wcsstr(GetCommandLineW(), L" -- ") + 4;
  if (!CreateProcessW(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &start, &process)) return 3;
  WaitForSingleObject(process.hProcess, INFINITE);
  int kept = 0;
  for (SHORT row = 0; row < 280; ++row) {
    wchar_t got[16] = {0}, mark[16];
    DWORD n;
    COORD at = {0, row};
    int length = swprintf(mark, 16, L"row %d", row);
    ReadConsoleOutputCharacterW(out, got, length, at, &n);
    kept += n == (DWORD)length && wmemcmp(got, mark, length) == 0;
  }
  char first[81] = {0};
  DWORD n;
  COORD top = {0, 280};
  ReadConsoleOutputCharacterA(out, first, 80, top, &n);
  FILE* rows = fopen("rows.txt", "w");
  fprintf(rows, "%d\n%s\n", kept, first);
  fclose(rows);
  return 0;
}
"""


def test_console_clearing_keeps_the_scroll_back(work):
    # Only the window is cleared, as a terminal clears its screen; the rows
    # above it stay.
    need_compiler = subprocess.run(["which", "x86_64-w64-mingw32-gcc"], capture_output=True)
    assert need_compiler.returncode == 0, "x86_64-w64-mingw32-gcc is not installed"
    (work / "helper.c").write_text(SCROLL_BACK_HELPER)
    subprocess.run(["x86_64-w64-mingw32-gcc", "-o", str(work / "helper.exe"), str(work / "helper.c")],
                   check=True, capture_output=True, timeout=120)
    c = Console.__new__(Console)
    c.start("wine", [str(work / "helper.exe"), "--", exe("txt2bat"), "in.txt", "out.bat"],
            str(work), dict(os.environ, TERM="xterm"))
    assert c.finish() == 0
    kept, first = (work / "rows.txt").read_text().splitlines()[:2]
    assert int(kept) == 280
    assert first.strip() == "Konwerter plikow tekstowych na pliki BAT v 1.0"
    assert (work / "out.bat").exists()


def test_console_answer_holds_at_most_126_characters(work):
    c = Console(work, "txt2log", "in.txt")
    c.wait_for("Podaj nazwe pliku LOG >>")
    c.send("a" * 130 + "\r")
    assert c.finish() == 0
    assert os.path.exists(work / ("a" * 126))


def test_console_failure_screen_is_magenta_on_the_kept_background(work):
    c = Console(work, "txt2com", "missing.txt")
    c.wait_for("Brak pliku :missing.txt")
    assert c.lines()[0] == "Brak pliku :missing.txt"
    assert c.screen.buffer[0][0].fg == "magenta"
    assert c.screen.buffer[0][0].bg == "default"
    assert "Konwerter" not in "\n".join(c.lines())  # cleared
    time.sleep(1)
    c.pump()
    assert c.child.isalive()  # waiting for a key
    c.send("k")
    assert c.finish() == 2


def test_console_ctrl_c_at_a_prompt_ends_with_255(work):
    c = Console(work, "txt2kvt", "in.txt")
    c.wait_for("Podaj nazwe pliku KVT >>")
    c.send("abc")
    c.wait_for(">>abc")
    c.send("\x03")
    assert c.finish() == 255
    assert c.lines()[2] == "Podaj nazwe pliku KVT >>abc^C"
    assert not (work / "abc").exists()


def test_console_ctrl_c_ends_a_text_typed_at_the_console(work):
    c = Console(work, "txt2bat")
    c.wait_for("Podaj nazwe pliku tekstowego >>")
    c.send("\r")
    c.wait_for("Podaj nazwe pliku BAT >>")
    c.send("typed.bat\r")
    c.send("first line\r")
    c.send("\x03")
    assert c.finish() == 255
    assert "^C" in "\n".join(c.lines())
    # The conversion stops there: less than a block was written, so the
    # file the run made holds nothing and is removed.
    assert not (work / "typed.bat").exists()


@pytest.mark.parametrize("name", ["txt2bat", "txt2com"])
def test_console_ctrl_c_ends_a_text_read_from_an_idle_pipe(work, name):
    # The read of the pipe would block as long as its writer keeps it open;
    # Ctrl-C at the console cuts it short and the run ends at once, writing
    # nothing more.
    os.mkfifo(work / "fifo")
    writer = os.open(work / "fifo", os.O_RDWR)  # held open, writing nothing
    try:
        c = Console(work, name, "fifo", "out", *pause_word(name))
        c.wait_for("Konwerter")
        time.sleep(1)
        c.send("\x03")
        assert c.finish() == 255
    finally:
        os.close(writer)
    assert "^C" in "\n".join(c.lines())
    assert not (work / "out").exists()  # made, unwritten, removed


def test_console_txt2com_pause_prompt(work):
    c = Console(work, "txt2com", "in.txt", "out.com")
    c.wait_for("Podaj opoznienie ( od 1 do 5, 0-brak ) >>")
    assert c.cursor() == (2, 42)
    c.send("7x\r")
    assert c.finish() == 0
    assert c.lines()[2] == "Podaj opoznienie ( od 1 do 5, 0-brak ) >> 7x"
    assert (work / "out.com").read_bytes()[:13] == \
        bytes.fromhex("B4 02 B2 41 CD 21 B4 86 B9 05 00 CD 15")



# Typed lines whose written lines fill more than two 128-byte blocks.
TYPED = ["Zażółć gęślą jaźń, ZAŻÓŁĆ GĘŚLĄ JAŹŃ\r", "„cytat” – … € ąęłńóśźż\r", "\r",
         "Pchnąć w tę łódź jeża lub ośm skrzyń fig.\r", "Ćma żółć źdźbło\r"] * 2


def type_text_then_ctrl_c(t):
    """Answers the prompts (the text from standard input, the console or
    terminal itself), types TYPED and ends with Ctrl-C; whole blocks of
    the conversion are written by then, and stay."""
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    t.send("\r")
    t.wait_for("Podaj nazwe pliku BAT >>")
    t.send("typed.bat\r")
    time.sleep(0.3)
    for line in TYPED:
        t.send(line)
        time.sleep(0.2)
    t.wait_for(TYPED[-1].strip().split()[-1])
    time.sleep(1)
    t.send("\x03")


@pytest.mark.parametrize("options", [[], ["--codepage=852"]], ids=["bytes", "852"])
def test_console_typed_polish_text_is_the_posix_one(tmp_path, options):
    # The same keys at a UTF-8 terminal and at Wine's console: the console's
    # characters reach the program as UTF-8, as the terminal gives them, so
    # the written blocks are the same bytes. (Wine's console drops Ctrl-Z,
    # which would end the text, so both runs end with Ctrl-C.)
    for side in ("posix", "windows"):
        (tmp_path / side).mkdir()
    t = terminals.Terminal(tmp_path / "posix",
                          terminals.script_going_on_after_ctrl_c(" ".join(["txt2bat", *options])))
    type_text_then_ctrl_c(t)
    t.wait_for("rc=")
    t.finish()
    c = Console(tmp_path / "windows", "txt2bat", *options)
    type_text_then_ctrl_c(c)
    # Ctrl-C ends the POSIX program by SIGINT, the Windows one with 255.
    assert "rc=130" in t.lines() and c.finish() == 255
    posix = (tmp_path / "posix" / "typed.bat").read_bytes()
    assert (tmp_path / "windows" / "typed.bat").read_bytes() == posix
    assert len(posix) >= 256
    assert "Zażółć gęślą jaźń".encode("cp852" if options else "utf-8") in posix


# The zip, as CPack packs it from this build.
BUILD_WIN = os.path.dirname(os.path.abspath(WIN_BIN))


@pytest.fixture(scope="module")
def zip_contents(tmp_path_factory):
    import zipfile
    out = tmp_path_factory.mktemp("zip")
    subprocess.run(["cpack", "-G", "ZIP", "--config", os.path.join(BUILD_WIN, "CPackConfig.cmake"),
                    "-B", str(out)], check=True, capture_output=True, timeout=300)
    [package] = [p for p in os.listdir(out) if p.endswith(".zip")]
    with zipfile.ZipFile(out / package) as z:
        contents = {name: z.read(name) for name in z.namelist()}
    contents["zip file"] = (out / package).read_bytes()
    return contents


def test_the_zip_is_a_windows_package(zip_contents):
    assert sorted(zip_contents) == sorted(
        [p + ".exe" for p in PROGRAMS] + ["README.txt", "LICENSE.txt", "txt2.txt", "txt2.pl.txt",
                                          "zip file"])
    for name in ["README.txt", "LICENSE.txt", "txt2.txt", "txt2.pl.txt"]:
        text = zip_contents[name]
        assert b"\r\n" in text and b"\n" not in text.replace(b"\r\n", b""), name
        assert b"\x1b" not in text and b"\x08" not in text, name  # plain text, no emphasis
    assert b"Copyright (c) 2026 the txt2 authors" in zip_contents["LICENSE.txt"]
    readme = zip_contents["README.txt"].decode("ascii")
    for topic in ["--codepage", "--exact", "Exit codes", "PowerShell", "cmd", "/?"]:
        assert topic in readme, topic
    for linux in ["cmake", "apt", "benchmark", "fuzz", "Debian"]:
        assert linux not in readme.lower(), linux
    assert "Zażółć".encode() in zip_contents["txt2.pl.txt"] or \
        "ł".encode() in zip_contents["txt2.pl.txt"]


@pytest.mark.parametrize("name", PROGRAMS)
def test_each_program_carries_its_version_information(zip_contents, name):
    image = zip_contents[name + ".exe"]
    for text in ["VS_VERSION_INFO", "ProductName", "txt2", "ProductVersion", "FileDescription",
                 "OriginalFilename", name + ".exe", "LegalCopyright"]:
        assert text.encode("utf-16-le") in image, text


@pytest.mark.parametrize("name", ["txt2com", "txt2bat"])
@pytest.mark.parametrize("words", [["/?"], ["in.txt", "/?"], ["--exact", "/?"], ["in.txt", "/HELP"],
                                   ["--", "/?"], ["--", "in.txt", "/?"], ["--version", "/?"],
                                   ["--bogus", "/?"]],
                         ids=["alone", "after a name", "after an option", "spelled out",
                              "after --", "after -- and a name", "after --version",
                              "after an unknown option"])
def test_slash_question_mark_anywhere_is_the_help_on_windows(tmp_path, name, words):
    # Windows' own way to ask for help: what --help gives on POSIX, with the
    # options also as spelled with '/' and CR LF, nothing opened, written or
    # shown on the screen.
    (tmp_path / "in.txt").write_bytes(b"Ala ma kota\r\n")
    posix = outcome([program(name), "--help"], tmp_path, None)
    windows = wine_outcome(["wine", exe(name), *words], tmp_path, None, posix)
    assert windows == as_on_windows(posix)
    for form in [b"/exact", b"/compact", b"/codepage:N", b"/?, /help", b"/version"]:
        assert form in windows["stdout"], form
    assert posix["exit code"] == 0 and posix["stderr"] == b""
    assert posix["files"] == {"in.txt": b"Ala ma kota\r\n"}


def test_help_version_and_usage_end_their_lines_with_cr_lf(tmp_path):
    for args, stream in [(["--help"], "stdout"), (["--version"], "stdout"),
                         (["--bogus"], "stderr")]:
        windows = outcome(["wine", exe("txt2bat"), *args], tmp_path, None)
        text = windows[stream]
        assert text.count(b"\n") >= 1 and text.count(b"\r\n") == text.count(b"\n"), args
        assert text.count(b"\r") == text.count(b"\n"), args


@pytest.mark.parametrize("name,option,slash", [("txt2bat", "--exact", "/exact"),
                                               ("txt2cpp", "--exact", "/EXACT"),
                                               ("txt2com", "--compact", "/compact")])
def test_a_slash_option_after_the_names_is_that_option_on_windows(tmp_path, name, option, slash):
    text = {"in.txt": b"echo off\r\n  trzy  \r\n\tx%%y\r\n"}
    names = ["in.txt", "out"] + pause_word(name)
    posix, windows = both(tmp_path, name, names + [option], text)
    given = wine_outcome(["wine", exe(name), *names, slash], tmp_path / "windows", None, posix)
    assert given == posix == windows
    assert sorted(given["files"]) == ["in.txt", "out"]
    plain = outcome([program(name), *names], tmp_path / "posix", None)
    assert plain["files"]["out"] != posix["files"]["out"]  # the option changes the file
    assert not os.path.exists(slash.lower())  # the drive's root, as a name would be


@pytest.mark.parametrize("folders,letters", [(5, 29), (10, 30)], ids=["145 letters", "300 letters"])
def test_names_of_any_length_windows_takes(tmp_path, folders, letters):
    # Polish letters, two bytes each in UTF-8: 145 of them are past the 255
    # bytes of a bounded string; 300 with the folder's own name are past the
    # 260 characters of MAX_PATH.
    word = ("zażółćgęśląjaźń" * 3)[:letters]
    deep = tmp_path.joinpath(*[word] * folders)
    deep.mkdir(parents=True)
    (deep / "in.txt").write_bytes(b"Ala ma kota\r\n")
    name = os.path.join(*[word] * folders)
    for program_name in ["txt2bat", "txt2com"]:
        out = os.path.join(name, "out." + program_name)
        args = [os.path.join(name, "in.txt"), out] + pause_word(program_name)
        windows = outcome(["wine", exe(program_name), *args], tmp_path, None)
        assert windows["exit code"] == 0, windows["stderr"]
        posix = outcome([program(program_name), "in.txt", "out"] + pause_word(program_name),
                        deep, None)
        assert windows["files"][out] == posix["files"]["out"]


@pytest.mark.parametrize("name", ["txt2com", "txt2bat"])
def test_a_name_no_file_system_takes_is_the_systems_to_refuse(tmp_path, name):
    # One folder's name of 300 letters, past the 255 that any file system
    # takes: the system's own refusal, which Windows gives as 3 (a name too
    # long) and Wine as 2. A text refused on the failure screen; an output
    # when it is made or, where the new file beside it could be made, when
    # it is put in place, as a run-time error.
    (tmp_path / "in.txt").write_bytes(b"x\r\n")
    for args in (["n" * 300, "o"], ["in.txt", "ł" * 300]):
        windows = outcome(["wine", exe(name), *args] + pause_word(name), tmp_path, None)
        code = windows["exit code"]
        assert code in (2, 3), args
        assert windows["files"] == {"in.txt": b"x\r\n"}
        if args[0] != "in.txt":
            assert b"Brak pliku :" in windows["stderr"]
        else:
            assert b"Blad dysku lub plik " in windows["stderr"] or \
                windows["stdout"] == runtime_error(code)


# Time zones as POSIX writes them, so that no time zone data is needed:
# Warsaw, UTC+14 and California.
@pytest.mark.parametrize("zone", ["CET-1CEST,M3.5.0,M10.5.0/3", "LINT-14", "PST8PDT,M3.2.0,M11.1.0"])
def test_the_zip_is_the_same_from_the_same_sources(tmp_path, zip_contents, zone):
    # The programs' files touched: the zip's dates are SOURCE_DATE_EPOCH's,
    # and no program carries the time it was linked.
    for program_name in PROGRAMS:
        os.utime(exe(program_name))
    again = tmp_path / "again"
    subprocess.run(["cpack", "-G", "ZIP", "--config", os.path.join(BUILD_WIN, "CPackConfig.cmake"),
                    "-B", str(again)], check=True, capture_output=True, timeout=300,
                   env=dict(os.environ, TZ=zone))
    [package] = [p for p in os.listdir(again) if p.endswith(".zip")]
    assert (again / package).read_bytes() == zip_contents["zip file"]
    import struct
    import zipfile
    with open(os.path.join(BUILD_WIN, "txt2-cpack.cmake"), encoding="ascii") as f:
        epoch = int(re.search(r"SOURCE_DATE_EPOCH\} (\d+)", f.read()).group(1))
    # Each entry's DOS date and time is SOURCE_DATE_EPOCH's in UTC (DOS
    # counts in steps of two seconds).
    with zipfile.ZipFile(again / package) as z:
        for entry in z.infolist():
            assert entry.date_time == time.gmtime(epoch - epoch % 2)[:6], entry.filename
    for program_name in PROGRAMS:
        image = zip_contents[program_name + ".exe"]
        header = struct.unpack_from("<I", image, 0x3C)[0]
        assert image[header:header + 4] == b"PE\0\0"
        # None, or the one SOURCE_DATE_EPOCH gives (the stripping in cpack sets it).
        assert struct.unpack_from("<I", image, header + 8)[0] in (0, epoch), program_name


# A small Windows program for the tests of replaced files: `hold NAME
# SECONDS` keeps NAME open for reading as another program may (sharing
# reading and writing, not deletion), `attributes NAME [HEX]` sets and
# prints its attributes.
FILE_TOOL = r"""
#include <windows.h>
#include <stdio.h>
#include <wchar.h>
int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && wcscmp(argv[1], L"hold") == 0) {
    HANDLE file = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return 1;
    printf("held\n");
    fflush(stdout);
    Sleep(_wtoi(argv[3]) * 1000);
    return 0;
  }
  if ((argc == 3 || argc == 4) && wcscmp(argv[1], L"attributes") == 0) {
    if (argc == 4 && !SetFileAttributesW(argv[2], wcstoul(argv[3], NULL, 16))) return 1;
    DWORD attributes = GetFileAttributesW(argv[2]);
    if (attributes == INVALID_FILE_ATTRIBUTES) return 2;
    printf("%lx\n", attributes);
    return 0;
  }
  return 3;
}
"""


@pytest.fixture(scope="module")
def file_tool(tmp_path_factory):
    compiler = "x86_64-w64-mingw32-gcc"
    if subprocess.run(["sh", "-c", f"command -v {compiler}"], capture_output=True).returncode:
        pytest.fail(f"{compiler} is not installed")
    folder = tmp_path_factory.mktemp("file-tool")
    (folder / "tool.c").write_text(FILE_TOOL)
    subprocess.run([compiler, "-municode", "-static", "-o", str(folder / "tool.exe"),
                    str(folder / "tool.c")], check=True, capture_output=True)
    return str(folder / "tool.exe")


def test_a_replaced_file_keeps_its_attributes_and_a_link_stays_a_link(tmp_path, file_tool):
    (tmp_path / "in.txt").write_bytes(EXAMPLE)
    (tmp_path / "hidden.bat").write_bytes(b"old\r\n")
    (tmp_path / "target.bat").write_bytes(b"old\r\n")
    os.symlink("target.bat", tmp_path / "link.bat")
    hidden_system = "6"
    r = subprocess.run(["wine", file_tool, "attributes", "hidden.bat", hidden_system],
                       cwd=tmp_path, capture_output=True, timeout=120)
    attributes = r.stdout.split()[-1]
    assert int(attributes, 16) & 6 == 6
    expected = outcome([program("txt2bat"), "in.txt", "out.bat"], tmp_path, None)
    for name in ["hidden.bat", "link.bat"]:
        r = subprocess.run(["wine", exe("txt2bat"), "in.txt", name], cwd=tmp_path,
                           capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
        assert r.returncode == 0, r.stderr
    assert (tmp_path / "hidden.bat").read_bytes() == expected["files"]["out.bat"]
    r = subprocess.run(["wine", file_tool, "attributes", "hidden.bat"], cwd=tmp_path,
                       capture_output=True, timeout=120)
    assert r.stdout.split()[-1] == attributes
    assert os.readlink(tmp_path / "link.bat") == "target.bat"
    assert (tmp_path / "target.bat").read_bytes() == expected["files"]["out.bat"]
    assert sorted(os.listdir(tmp_path)) == ["hidden.bat", "in.txt", "link.bat", "out.bat",
                                            "target.bat"]


@pytest.mark.parametrize("name", ["txt2bat", "txt2com"])
def test_an_output_another_program_holds_open_ends_the_run_with_32(tmp_path, file_tool, name):
    # The reader shares writing, not deletion: the new file cannot take the
    # name. The run ends with the sharing error before any success line,
    # the old output kept and the new file gone.
    (tmp_path / "in.txt").write_bytes(EXAMPLE)
    (tmp_path / "held").write_bytes(b"old\r\n")
    holder = subprocess.Popen(["wine", file_tool, "hold", "held", "30"], cwd=tmp_path,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    try:
        assert holder.stdout.readline().rstrip() == b"held"
        r = subprocess.run(["wine", exe(name), "in.txt", "held", *pause_word(name)], cwd=tmp_path,
                           capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
        assert (r.returncode, r.stdout[:33]) == (32, b"Runtime error 032 at 0000:0000.\r\n")
        assert b"pomyslnie" not in r.stderr
        assert (tmp_path / "held").read_bytes() == b"old\r\n"
        assert sorted(os.listdir(tmp_path)) == ["held", "in.txt"]
    finally:
        holder.kill()
        holder.wait()
