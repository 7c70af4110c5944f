"""The command line: options before the names, empty names and "-" as the
standard input and output."""
import os
import signal

import pytest

from conftest import EXAMPLE, LINE_CONVERTERS, PROGRAMS, run, shell
from messages import not_utf8, runtime_error

KVT = b"PiszL Ala ma kota\r\nPisz\r\nPiszL Ola ma psa\r\nkoniec\r\n"


@pytest.fixture
def work(tmp_path):
    (tmp_path / "notes.txt").write_bytes(EXAMPLE)
    return tmp_path


def test_the_readme_pipe_example_as_written(work):
    r = shell('cat notes.txt | txt2kvt "" notes.kvt', work)
    assert r.returncode == 0, r.stderr
    assert (work / "notes.kvt").read_bytes() == KVT
    assert b"Podaj" not in r.stderr


@pytest.mark.parametrize("names", [["", ""], ["-", "-"], ["", "-"], ["-", ""]])
def test_empty_and_dash_arguments_are_standard_input_and_output(work, names):
    r = run("txt2kvt", *names, cwd=work, input=EXAMPLE)
    assert r.returncode == 0
    assert r.stdout == KVT
    assert b"Podaj" not in r.stderr


def test_dash_answers_are_standard_input_and_output(work):
    r = run("txt2kvt", cwd=work, input=b"-\n-\n" + EXAMPLE)
    assert r.returncode == 0
    assert r.stdout == KVT
    assert r.stderr.count(b"Podaj nazwe pliku") == 2


def test_a_file_called_dash_is_named_by_its_path(work):
    (work / "-").write_bytes(b"kreska\r\n")
    r = run("txt2kvt", "./-", "./-.kvt", cwd=work, input=EXAMPLE)
    assert r.returncode == 0
    assert (work / "-.kvt").read_bytes() == b"PiszL kreska\r\nkoniec\r\n"
    assert r.stdout == b""


def test_txt2com_empty_third_argument_is_pause_0_without_a_prompt(work):
    r = run("txt2com", "notes.txt", "A.COM", "", cwd=work)
    assert r.returncode == 0
    assert b"Podaj opoznienie" not in r.stderr
    assert (work / "A.COM").read_bytes()[:7] == b"\xb4\x02\xb2A\xcd\x21\xb4"
    assert len((work / "A.COM").read_bytes()) == 6 * len(EXAMPLE) + 4


def test_txt2com_from_standard_input_to_standard_output(work):
    for names in (["-", "-", "0"], ["", "", "0"]):
        r = run("txt2com", *names, cwd=work, input=b"ab")
        assert r.returncode == 0
        assert r.stdout == b"\xb4\x02\xb2a\xcd\x21\xb4\x02\xb2b\xcd\x21\xb4\x4c\xcd\x21"


def test_dash_output_beside_a_file_input_is_not_the_input(work):
    r = run("txt2kvt", "notes.txt", "-", cwd=work)
    assert (r.returncode, r.stdout) == (0, KVT)
    assert (work / "notes.txt").read_bytes() == EXAMPLE


REFUSED = [
    # (arguments, start of the message on standard error)
    (["-x", "notes.txt", "out"], b": nieznana opcja -x\n"),
    (["--bogus"], b": nieznana opcja --bogus\n"),
    (["--codepage=999", "notes.txt", "out"], b": nieznana strona kodowa 999 "),
    (["--codepage=abc", "notes.txt", "out"], b": nieznana strona kodowa abc "),
    (["--codepage"], b": opcja --codepage wymaga wartosci\n"),
    (["--codepage=852", "-q", "notes.txt", "out"], b": nieznana opcja -q\n"),
]


@pytest.mark.parametrize("prog", PROGRAMS)
@pytest.mark.parametrize("arguments,message", REFUSED, ids=[" ".join(a) for a, _ in REFUSED])
def test_a_refused_command_line_exits_1_and_touches_nothing(work, prog, arguments, message):
    before = sorted(os.listdir(work))
    r = run(prog, *arguments, cwd=work, input=b"notes.txt\nout\n")
    assert r.returncode == 1
    assert r.stdout == b""
    assert r.stderr.startswith(prog.encode() + message)
    assert b"\nUzycie: " + prog.encode() + b" [opcje] [plik_tekstowy" in r.stderr
    assert b"Konwerter" not in r.stderr  # no heading: the screen was not touched
    assert sorted(os.listdir(work)) == before


def test_help_and_version_beside_other_options(work):
    for arguments, start in ((["--codepage=852", "--help"], b"Uzycie: txt2bat [opcje]"),
                             (["--codepage=852", "--version", "notes.txt", "out"],
                              b"txt2bat (txt2) "),
                             (["--help", "notes.txt", "out"], b"Uzycie: txt2bat [opcje]")):
        r = run("txt2bat", *arguments, cwd=work)
        assert (r.returncode, r.stderr) == (0, b"")
        assert r.stdout.startswith(start)
        assert not (work / "out").exists()


