"""--exact and the warning below the report, proven where the files run: C
through gcc, g++ and clang, Pascal through Free Pascal, BASIC through bwBASIC.
Each text line holds characters its target reads as its own (alone, doubled,
at the start, at the end, inside quotes, next to each other), or is longer
than one line of the file may be."""
import os
import shutil
import subprocess

import pytest

from conftest import need, program as program_path, run
from formats import text_lines
from messages import LABELS, REPORT_DONE, warning_with_exact, warning_without_exact

UTF8_HINT = b"Uwaga: tekst ma litery w UTF-8, ktorych DOS nie pokaze (opcja --codepage=852)\r\n"
SOURCES = ["txt2cpp", "txt2pas", "txt2bas"]

SPECIALS = {
    "txt2cpp": [b'"', b"\\", b"%", b"?", b"??", b"%n", b"%s%d", b"\\n", b"??=", b"??/", b"?\\?"],
    "txt2pas": [b"'", b"''", b"{", b"}", b"(*", b"*)", b"');"],
    "txt2bas": [b'"', b'":PRINT "', b":", b"'", b'";', b"REM"],
}
CONTROLS = [b"\x01", b"\x0c", b"\x1b", b"\x7f", b"\x00", b"\x02", b"\t"]


def placed(s):
    return [s, s + s, s + b" na poczatku", b"na koncu " + s, b'w "cudzyslowie ' + s + b'"',
            b"w 'apostrofach " + s + b"'"]


def short_lines(program):
    lines = [b"", b"Ala ma kota", b" "]
    for s in SPECIALS[program] + CONTROLS:
        lines += placed(s)
    lines.append(b"".join(SPECIALS[program]))
    lines.append(b"".join(SPECIALS[program] + CONTROLS))
    return lines


# Lines about the old cut and the pieces of 255, of the printable specials.
PATTERN = b'ab"c\\d%e?f?g\'h??=i%%j""k\'\'l:m;n{o}p'
LENGTHS = [241, 242, 243, 246, 247, 248, 249, 250, 254, 255, 256, 300, 508, 509, 510, 511, 765,
           1000]


def long_lines():
    return [(PATTERN * 40)[i % 7:i % 7 + n] for i, n in enumerate(LENGTHS)]


def not_shown_with_exact(program, line):
    """The lines the runtimes here cannot print as they are: Crt swallows
    escape sequences; bwBASIC drops NUL and turns 0x02 into blanks."""
    bad = {"txt2cpp": b"", "txt2pas": b"\x1b", "txt2bas": b"\x00\x02"}[program]
    return any(b in bad for b in line)


def tabs_expanded(line, single_byte=False):
    """A line as a terminal shows it (`cat`): each tab as the blanks up to
    the next stop of 8, a control byte in no column (a backspace one back),
    each character in one: a character of UTF-8, or with `single_byte` (a
    text in a code page) each byte."""
    text = line.decode("latin-1" if single_byte else "utf-8", errors="surrogateescape")
    shown, column = [], 0
    for c in text:
        if c == "\t":
            shown.append(" " * (8 - column % 8))
            column += 8 - column % 8
            continue
        shown.append(c)
        if c == "\b":
            column = max(column - 1, 0)
        elif ord(c) >= 0x20 and c != "\x7f":
            column += 1
    return "".join(shown).encode("latin-1" if single_byte else "utf-8", errors="surrogateescape")


def shown_by(program, line, single_byte=False):
    """What the exact file prints of a line: Pascal and BASIC write a tab as
    a terminal shows it, since Crt and bwBASIC move to stops of their own."""
    return line if program == "txt2cpp" else tabs_expanded(line, single_byte)


def wrapped(line, width):
    """The rows a runtime that wraps at `width` columns prints a line in: a
    full last row is followed by an empty one."""
    rows = [line[i:i + width] for i in range(0, len(line), width)]
    return rows + [b""] if len(line) % width == 0 else rows


