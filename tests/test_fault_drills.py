"""Whole-program drills: every byte value, no line end, megabyte lines, and
a disk that fills up part way. Each run ends as the programs' conventions
say: the right output, or the exact run-time error line and exit code."""
import os
import re
import subprocess

import pytest

from byte_texts import TEXTS
from conftest import LINE_CONVERTERS, mounted_tmpfs, pause_word, run
from formats import com_image, dos_text, expected_output
from messages import LABELS, REPORT_DONE, runtime_error


@pytest.mark.parametrize("name", list(TEXTS))
@pytest.mark.parametrize("program", LINE_CONVERTERS)
def test_line_converters_on_any_bytes(tmp_path, program, name):
    text = TEXTS[name]
    (tmp_path / "in.txt").write_bytes(text)
    r = run(program, "in.txt", "out", cwd=tmp_path)
    assert (r.returncode, r.stdout) == (0, b"")
    expected = expected_output(program, text)
    assert (tmp_path / "out").read_bytes() == expected
    lines = expected.count(b"\r\n")
    report = b" : %d\r\n" % lines + REPORT_DONE
    label = program[-3:].upper().encode()
    # Which lines a file does not show as they are, the runs of the files
    # themselves tell (test_exact.py, test_batch_exact.py); here the
    # warnings' form: the lines not shown, the lines cut, the first that may
    # stop the program, and a hint for letters in UTF-8.
    option = rb" \(opcja --exact\)" if program in LABELS else b""
    warnings = rb"(Uwaga: liczba linii, ktorych plik " + label + \
        rb" nie wyswietli dokladnie: [1-9][0-9]*" + option + rb"\r\n)?" + \
        rb"(Uwaga: liczba linii, ktorych plik " + label + \
        rb" nie pomiesci w calosci \(255 znakow\): [1-9][0-9]*" + option + rb"\r\n)?" + \
        rb"(Uwaga: pierwsza linia, ktora moze (zatrzymac plik|wykonac polecenie w pliku) " + \
        label + rb": [1-9][0-9]*" + option + rb"\r\n)?" + \
        rb"(Uwaga: tekst ma litery w UTF-8, ktorych DOS nie pokaze \(opcja --codepage=852\)\r\n)?"
    assert re.search(re.escape(report) + warnings + rb"\Z", r.stderr), r.stderr[-600:]
    if program not in LABELS:
        assert b"nie wyswietli" not in r.stderr and b"pierwsza linia" not in r.stderr


@pytest.mark.parametrize("name", list(TEXTS))
def test_txt2com_on_any_bytes(tmp_path, name):
    text = TEXTS[name]
    (tmp_path / "in.txt").write_bytes(text)
    for pause in (0, 4):
        r = run("txt2com", "in.txt", "out.com", str(pause), cwd=tmp_path)
        expected = com_image(text, pause)
        assert (r.returncode, r.stdout) == (0 if expected else 8, b"")
        if expected:
            assert (tmp_path / "out.com").read_bytes() == expected
        else:
            assert not (tmp_path / "out.com").exists()  # made, unwritten, removed


LF_TEXTS = {
    "LF lines": b"Ala ma kota\n\nOla ma psa\n",
    "no last line end": b"one\ntwo",
    "LF first and LF LF": b"\n\nx\n\n\ny",
    "mixed with CR LF and CR": b"a\r\nb\nc\rd\n\re\r\n",
    "long lines": b"p" * 300 + b"\n" + b"q" * 255 + b"\n" + b"r" * 256 + b"\nend\n",
    "SUB behind": b"a\nb\n\x1ac\nd\n",
    "many lines": b"".join(b"line %d\n" % i for i in range(1000)),
}


@pytest.mark.parametrize("name", list(LF_TEXTS))
@pytest.mark.parametrize("program", ["txt2com"] + LINE_CONVERTERS)
def test_lf_line_ends_give_the_output_of_cr_lf(tmp_path, program, name):
    """A text saved here, with LF line ends, gives byte for byte what the
    same text saved by a DOS editor gives."""
    outputs = []
    for text in (LF_TEXTS[name], dos_text(LF_TEXTS[name])):
        (tmp_path / "in.txt").write_bytes(text)
        r = run(program, "in.txt", "out", *pause_word(program), cwd=tmp_path)
        assert (r.returncode, r.stdout) == (0, b"")
        outputs.append(((tmp_path / "out").read_bytes(), r.stderr))
    assert outputs[0] == outputs[1]


@pytest.mark.parametrize("program", ["txt2com"] + LINE_CONVERTERS)
def test_disk_filling_up_part_way_ends_with_101(tmp_path, small_disk, program):
    # A COM image (at most 65,024 bytes) fills half the disk at most.
    if program == "txt2com":
        subprocess.run(["mount", "-o", "remount,size=32k", str(small_disk)], check=True)
    lines = 300 if program == "txt2com" else 10000
    (tmp_path / "in.txt").write_bytes(b"a line of text\r\n" * lines)
    pause = ["1"] if program == "txt2com" else []
    r = run(program, str(tmp_path / "in.txt"), str(small_disk / "out"), *pause, cwd=tmp_path)
    assert r.returncode == 101
    assert r.stdout == runtime_error(101)
    assert b"Ilosc" not in r.stderr
    # The file holds the blocks written before the disk was full.
    written = (small_disk / "out").stat().st_size
    assert 0 < written <= 64 * 1024


@pytest.fixture
def few_inodes(tmp_path):
    """A file system of a few inodes, mounted for the test (root only)."""
    yield from mounted_tmpfs(tmp_path / "inodes", "size=1m,nr_inodes=8")


OLD_OUTPUT = b"@echo off\r\necho the old output\r\n"


@pytest.mark.parametrize("program", ["txt2com", "txt2bat", "txt2cpp"])
def test_no_inode_left_keeps_an_existing_output_exactly(tmp_path, few_inodes, program):
    (few_inodes / "out").write_bytes(OLD_OUTPUT)
    # Every inode taken but the output's.
    for n in range(100):
        try:
            (few_inodes / f"filler{n}").write_bytes(b"")
        except OSError:
            break
    names = sorted(os.listdir(few_inodes))
    (tmp_path / "in.txt").write_bytes(b"a line of text\r\n" * 300)
    for _ in range(2):
        r = run(program, str(tmp_path / "in.txt"), str(few_inodes / "out"),
                *pause_word(program), cwd=tmp_path)
        assert r.returncode == 101, r.stderr
        assert (few_inodes / "out").read_bytes() == OLD_OUTPUT
        assert sorted(os.listdir(few_inodes)) == names


@pytest.mark.parametrize("program", ["txt2com"] + LINE_CONVERTERS)
def test_disk_filling_up_keeps_an_existing_output_exactly(tmp_path, small_disk, program):
    if program == "txt2com":
        subprocess.run(["mount", "-o", "remount,size=32k", str(small_disk)], check=True)
    (small_disk / "out").write_bytes(OLD_OUTPUT)
    lines = 300 if program == "txt2com" else 10000
    (tmp_path / "in.txt").write_bytes(b"a line of text\r\n" * lines)
    for _ in range(2):
        r = run(program, str(tmp_path / "in.txt"), str(small_disk / "out"),
                *pause_word(program), cwd=tmp_path)
        assert (r.returncode, r.stdout) == (101, runtime_error(101))
        assert b"pomyslnie" not in r.stderr
        assert (small_disk / "out").read_bytes() == OLD_OUTPUT
        assert os.listdir(small_disk) == ["out"]
