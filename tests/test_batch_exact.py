"""The exact batch file run where it runs: DOSBox's command and Wine's cmd.
Each shows every text line as it is, apart from the lines counted as not
exact, and nothing in the text runs, redirects or creates a file."""
import os
import subprocess

import pytest

from conftest import BIN, need, run
from test_peers import dosbox

SPECIAL = [b"%", b"<", b">", b"|", b"&", b"^", b'"', b"(", b")", b"!"]
# What DOS cannot show: "<", ">" or "|" outside the text's quotes.
REDIRECTS = {b"<", b">", b"|"}


def special_cases():
    cases = []
    for s in SPECIAL:
        name = s.decode()
        outside = s in REDIRECTS
        for label, text, dos in [
            ("alone", s, not outside),
            ("doubled", s + s, not outside),
            ("at the start", s + b"abc", not outside),
            ("at the end", b"abc" + s, not outside),
            ("inside", b"a" + s + b"b", not outside),
            ("inside quotes", b'say "a' + s + b'b" now', True),
            ("after an unclosed quote", b'say "a' + s, True),
            ("between quoted words", b'"x" ' + s + b' "y"', not outside),
            # (after a quote of the text, "<", ">" and "|" are inside quotes)
            ("next to the others", s + b"%<>|&^()!\"" + s, s == b'"'),
        ]:
            cases.append((f"{name} {label}", text, dos))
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
    ("/? with a redirection", b"x /? > y /?", False),
    ("/? at the end", b"see /?", True),
    ("/? before a quote", b'/?"a>b"', True),
    ("percent variables", b"%OS% %PATH% %1 %~dp0 %%", True),
    ("exclamation variables", b"!OS! !x", True),
    ("label-like", b":x", True),
    ("goto-like", b"goto x", True),
    ("if-like", b'if "%OS%"=="Windows_NT" echo x', True),
    ("a command", b"del *.*", True),
    ("a command after &", b"x & del *.* & echo y > z", False),
    ("a pipe into a command", b"type x | more", False),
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
]
for length in (241, 250, 251, 255, 256, 300, 511, 1000):
    CASES.append((f"{length} characters", (b"0123456789" * 100)[:length], length <= 250))
CASES += [
    ("220 characters and &", b"&" + b"x" * 219, True),
    ("250 characters and %", b"%" + b"x" * 249, False),
    ("240 > signs", b">" * 240, False),
    ("200 percent signs", b"%" * 200, False),
    ("400 characters of everything", (b'a>b"c|d" e&f^g (h) %i% /? ' * 16)[:400], False),
    ("1000 characters of quoted redirections", (b'"<>|" ' * 200)[:1000], False),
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
        shown = (folder / "T.OUT").read_bytes()
        if dos:
            assert shown == text + b"\r\n", name
        else:
            assert characters(shown) == characters(text), name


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
    shown = (tmp_path / "T.OUT").read_bytes()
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