def build(folder, program, source):
    """Builds the source where it runs; gives the commands that run it."""
    if program == "txt2cpp":
        need("gcc")
        compilers = [["gcc", "-std=c89", "-Wall", "-Wextra", "-pedantic", "-Werror"],
                     ["g++", "-x", "c++", "-Wall", "-Werror"]]
        if shutil.which("clang"):
            compilers.append(["clang", "-std=c89", "-Wall", "-Wextra", "-pedantic", "-Werror"])
        commands = []
        for i, compiler in enumerate(compilers):
            r = subprocess.run(compiler + ["-o", f"prog{i}", source], cwd=folder,
                               capture_output=True)
            assert (r.returncode, r.stderr) == (0, b""), compiler
            commands.append([f"./prog{i}"])
        return commands
    if program == "txt2pas":
        need("fpc")
        r = subprocess.run(["fpc", "-Mtp", source], cwd=folder, capture_output=True)
        assert r.returncode == 0, r.stdout
        return [["./" + source[:-4]]]
    need("bwbasic")
    # The interpreter wraps its output at 80 columns unless told otherwise.
    (folder / "profile.bas").write_text("WIDTH 255\n")
    return [["bwbasic", source]]


def printed(folder, program, command):
    """What the program prints, as the text lines would be: the runtime's own
    additions taken away (Crt's CRs, bwBASIC's banner and prompt)."""
    before = sorted(os.listdir(folder))
    r = subprocess.run(command, cwd=folder, capture_output=True, timeout=60,
                       stdin=subprocess.DEVNULL, start_new_session=True)
    assert r.returncode == 0, command
    # Nothing in the text ran: no file was made or removed.
    assert sorted(os.listdir(folder)) == before
    out = r.stdout
    if program == "txt2pas":
        out = out.replace(b"\r", b"")
    if program == "txt2bas":
        out = out.split(b"\r \n", 1)[1]
        assert out.endswith(b"bwBASIC: ")
        out = out[:-len(b"bwBASIC: ")]
    return out


def expected_print(program, lines):
    width = {"txt2cpp": None, "txt2pas": 80, "txt2bas": 254}[program]
    rows = lines if width is None else [row for line in lines for row in wrapped(line, width)]
    return b"".join(row + b"\n" for row in rows)


def convert(folder, program, text, output, *options):
    (folder / "in.txt").write_bytes(text)
    r = run(program, *options, "in.txt", output, cwd=folder)
    assert (r.returncode, r.stdout) == (0, b""), r.stderr
    return r.stderr[r.stderr.index(REPORT_DONE) + len(REPORT_DONE):]


def check_exact_run(folder, program, lines, *options, text=None):
    """Converts the lines with --exact, checks the warning, and runs the file
    on the lines it can show: each prints exactly, its tabs as a terminal
    shows them."""
    text = b"\r\n".join(lines) + b"\r\n" if text is None else text
    lines = text_lines(text) if not options else lines
    source = {"txt2cpp": "prog.c", "txt2pas": "prog.pas", "txt2bas": "prog.bas"}[program]
    count = sum(not_shown_with_exact(program, line) for line in lines)
    warning = convert(folder, program, text, source, "--exact", *options)
    # Letters in UTF-8 without --codepage are told of after the run.
    if not options and max(text, default=0) >= 0x80 and warning.endswith(UTF8_HINT):
        warning = warning[:-len(UTF8_HINT)]
    assert warning == (warning_with_exact(program, count) if count else b"")
    for line in (folder / source).read_bytes().split(b"\r\n")[:-1]:
        assert len(line) <= 255
    shown = [line for line in lines if not not_shown_with_exact(program, line)]
    if count:
        # The file of the lines that can be shown.
        (folder / "shown.txt").write_bytes(b"".join(line + b"\r\n" for line in shown))
        r = run(program, "--exact", "shown.txt", source, cwd=folder)
        assert r.returncode == 0
    single_byte = any(o.startswith("--codepage") for o in options)
    expected = expected_print(program, [shown_by(program, line, single_byte) for line in shown])
    for command in build(folder, program, source):
        assert printed(folder, program, command) == expected, command


