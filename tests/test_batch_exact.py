"""The exact batch file run where it runs: DOSBox's command and Wine's cmd.
Each shows every text line as it is, apart from the lines counted as not
exact, and nothing in the text runs, redirects or creates a file."""
import os
import subprocess

import pytest

from conftest import BIN, dosbox, need, run

SPECIAL = [b"%", b"<", b">", b"|", b"&", b"^", b'"', b"(", b")", b"!"]


def special_cases():
    cases = []
    for s in SPECIAL:
        name = s.decode()
        for label, text in [
            ("alone", s),
            ("doubled", s + s),
            ("at the start", s + b"abc"),
            ("at the end", b"abc" + s),
            ("inside", b"a" + s + b"b"),
            ("inside quotes", b'say "a' + s + b'b" now'),
            ("after an unclosed quote", b'say "a' + s),
            ("between quoted words", b'"x" ' + s + b' "y"'),
            ("next to the others", s + b"%<>|&^()!\"" + s),
        ]:
            cases.append((f"{name} {label}", text, True))
    return cases


CASES = special_cases() + [
    ("plain", b"Ala ma kota", True),
    ("empty", b"", True),
    ("blank", b" ", False),
    ("blanks", b"   ", False),
    ("tab", b"\t", False),
    ("blank-led", b"   lead", True),
    ("tab-led", b"\tlead", True),
    ("trailing blanks", b"text  ", False),
    ("trailing tab", b"text\t", False),
    ("on", b"on", True),
    ("off", b"off", True),
    ("ON", b"ON", True),
    ("Off", b"Off", True),
    ("on with blanks", b" on ", False),
    ("off after a blank", b" off", True),
    ("/?", b"/?", True),
    ("/? after a blank", b" /?", True),
    ("/? inside", b"a /? b", True),
    ("/? with a redirection", b"x /? > y /?", True),
    ("/? at the end", b"see /?", True),
    ("/? before a quote", b'/?"a>b"', True),
    ("percent variables", b"%OS% %PATH% %1 %~dp0 %%", True),
    ("exclamation variables", b"!OS! !x", True),
    ("label-like", b":x", True),
    ("goto-like", b"goto x", True),
    ("if-like", b'if "%OS%"=="Windows_NT" echo x', True),
    ("a command", b"del *.*", True),
    ("a command after &", b"x & del *.* & echo y > z", True),
    ("a pipe into a command", b"type x | more", True),
    ("caret at the end", b"x^", True),
    ("caret before a quote", b'a^"b>c"', True),
    ("quote before a caret", b'"^"', True),
    ("control bytes DOS shows", b"a\x08b\x1b[0mc\x7fd", True),
    ("control bytes DOS drops", b"a\x01b\x07c\x0bd\x1fe", False),
    ("NUL", b"a\x00b>c", False),
    ("equals first", b"=x", True),
    ("parentheses", b"(a) b) (c", True),
    ("parentheses with &", b"a)b&(c", True),
    ("control bytes and &", b"a\x01b\x07&\x1b\x0c\x08", False),
    ("tabs around &", b"\t&\t", False),
    ("blanks around >", b"  >  ", False),
    ("== in a piece", b"a==b & c", True),
    ("a label and &", b":x & goto x", True),
    # Wine's cmd takes a word beginning /i on an "if" line for its switch.
    ("/i and <", b"x /i <", True),
    ("/I and >", b"copy /I a > b", True),
    ("/i and |", b"dir /ix | more", True),
    ("/i and &", b"a /i & b", True),
    ("/i first", b"/i <", True),
    ("/i after =", b"x=/i ^ y", True),
    ("/i after a tab", b"x\t/i (a)", True),
    ("/i in quotes", b'x "/i" < "y /i"', True),
    ("/i with everything", b'/i %OS% "a<b" c|d /? e&f ^g (h) !x! /I', True),
    ("/i once NUL is left out", b"a /\x00i & b", False),
]
for length in (241, 250, 251, 255, 256, 300, 511, 1000):
    CASES.append((f"{length} characters", (b"0123456789" * 100)[:length], length <= 250))
