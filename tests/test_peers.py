"""What the programs write, run by the real thing: COM programs and batch
files in DOSBox, C through gcc, Pascal through Free Pascal, BASIC through
bwBASIC. The texts hold no character that a target gives a meaning to."""
import subprocess

import pytest

pexpect = pytest.importorskip("pexpect")
pyte = pytest.importorskip("pyte")

from conftest import dosbox, need, run
from formats import dos_text, text_lines

TEXTS = {
    "example": b"Ala ma kota\r\n\r\nOla ma psa\r\n",
    "empty": b"",
    "one line, no line end": b"Hello, world",
    "punctuation": b"Zdanie: raz, dwa; trzy! (cztery) [piec] 6+7-8*9/10=?\r\n",
    "long lines": b"a" * 200 + b"\r\n" + b"b c " * 50 + b"d\r\n" + b"e" * 240,
    "CR only": b"first\rsecond\rthird",
    "LF only": b"Ala ma kota\n\nOla ma psa\nkoniec",
    "mixed line ends": b"one\r\ntwo\nthree\rfour\n\nfive\n",
    "many lines": b"".join(b"line %d\r\n" % i for i in range(300)),
}
IDS = list(TEXTS)


def convert(tmp_path, program, text, output, *extra):
    (tmp_path / "in.txt").write_bytes(text)
    r = run(program, "in.txt", output, *extra, cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    return tmp_path / output


def test_com_programs_type_the_text_in_dos(tmp_path):
    cases = []
    for i, (name, text) in enumerate(TEXTS.items()):
        for pause in ("0", "1") if len(text) < 40 else ("0",):
            (tmp_path / "in.txt").write_bytes(text)
            com = f"T{i}P{pause}.COM"
            assert run("txt2com", "in.txt", com, pause, cwd=tmp_path).returncode == 0
            cases.append((name, text, com, f"T{i}P{pause}.OUT"))
    dosbox(tmp_path, [f"{com} > {out}" for _, _, com, out in cases])
    for name, text, _, out in cases:
        typed = (tmp_path / out).read_bytes()
        # An empty text is typed as its SUB; a lone LF as CR LF.
        expected = dos_text(text) if text else b"\x1a"
        assert typed == expected, name


def test_a_com_program_of_the_largest_size_types_the_whole_text_in_dos(tmp_path):
    # 10,836 records, the lone LFs' CRs counted: an image of 65,020 bytes.
    text = b"".join(b"Linia %d tekstu, ktory ma LF na koncu.\n" % i for i in range(230))
    text += b"x" * (10836 - len(dos_text(text)))
    (tmp_path / "in.txt").write_bytes(text)
    assert run("txt2com", "in.txt", "BIG.COM", "0", cwd=tmp_path).returncode == 0
    assert (tmp_path / "BIG.COM").stat().st_size == 65020
    dosbox(tmp_path, ["BIG.COM > BIG.OUT"])
    assert (tmp_path / "BIG.OUT").read_bytes() == dos_text(text)


def test_batch_files_echo_the_text_in_dos(tmp_path):
    cases = []
    for i, (name, text) in enumerate(TEXTS.items()):
        bat = f"T{i}.BAT"
        convert(tmp_path, "txt2bat", text, bat)
        cases.append((name, text, bat, f"T{i}.OUT"))
    dosbox(tmp_path, [f"command /c {bat} > {out}" for _, _, bat, out in cases])
    for name, text, _, out in cases:
        echoed = (tmp_path / out).read_bytes()
        assert echoed == b"".join(line + b"\r\n" for line in text_lines(text)), name


def printed(text):
    return b"".join(line + b"\n" for line in text_lines(text))


@pytest.mark.parametrize("name", IDS)
def test_c_source_prints_the_text(tmp_path, name):
    need("gcc")
    source = convert(tmp_path, "txt2cpp", TEXTS[name], "prog.c")
    subprocess.run(["gcc", "-std=c89", "-w", "-o", "prog", str(source)], cwd=tmp_path,
                   check=True, capture_output=True)
    out = subprocess.run(["./prog"], cwd=tmp_path, capture_output=True, timeout=30)
    assert out.stdout == printed(TEXTS[name])


@pytest.mark.parametrize("name", IDS)
def test_pascal_source_prints_the_text(tmp_path, name):
    need("fpc")
    convert(tmp_path, "txt2pas", TEXTS[name], "prog.pas")
    build = subprocess.run(["fpc", "-Mtp", "prog.pas"], cwd=tmp_path, capture_output=True)
    assert build.returncode == 0, build.stdout
    # The Crt unit draws on a screen of the terminal's size, wrapping and
    # scrolling like one, and asks the terminal where its cursor is: run it
    # on an emulated terminal wide and tall enough, and read that screen.
    # (Crt keeps its coordinates in bytes: at most 255 columns.)
    lines = text_lines(TEXTS[name])
    assert terminal_lines(tmp_path / "prog") == [line.decode().rstrip() for line in lines]


def terminal_lines(command, rows=50, cols=255):
    """Every line a program wrote on an emulated terminal, scrolled off or not."""
    screen = pyte.HistoryScreen(cols, rows, history=100000)
    stream = pyte.ByteStream(screen)
    child = pexpect.spawn(str(command), cwd=str(command.parent), dimensions=(rows, cols))
    screen.write_process_input = lambda answer: child.send(answer.encode())
    while True:
        try:
            stream.feed(child.read_nonblocking(65536, timeout=30))
        except pexpect.EOF:
            break
    child.close()
    scrolled = ["".join(line[x].data for x in range(cols)) for line in screen.history.top]
    return [line.rstrip() for line in scrolled + screen.display[:screen.cursor.y]]


@pytest.mark.parametrize("name", IDS)
def test_basic_source_prints_the_text(tmp_path, name):
    need("bwbasic")
    convert(tmp_path, "txt2bas", TEXTS[name], "prog.bas")
    # The interpreter wraps its output at 80 columns unless told otherwise.
    (tmp_path / "profile.bas").write_text("WIDTH 255\n")
    out = subprocess.run(["bwbasic", "prog.bas"], cwd=tmp_path, capture_output=True, timeout=30,
                         stdin=subprocess.DEVNULL).stdout
    # bwBASIC greets with a banner ending in a line of one blank and says
    # goodbye with its prompt; what stands between is the program's output.
    body = out.split(b"\r \n", 1)[1]
    assert body.endswith(b"bwBASIC: ")
    assert body[:-len(b"bwBASIC: ")] == printed(TEXTS[name])