def run_default(folder, program, source):
    """Builds and runs a default file where it runs; gives what it prints as
    the text lines would be, or None when it does not build or run."""
    if program == "txt2cpp":
        need("gcc")
        # C89, the language the file is written in (main without int, and
        # trigraphs).
        command = ["gcc", "-std=c89", "-w", "-o", "prog", source]
    elif program == "txt2pas":
        need("fpc")
        command = ["fpc", "-Mtp", source]
    else:
        need("bwbasic")
        (folder / "profile.bas").write_text("WIDTH 255\n")
        command = None
    if command and subprocess.run(command, cwd=folder, capture_output=True).returncode != 0:
        return None
    run_it = {"txt2cpp": ["./prog"], "txt2pas": ["./" + source[:-4]],
              "txt2bas": ["bwbasic", source]}[program]
    r = subprocess.run(run_it, cwd=folder, capture_output=True, timeout=60,
                       stdin=subprocess.DEVNULL, start_new_session=True)
    out = r.stdout
    # The default C program's main returns no value: its exit status is
    # whatever was left; a signal still tells that it failed.
    if r.returncode < 0 or (r.returncode != 0 and program != "txt2cpp"):
        return None
    if program == "txt2pas":
        out = out.replace(b"\r", b"")
    if program == "txt2bas":
        if b"\r \n" not in out or not out.endswith(b"bwBASIC: "):
            return None
        out = out.split(b"\r \n", 1)[1][:-len(b"bwBASIC: ")]
    return out


def unshowable(program, line):
    """What no run can show as it is: a control byte other than a tab is
    passed on, but a terminal shows no character for it; and printf's
    reading of a "%" that starts no conversion is undefined, whatever this
    C library prints."""
    if any(b < 0x20 and b != 9 or b == 0x7F for b in line):
        return True
    return program == "txt2cpp" and b"%" in line


def stop_warning(program, line):
    return ("Uwaga: pierwsza linia, ktora moze zatrzymac plik %s: %d (opcja --exact)\r\n"
            % (LABELS[program], line)).encode()


# What in a text line may stop the whole default BASIC program: the quote of
# its strings. For C and Pascal the compilers themselves tell (refused).
STOPS = {"txt2cpp": b'"', "txt2pas": b"'", "txt2bas": b'"'}
FRAME = {"txt2cpp": (9, 5), "txt2pas": (9, 3), "txt2bas": (7, 1)}


def refused(folder, program, source):
    """Whether the compiler refuses the default file: gcc in C89 (with
    trigraphs) or in its own dialect (with universal character names), Free
    Pascal in Turbo Pascal mode; BASIC by the quote of a line's string."""
    if program == "txt2cpp":
        need("gcc")
        return any(subprocess.run(["gcc", *mode, "-w", "-c", "-o", "prog.o", source], cwd=folder,
                                  capture_output=True).returncode != 0
                   for mode in (["-std=c89"], []))
    if program == "txt2pas":
        need("fpc")
        return subprocess.run(["fpc", "-Mtp", source], cwd=folder,
                              capture_output=True).returncode != 0
    return None


def basic_stop(lines):
    return next((n + 1 for n, line in enumerate(lines) if b'"' in line[:248]), None)


def cut_count(program, lines):
    """The lines whose default line is cut to 255 characters."""
    prefix, suffix = FRAME[program]
    return sum(prefix + len(line) + suffix > 255 for line in lines)


def cut_warning(program, count):
    return ("Uwaga: liczba linii, ktorych plik %s nie pomiesci w calosci (255 znakow): %d "
            "(opcja --exact)\r\n" % (LABELS[program], count)).encode()