def test_double_dash_ends_the_options(work):
    (work / "-n.txt").write_bytes(b"minus\r\n")
    r = run("txt2kvt", "--", "-n.txt", "--help", cwd=work)
    assert r.returncode == 0, r.stderr
    assert (work / "--help").read_bytes() == b"PiszL minus\r\nkoniec\r\n"


ZAZOLC = "Zażółć\r\n".encode()
ZAZOLC_852 = b"Za\xbe\xa2\x88\x86"


@pytest.mark.parametrize("prog,words,output,expected", [
    ("txt2bat", ["in.txt", "out.bat", "--codepage=852"], "out.bat",
     b"@echo off\r\necho " + ZAZOLC_852 + b"\r\n"),
    ("txt2bat", ["in.txt", "--codepage", "852", "out.bat"], "out.bat",
     b"@echo off\r\necho " + ZAZOLC_852 + b"\r\n"),
    ("txt2com", ["in.txt", "IN.COM", "2", "--codepage=852"], "IN.COM", None),
], ids=["after both names", "between the names", "after the pause"])
def test_known_options_after_the_names_are_options(work, prog, words, output, expected):
    (work / "in.txt").write_bytes(ZAZOLC)
    r = run(prog, *words, cwd=work)
    assert r.returncode == 0, r.stderr
    image = (work / output).read_bytes()
    if expected is not None:
        assert image == expected
    else:
        assert image[:13] == bytes([0xB4, 0x02, 0xB2, ord("Z"), 0xCD, 0x21, 0xB4, 0x86, 0xB9, 2,
                                    0x00, 0xCD, 0x15])
        assert image[2 * 13 + 3] == 0xBE  # ż in code page 852


def test_a_word_that_is_no_known_option_stays_an_argument(work):
    r = run("txt2com", "notes.txt", "A.COM", "-1", cwd=work)
    assert r.returncode == 0, r.stderr
    assert len((work / "A.COM").read_bytes()) == 6 * len(EXAMPLE) + 4  # pause 0
    r = run("txt2kvt", "notes.txt", "--", "--help", cwd=work)
    assert r.returncode == 0, r.stderr
    assert (work / "--help").read_bytes() == KVT


@pytest.mark.parametrize("prog,words", [(p, ["a.txt", "b.txt", "c.txt"]) for p in LINE_CONVERTERS]
                         + [("txt2com", ["a.txt", "b.txt", "1", "c.txt"]),
                            ("txt2bat", ["a.txt", "b.txt", ""])])
def test_a_word_past_the_last_one_used_is_refused_before_anything_is_touched(work, prog, words):
    """`txt2bat *.txt` in a folder of a.txt, b.txt and c.txt would write the
    batch version of a.txt over b.txt."""
    for name in ("a.txt", "b.txt", "c.txt"):
        (work / name).write_bytes(name.encode() + b"\r\n")
    r = run(prog, *words, cwd=work)
    assert r.returncode == 1
    assert r.stdout == b""
    assert r.stderr.startswith(prog.encode() + b": zbedny argument ")
    assert b"\nUzycie: " + prog.encode() in r.stderr
    for name in ("a.txt", "b.txt", "c.txt"):
        assert (work / name).read_bytes() == name.encode() + b"\r\n"


def test_the_runtime_error_line_never_lands_in_the_converted_output(work):
    (work / "latin2.txt").write_bytes(b"za\xbf\xf3\xb3\xe6\r\n")  # ISO 8859-2, not UTF-8
    r = shell("txt2bat --codepage=852 latin2.txt - > out.bat", work)
    assert r.returncode == 13
    assert runtime_error(13, not_utf8(1)) in r.stderr
    assert b"Runtime error" not in (work / "out.bat").read_bytes()


def test_a_help_text_that_cannot_be_built_ends_with_8_never_cut(tmp_path):
    # Address space limits from where the loader cannot even start the
    # program up to where the text fits: each run gives the whole text, or
    # the run-time error line and 8 (insufficient memory), nothing between.
    whole = run("txt2bat", "--help").stdout
    seen = set()
    for limit in range(1500, 6001, 100):
        r = shell(f"ulimit -v {limit}; txt2bat --help", cwd=tmp_path)
        if r.returncode == 127 or b"error while loading" in r.stderr:
            continue  # the loader's own failure
        if r.returncode == 128 + signal.SIGSEGV and r.stdout == b"":
            # Loaded, but with no room left for the stack to grow into: the
            # run dies having written nothing, as any program would there.
            continue
        if r.returncode == 8:
            assert r.stdout == runtime_error(8)
        else:
            assert (r.returncode, r.stdout) == (0, whole)
        seen.add(r.returncode)
    if 8 not in seen:
        pytest.skip("no limit both lets this build start and keeps the text from growing")