CASES += [
    ("220 characters and &", b"&" + b"x" * 219, True),
    ("250 characters and %", b"%" + b"x" * 249, False),
    ("240 > signs", b">" * 240, True),
    ("200 percent signs", b"%" * 200, False),
    ("400 characters of everything", (b'a>b"c|d" e&f^g (h) %i% /? ' * 16)[:400], False),
    ("1000 characters of quoted redirections", (b'"<>|" ' * 200)[:1000], False),
    ("600 characters of /i and redirections", (b"x /i <y> |" * 60)[:600], False),
]
IDS = [name for name, _, _ in CASES]


def exact_batch(folder, text):
    """Writes the text's exact batch file, T.BAT; gives whether the report
    counted lines that cannot be shown exactly."""
    source = folder / "text.txt"
    source.write_bytes(text)
    r = run("txt2bat", "--exact", str(source), str(folder / "T.BAT"))
    source.unlink()
    assert r.returncode == 0, r.stderr
    return b"nie moze wyswietlic dokladnie" in r.stderr


def cmd_shows(text):
    return text.replace(b"\x00", b"")


def dos_drops(byte):
    return byte < 0x20 and byte not in (0x08, 0x09, 0x1B)


def characters(shown):
    """What is left to compare of a line DOS cannot show exactly: the
    characters other than blanks, quotes and line ends."""
    return bytes(b for b in shown if b not in b' \t"\r\n' and not dos_drops(b))


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    """Each case's exact file alone in a folder of its own."""
    root = tmp_path_factory.mktemp("exact")
    made = []
    for i, (name, text, dos) in enumerate(CASES):
        folder = root / f"D{i}"
        folder.mkdir()
        counted = exact_batch(folder, text)
        made.append((folder, counted))
    return root, made


@pytest.mark.parametrize("i", range(len(CASES)), ids=IDS)
def test_the_count_is_what_the_interpreters_cannot_show(files, i):
    name, text, dos = CASES[i]
    exact = dos and cmd_shows(text) == text
    assert files[1][i][1] == (not exact)
    for line in (files[1][i][0] / "T.BAT").read_bytes().split(b"\r\n")[:-1]:
        assert len(line) <= 255


def test_dos_shows_each_line_and_creates_nothing(files):
    need("dosbox")
    root, made = files
    # DOSBox's own start-up file holds too few lines: one batch file runs them.
    (root / "ALL.BAT").write_bytes(b"".join(b"cd \\D%d\r\ncommand /c T.BAT > T.OUT\r\n" % i
                                            for i in range(len(CASES))))
    dosbox(root, ["command /c ALL.BAT"])
    for (name, text, dos), (folder, counted) in zip(CASES, made):
        assert sorted(os.listdir(folder)) == ["T.BAT", "T.OUT"], name
        # A redirected output holds the quote and backspace before a "<", ">"
        # or "|" that the screen shows as the character alone.
        shown = (folder / "T.OUT").read_bytes().replace(b'"\x08', b"")
        if dos:
            assert shown == text + b"\r\n", name
        else:
            assert characters(shown) == characters(text), name


def dump_program():
    """A COM program that copies the text screen, 25 rows of 80 cells (a
    character and its colour each) at B800:0000, to the file S.BIN."""
    code = bytes([0xB4, 0x3C, 0x31, 0xC9, 0xBA, 0, 0, 0xCD, 0x21,  # create S.BIN
                  0x89, 0xC3, 0x1E, 0xB8, 0x00, 0xB8, 0x8E, 0xD8,  # DS = B800
                  0x31, 0xD2, 0xB9, 0xA0, 0x0F, 0xB4, 0x40, 0xCD, 0x21,  # write 4000 bytes
                  0x1F, 0xB4, 0x3E, 0xCD, 0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21])
    name = 0x100 + len(code)
    return code[:5] + bytes([name & 0xFF, name >> 8]) + code[7:] + b"S.BIN\0"