def default_warning_count(warning, program, lines, stop):
    """The count of the warning; after it the count of the lines cut, and
    the line that names the first line that may stop the program."""
    if stop is not None:
        assert warning.endswith(stop_warning(program, stop)), warning
        warning = warning[:-len(stop_warning(program, stop))]
    cut = cut_count(program, lines)
    if cut:
        assert warning.endswith(cut_warning(program, cut)), warning
        warning = warning[:-len(cut_warning(program, cut))]
    if not warning:
        return 0
    head = warning_without_exact(program, 0)[:-len(b"0 (opcja --exact)\r\n")]
    assert warning.startswith(head) and warning.endswith(b" (opcja --exact)\r\n"), warning
    return int(warning[len(head):-len(b" (opcja --exact)\r\n")])


@pytest.mark.parametrize("program", SOURCES)
@pytest.mark.parametrize("kind", ["short", "long"])
def test_the_warning_counts_the_lines_the_default_file_does_not_show(tmp_path, program, kind):
    """Each line alone through the default file where it runs: the warning
    counts it exactly when what the file prints is not the line."""
    lines = short_lines(program) if kind == "short" else long_lines()
    source = {"txt2cpp": "prog.c", "txt2pas": "prog.pas", "txt2bas": "prog.bas"}[program]
    not_shown = []
    stops = []
    wrong = []
    for n, line in enumerate(lines):
        folder = tmp_path / str(n)
        folder.mkdir()
        warning = convert(folder, program, line + b"\r\n", source)
        # The compiler itself tells whether the line stops it.
        stop = refused(folder, program, source) if program != "txt2bas" else \
            basic_stop([line]) is not None
        counted = default_warning_count(warning, program, [line], 1 if stop else None)
        printed_text = run_default(folder, program, source)
        shown = printed_text == expected_print(program, [line]) and not unshowable(program, line)
        if counted != (0 if shown else 1):
            wrong.append((line, counted, printed_text))
        not_shown.append(not shown)
        stops.append(stop)
    assert wrong == []
    assert any(not_shown)
    # Together, the warning counts them all, and names the first that stops.
    warning = convert(tmp_path, program, b"\r\n".join(lines), "out")
    stop = next((n + 1 for n, s in enumerate(stops) if s), None)
    cut = cut_count(program, lines)
    assert warning == warning_without_exact(program, sum(not_shown)) + \
        (cut_warning(program, cut) if cut else b"") + \
        (stop_warning(program, stop) if stop else b"")
    # The default file is what it always was: one line per text line, cut.
    assert len((tmp_path / "out").read_bytes().split(b"\r\n")) - 1 == len(lines) + \
        {"txt2cpp": 8, "txt2pas": 5, "txt2bas": 0}[program]


@pytest.mark.parametrize("program", SOURCES)
def test_exact_files_print_every_special_character_as_it_is(tmp_path, program):
    check_exact_run(tmp_path, program, short_lines(program))


# Tabs as the real texts hold them: at every column, several in a row, at
# the end, alone, after letters of two bytes, and where Crt wraps at 80.
TAB_LINES = [b"x" * n + b"\t|" for n in range(17)] + [
    b"Files:\t\t*", b"\t", b"\t\t\t", b"a\tb\tc\td", b"end\t", b"end\t\t", b"\tlead",
    b"int\tmain(void)\t/* x */", b"\t\t\t\t\t\t\t\t\t|", b"a \t b\t \tc",
    "zażółć\tgęślą\tjaźń".encode(), "ł\tx".encode(),
    b"x" * 72 + b"\ty", b"x" * 75 + b"\tyz", b"x" * 79 + b"\ty", b"x" * 80 + b"\ty",
    b"\t" * 10 + b"y" * 5, b"x" * 70 + b"\t" * 3 + b"y", b"'\t\"\t%\t\\",
]


@pytest.mark.parametrize("program", SOURCES)
def test_exact_files_print_tabs_as_a_terminal_shows_them(tmp_path, program):
    # Not counted: each prints the text with its tabs expanded to stops of 8.
    check_exact_run(tmp_path, program, TAB_LINES)


@pytest.mark.parametrize("program", SOURCES)
def test_exact_files_print_tabs_beside_letters_of_a_code_page(tmp_path, program):
    # In 852 a letter is one byte, and one column.
    text = "zażółć\tgęślą\tjaźń\r\nł\tx\r\n\tŻ\t\r\n".encode()
    lines = text_lines(text.decode().encode("cp852"))
    check_exact_run(tmp_path, program, lines, "--codepage=852", text=text)


@pytest.mark.parametrize("program", SOURCES)
def test_exact_files_print_long_lines_whole(tmp_path, program):
    check_exact_run(tmp_path, program, long_lines())


def test_exact_c_program_exits_with_0_and_the_default_one_does_not_compile_cleanly(tmp_path):
    need("gcc")
    (tmp_path / "in.txt").write_bytes(b"hello\r\n")
    assert run("txt2cpp", "in.txt", "plain.c", cwd=tmp_path).returncode == 0
    r = subprocess.run(["gcc", "-std=c89", "-Wall", "-Werror", "plain.c"], cwd=tmp_path,
                       capture_output=True)
    assert r.returncode != 0
    assert run("txt2cpp", "in.txt", "exact.c", "--exact", cwd=tmp_path).returncode == 0
    subprocess.run(["gcc", "-std=c89", "-Wall", "-Werror", "-o", "exact", "exact.c"],
                   cwd=tmp_path, check=True)
    assert subprocess.run(["./exact"], cwd=tmp_path, capture_output=True).returncode == 0


# Real texts: a licence, a shell script, a C header, and a Polish letter
# written in UTF-8 and converted to code page 852.
LETTER = ("Szanowna Pani,\n\n"
          "„Zażółć gęślą jaźń” – pisała Pani w liście z 5 maja.\n"
          "Rabat wynosi 15% (‘do końca miesiąca’), a cena to 100 zł\\szt.\n"
          "Czy to prawda?? Proszę o odpowiedź: \"tak\" albo 'nie'…\n\n"
          "Z poważaniem\n\tJan Kowalski\n").encode()
TEXTS = os.path.join(os.path.dirname(__file__), "texts")
REAL = {
    "licence": os.path.join(TEXTS, "GPL-3"),
    "shell script": os.path.join(TEXTS, "test-script"),
    "C header": os.path.join(TEXTS, "stdio.h"),
}


@pytest.mark.parametrize("program", SOURCES)
@pytest.mark.parametrize("name", list(REAL) + ["Polish letter"])
def test_exact_files_print_real_texts(tmp_path, program, name):
    if name == "Polish letter":
        lines = text_lines(LETTER.decode().replace("„", '"').replace("”", '"')
                           .replace("‘", "'").replace("’", "'").replace("–", "-")
                           .replace("…", "...").encode("cp852"))
        check_exact_run(tmp_path, program, lines, "--codepage=852", text=LETTER)
        return
    with open(REAL[name], "rb") as f:
        check_exact_run(tmp_path, program, None, text=f.read())


@pytest.mark.parametrize("program", ["txt2kvt", "txt2log", "txt2com"])
def test_the_scripts_without_an_exact_form_and_the_com_program_write_the_same(tmp_path,
                                                                               program):
    text = b'echo "100%" > x & del *.*\r\nkoniec\r\n' + b"z" * 300 + b"\r\n"
    extra = ["0"] if program == "txt2com" else []
    (tmp_path / "in.txt").write_bytes(text)
    plain = run(program, "in.txt", "plain", *extra, cwd=tmp_path)
    exact = run(program, "--exact", "in.txt", "exact", *extra, cwd=tmp_path)
    assert (plain.returncode, exact.returncode) == (0, 0)
    assert (tmp_path / "plain").read_bytes() == (tmp_path / "exact").read_bytes()
    assert plain.stderr.replace(b"plain", b"exact") == exact.stderr
    # The one warning: the long line cut, without an option that would keep it.
    cut = ("Uwaga: liczba linii, ktorych plik %s nie pomiesci w calosci (255 znakow): 1\r\n"
           % program[-3:].upper()).encode()
    warnings = plain.stderr[plain.stderr.find(b"Uwaga"):] if b"Uwaga" in plain.stderr else b""
    assert warnings == (b"" if program == "txt2com" else cut)