def screens(root, runs):
    """Runs each (folder, command) in DOSBox on a cleared screen, and gives
    the screen it left: 25 rows of characters and colours."""
    (root / "DUMP.COM").write_bytes(dump_program())
    (root / "ALL.BAT").write_bytes(b"@echo off\r\n" + b"".join(
        b"cd \\%s\r\ncls\r\n%s\r\n\\DUMP.COM\r\n" % (folder.name.encode(), command)
        for folder, command in runs))
    dosbox(root, ["@echo off", "command /c ALL.BAT"])
    dumps = []
    for folder, _ in runs:
        dumps.append((folder / "S.BIN").read_bytes())
        (folder / "S.BIN").unlink()
    return dumps


def rows(screen):
    return [bytes(screen[160 * r + 2 * c] for c in range(80)) for r in range(25)]


# Lines full of "<", ">" and "|", with quotes, "%" and blanks among them, and
# at the columns where a character takes DOS's cursor to the next row.
REDIRECTING = [
    b"#include <stdio.h>", b"a<b>c|d", b"<>|", b"|", b"<<<|||>>>", b"a < b > c | d",
    b'"x" <y> "z"', b'say "a>b" and c<d', b'"<"', b'""<""', b'"unclosed <', b'a<"b>"c|',
    b"100% <> | %OS% %%", b"if x==y echo a > b", b"type a.txt | find \"x\" > b.txt",
    b"x" * 78 + b"y<z", b"x" * 79 + b">z", b"x" * 80 + b"<", b"x" * 158 + b"y|" + b"z" * 10,
    b"\t" * 9 + b"1234567|abc", b"\t<\t>\t|", b'"' + b"x" * 77 + b'">', b"x" * 77 + b'"<"',
    b"<" * 150, b"a<" * 60, b" <> " * 20 + b"end", b"(a|b) & c<d ^ e>f",
]


def test_dos_shows_the_lines_on_its_screen_as_the_text_has_them(tmp_path):
    """The screen, copied after each batch file ran, shows what typing the
    text's own bytes shows, the same rows and colours: each line full of
    "<", ">" and "|", and every line of the table counted exact; no file made."""
    need("dosbox")
    lines = REDIRECTING + [text for _, text, dos in CASES if dos and len(text) <= 250]
    runs = []
    for i, text in enumerate(lines):
        batch = tmp_path / f"B{i}"
        batch.mkdir()
        (tmp_path / "text.txt").write_bytes(text + b"\r\n")
        r = run("txt2bat", "--exact", "text.txt", str(batch / "T.BAT"), cwd=tmp_path)
        assert r.returncode == 0 and b"nie moze wyswietlic" not in r.stderr, text
        typed = tmp_path / f"E{i}"
        typed.mkdir()
        (typed / "TEXT.TXT").write_bytes(text + b"\r\n")
        runs += [(batch, b"command /c T.BAT"), (typed, b"type TEXT.TXT")]
    (tmp_path / "text.txt").unlink()
    dumps = screens(tmp_path, runs)
    for i, text in enumerate(lines):
        shown, typed = dumps[2 * i], dumps[2 * i + 1]
        assert rows(shown) == rows(typed), text
        assert shown == typed, text
        assert sorted(os.listdir(tmp_path / f"B{i}")) == ["T.BAT"], text
    # Printable lines, read off the screen: the line in rows of 80.
    for i, text in enumerate(REDIRECTING):
        if b"\t" not in text:
            expected = [text[j:j + 80] for j in range(0, len(text), 80)] + \
                [b""] * (len(text) % 80 == 0)
            got = [row.rstrip(b" ") for row in rows(dumps[2 * i])]
            assert got[:len(expected)] == [row.rstrip(b" ") for row in expected], text
            assert not any(got[len(expected):]), text