@pytest.mark.parametrize("program", SOURCES)
def test_the_second_warning_line_names_the_first_line_that_may_stop_the_program(tmp_path,
                                                                                program):
    """Without --exact, the first text line that stops the program is named
    below the counts: in C and Pascal one whose cut drops the string's end
    (BASIC prints it), or that holds the quote of the program's strings
    where the compiler does not take it; the file does not build, or stops,
    at it. A doubled quote is two strings side by side, which build. A plain
    text gets neither line."""
    source = {"txt2cpp": "prog.c", "txt2pas": "prog.pas", "txt2bas": "prog.bas"}[program]
    quote = STOPS[program]
    other = b"'" if quote == b'"' else b'"'
    lines = [b"Ala ma kota", b"100% taniej " + other + b"x" + other, b"", b"x" * 300 + quote,
             b"Cena " + quote + b"Lato 26", b"Ola " + quote + b" psa"]
    stop = 5 if program == "txt2bas" else 4
    warning = convert(tmp_path, program, b"\r\n".join(lines) + b"\r\n", source)
    assert warning.split(b"\r\n")[1:] == [cut_warning(program, 1)[:-2],
                                          stop_warning(program, stop)[:-2], b""]
    assert run_default(tmp_path, program, source) != expected_print(program, lines[:stop])
    for n in range(stop):
        (tmp_path / "one.txt").write_bytes(lines[n] + b"\r\n")
        assert run(program, "one.txt", source, cwd=tmp_path).returncode == 0
        if program != "txt2bas":
            assert refused(tmp_path, program, source) == (n + 1 == stop), lines[n]

    if program != "txt2bas":
        doubled = [b"Ala " + quote * 2 + b" kota", quote * 4, b"a" + quote * 2 + b"b"]
        assert b"zatrzymac" not in convert(tmp_path, program, b"\r\n".join(doubled), source)
        assert not refused(tmp_path, program, source)

    plain = [b"Ala ma kota", b"", b"Ola ma psa"]
    assert convert(tmp_path, program, b"\r\n".join(plain) + b"\r\n", source) == b""
    assert run_default(tmp_path, program, source) == expected_print(program, plain)


def test_the_second_warning_line_shows_at_a_terminal_as_the_first(tmp_path):
    pexpect = pytest.importorskip("pexpect")
    pyte = pytest.importorskip("pyte")
    from conftest import programs_on_path
    (tmp_path / "in.txt").write_bytes(b"Ala ma kota\r\nCena \"Lato'26\": 15% taniej\r\n")
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    child = pexpect.spawn("txt2cpp", ["in.txt", "out.c"], cwd=str(tmp_path),
                          env=programs_on_path(TERM="xterm"), dimensions=(25, 80))
    child.expect(pexpect.EOF, timeout=20)
    stream.feed(child.before)
    child.close()
    assert child.exitstatus == 0
    lines = [line.rstrip() for line in screen.display]
    at = lines.index("Konwersja zostala zakonczona pomyslnie.")
    assert lines[at + 1:at + 4] == [
        "Uwaga: liczba linii, ktorych plik CPP nie wyswietli dokladnie: 1 (opcja --exact)",
        "Uwaga: pierwsza linia, ktora moze zatrzymac plik CPP: 2 (opcja --exact)", ""]
    # In the colours of the first: the terminal's own.
    for row in (at + 1, at + 2):
        assert {(c.fg, c.bg) for c in screen.buffer[row].values()} == {("default", "default")}


def pascal_lines(n):
    """Lines of a text under 80 bytes (Crt wraps at 80 columns), with what
    Pascal reads as its own."""
    return [b"Linia %d: it's {not} (*a*) comment'); 100%%" % i for i in range(n)]


def test_exact_pascal_program_of_10000_lines_compiles_and_prints_the_text(tmp_path):
    lines = pascal_lines(10000)
    check_exact_run(tmp_path, "txt2pas", lines)
    # Procedures of 4000 statements, 3 lines each besides them, called from
    # the main block; every line counts in the report.
    source = (tmp_path / "prog.pas").read_bytes().split(b"\r\n")[:-1]
    assert source.count(b"BEGIN") == 4 and source[-5:] == [b"BEGIN", b"Czesc1;", b"Czesc2;",
                                                            b"Czesc3;", b"END."]
    r = run("txt2pas", "--exact", "in.txt", "prog.pas", cwd=tmp_path)
    assert b" : %d\r\n" % len(source) in r.stderr
    assert len(source) == 10000 + 2 + 3 * 3 + 3 + 3


def test_exact_pascal_program_at_the_line_limit_compiles(tmp_path):
    # 32,726 text lines make 32,767 lines with 9 procedures: the most there
    # may be. One more ends with 215.
    need("fpc")
    lines = pascal_lines(32726)
    (tmp_path / "in.txt").write_bytes(b"\r\n".join(lines) + b"\r\n")
    r = run("txt2pas", "--exact", "in.txt", "prog.pas", cwd=tmp_path)
    assert r.returncode == 0 and b" : 32767\r\n" in r.stderr
    r = subprocess.run(["fpc", "-Mtp", "prog.pas"], cwd=tmp_path, capture_output=True)
    assert r.returncode == 0, r.stdout[-2000:]
    out = subprocess.run(["./prog"], cwd=tmp_path, capture_output=True, timeout=60,
                         stdin=subprocess.DEVNULL, start_new_session=True).stdout
    assert out.replace(b"\r", b"") == b"".join(line + b"\n" for line in lines)
    (tmp_path / "in.txt").write_bytes(b"\r\n".join(pascal_lines(32727)) + b"\r\n")
    r = run("txt2pas", "--exact", "in.txt", "more.pas", cwd=tmp_path)
    assert r.returncode == 215 and b"Ilosc" not in r.stderr


def endless_line(command, cwd, byte):
    """Runs a converter on a text line that never ends, fed through a pipe;
    gives its exit code and the seconds it took."""
    import threading
    import time
    start = time.time()
    with open(cwd / "screen", "wb") as screen:
        p = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=screen,
                             stderr=screen, start_new_session=True)

        def feed():
            block = byte * 65536
            try:
                while True:
                    p.stdin.write(block)
            except (BrokenPipeError, ValueError, OSError):
                pass
        feeder = threading.Thread(target=feed, daemon=True)
        feeder.start()
        # The pipe stays open until the program ends: it never sees the
        # line's end.
        code = p.wait(timeout=60)
        feeder.join(timeout=10)
        try:
            p.stdin.close()
        except BrokenPipeError:
            pass
    return code, time.time() - start, (cwd / "screen").read_bytes()


@pytest.mark.parametrize("program", ["txt2cpp", "txt2pas", "txt2bas", "txt2bat"])
def test_exact_ends_with_215_at_the_32768th_line(tmp_path, program):
    """A text line of any length (/dev/zero, a line that never ends, a line
    of 10,000,000 characters) ends with 215 and a file of at most 32,767
    lines, never a count that wraps."""
    def lines_of(name):
        path = tmp_path / name
        return path.read_bytes().count(b"\n") if path.exists() else 0
    r = run(program, "--exact", "/dev/zero", "zero.out", cwd=tmp_path, timeout=20)
    assert r.returncode == 215 and b"Ilosc" not in r.stderr
    assert lines_of("zero.out") <= 32767
    for byte in (b"a", b'"', b"<"):
        code, seconds, err = endless_line([program_path(program), "--exact", "-", "pipe.out"],
                                          tmp_path, byte)
        assert code == 215 and b"Ilosc" not in err and seconds < 20
        assert lines_of("pipe.out") <= 32767
    (tmp_path / "long.txt").write_bytes(b"x<y" * 3333334)
    r = run(program, "--exact", "long.txt", "long.out", cwd=tmp_path)
    assert r.returncode == 215
    assert lines_of("long.out") <= 32767