@pytest.fixture(scope="module")
def wine_prefix(tmp_path_factory):
    """A Wine prefix of the tests' own, without the drive Z: (the whole file
    system), so that no redirection could reach files outside the test."""
    need("wine")
    prefix = tmp_path_factory.mktemp("wine") / "prefix"
    env = wine_environment(prefix)
    subprocess.run(["wine", "cmd", "/c", "exit"], env=env, capture_output=True,
                   stdin=subprocess.DEVNULL, timeout=300, start_new_session=True)
    os.unlink(prefix / "dosdevices" / "z:")
    yield prefix
    subprocess.run(["wineserver", "-k"], env=env, capture_output=True)


def wine_environment(prefix):
    return dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all", LC_ALL="C.UTF-8",
                DISPLAY="", WAYLAND_DISPLAY="")


def wine_cmd(prefix, folder, batch, options=()):
    """Runs a batch file by Wine's cmd with `folder` as its only drive D:."""
    drive = prefix / "dosdevices" / "d:"
    if os.path.lexists(drive):
        os.unlink(drive)
    os.symlink(folder, drive)
    r = subprocess.run(["wine", "cmd", *options, "/c", "d:\\" + batch], cwd=folder,
                       env=wine_environment(prefix), capture_output=True,
                       stdin=subprocess.DEVNULL, timeout=120, start_new_session=True)
    return r.stdout


@pytest.mark.parametrize("options", [(), ("/v:on",)], ids=["", "delayed expansion"])
def test_cmd_shows_each_line_and_creates_nothing(wine_prefix, tmp_path, options):
    # All lines in one file: a line that switched the echo or swallowed the
    # next one would show in the lines after it. A cmd started with delayed
    # expansion shows them too.
    folder = tmp_path / "run"
    folder.mkdir()
    text = b"\r\n".join(text for _, text, _ in CASES)
    exact_batch(folder, text)
    shown = wine_cmd(wine_prefix, folder, "T.BAT", options)
    assert sorted(os.listdir(folder)) == ["T.BAT"]
    assert shown.split(b"\r\n") == [cmd_shows(text) for _, text, _ in CASES] + [b""]


def shows_tool():
    path = os.path.join(BIN, "..", "lineconv", "testing", "txt2_batch_shows")
    if not os.path.exists(path):
        pytest.fail(f"{path} is not built")
    return path


@pytest.fixture(scope="module")
def default_shown(tmp_path_factory):
    """The lines of the table that the default form's "echo TEXT" is said to
    show as they are, and their default batch file in a folder of its own."""
    verdicts = subprocess.run([shows_tool()], capture_output=True, check=True,
                              input=b"\r\n".join(text for _, text, _ in CASES)).stdout
    lines = [text for (_, text, _), v in zip(CASES, verdicts) if v == ord("1") and
             len(text) <= 250]
    folder = tmp_path_factory.mktemp("default") / "run"
    folder.mkdir()
    (folder / "text.txt").write_bytes(b"\r\n".join(lines))
    assert run("txt2bat", str(folder / "text.txt"), str(folder / "T.BAT")).returncode == 0
    (folder / "text.txt").unlink()
    return folder, lines


def test_what_the_default_form_is_said_to_show_dos_shows(default_shown):
    need("dosbox")
    folder, lines = default_shown
    dosbox(folder, ["command /c T.BAT > T.OUT"])
    assert (folder / "T.OUT").read_bytes() == b"".join(line + b"\r\n" for line in lines)


def test_what_the_default_form_is_said_to_show_cmd_shows(default_shown, wine_prefix):
    folder, lines = default_shown
    shown = wine_cmd(wine_prefix, folder, "T.BAT")
    assert shown == b"".join(line + b"\r\n" for line in lines)


TEXTS = os.path.join(os.path.dirname(__file__), "texts")
REAL_TEXTS = ["readme.txt", "test-script", "batch_exact.cpp.txt", "conftest.py.txt"]


def real_text(name):
    with open(os.path.join(TEXTS, name), "rb") as f:
        return f.read()


def shown_lines(text):
    return [line for line in text.replace(b"\r\n", b"\n").split(b"\n")]


@pytest.mark.parametrize("name", REAL_TEXTS)
def test_a_real_text_in_dos(tmp_path, name):
    # A README, a shell script and C++ sources: every kind of character.
    need("dosbox")
    text = real_text(name)
    counted = exact_batch(tmp_path, text)
    dosbox(tmp_path, ["command /c T.BAT > T.OUT"])
    # Without the quote and backspace before a "<", ">" or "|": what the
    # screen shows.
    shown = (tmp_path / "T.OUT").read_bytes().replace(b'"\x08', b"")
    assert sorted(os.listdir(tmp_path)) == ["T.BAT", "T.OUT", "dosbox.conf"]
    assert characters(shown) == characters(text)
    assert counted == (shown != text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
                       .removesuffix(b"\r\n") + b"\r\n")


@pytest.mark.parametrize("name", REAL_TEXTS)
def test_a_real_text_in_cmd(wine_prefix, tmp_path, name):
    folder = tmp_path / "run"
    folder.mkdir()
    text = real_text(name)
    exact_batch(folder, text)
    shown = wine_cmd(wine_prefix, folder, "T.BAT")
    assert sorted(os.listdir(folder)) == ["T.BAT"]
    expected = shown_lines(text.removesuffix(b"\n"))
    lines = shown.split(b"\r\n")[:-1]
    assert len(lines) == len(expected)
    for got, line in zip(lines, expected):
        if max(line, default=0) < 0x80:  # Wine writes other bytes in another code page
            assert got == line


# Default lines, and whether "echo TEXT" runs a command or writes a file in
# DOS or cmd: what either does shows as a file made or a line MARK of its own.
COMMAND_LINES = [
    (b"Tom & echo MARK", True),  # cmd runs what follows "&"
    (b"a > made", True),
    (b"a | echo MARK", True),
    (b"a ^> made", True),  # "^" is an ordinary character to DOS
    (b"Tom ^& echo MARK", False),
    (b'say "a & echo MARK > made"', False),
    (b"100% taniej, a < b", False),
    (b"Ala ma kota", False),
]
COMMAND_WARNING = b"Uwaga: pierwsza linia, ktora moze wykonac polecenie w pliku BAT: %d (opcja --exact)"


def test_the_first_line_that_runs_a_command_is_named(tmp_path, wine_prefix):
    need("dosbox")
    r = run("txt2bat", "-", "-", input=b"first\r\nTom & Jerry\r\nlast\r\n")
    assert r.stderr.endswith(COMMAND_WARNING % 2 + b"\r\n")
    root = tmp_path / "dos"
    root.mkdir()
    for i, (text, _) in enumerate(COMMAND_LINES):
        for side in (root / ("D%d" % i), tmp_path / "cmd" / str(i)):
            side.mkdir(parents=True)
            r = run("txt2bat", "-", str(side / "T.BAT"), input=text + b"\r\n")
            assert r.returncode == 0
            assert (COMMAND_WARNING % 1 in r.stderr) == COMMAND_LINES[i][1], text
    (root / "ALL.BAT").write_bytes(b"".join(b"cd \\D%d\r\ncommand /c T.BAT > T.OUT\r\n" % i
                                            for i in range(len(COMMAND_LINES))))
    dosbox(root, ["command /c ALL.BAT"])
    for i, (text, runs) in enumerate(COMMAND_LINES):
        dos = root / ("D%d" % i)
        dos_ran = sorted(os.listdir(dos)) != ["T.BAT", "T.OUT"] or \
            b"MARK" in (dos / "T.OUT").read_bytes().split(b"\r\n")
        cmd = tmp_path / "cmd" / str(i)
        shown = wine_cmd(wine_prefix, cmd, "T.BAT")
        cmd_ran = sorted(os.listdir(cmd)) != ["T.BAT"] or b"MARK" in shown.split(b"\r\n")
        assert (dos_ran or cmd_ran) == runs, (text, dos_ran, cmd_ran)
