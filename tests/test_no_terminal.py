"""The programs without a controlling terminal: the screen is plain text on
standard error, answers come from standard input, nothing ever waits."""
import os
import stat
import subprocess
import time

import pytest

from conftest import EXAMPLE, LINE_CONVERTERS, pause_word, program, run
from messages import OPEN_CAUSES, report, runtime_error

HEADING = b"Konwerter plikow tekstowych na pliki BAT v 1.0\r\n\r\n"


def test_screen_is_plain_text_on_standard_error(work):
    r = run("txt2bat", "in.txt", "out.bat", cwd=work)
    assert r.returncode == 0
    assert r.stderr == HEADING + report("out.bat", 4)
    assert r.stdout == b""
    assert (work / "out.bat").read_bytes() == \
        b"@echo off\r\necho Ala ma kota\r\necho.\r\necho Ola ma psa\r\n"


def test_answers_from_a_pipe_leave_the_rest_for_the_text(work):
    # Both names empty: the text comes from standard input behind the answers,
    # the result goes to standard output.
    r = run("txt2kvt", cwd=work, input=b"\n\r\nhello\r\nworld")
    assert r.returncode == 0
    assert r.stdout == b"PiszL hello\r\nPiszL world\r\nkoniec\r\n"
    assert b"Podaj nazwe pliku tekstowego >>\r\n" in r.stderr
    assert r.stderr.endswith(report("", 3))


def test_names_with_blanks_are_one_argument(work):
    os.rename(work / "in.txt", work / "my notes.txt")
    r = run("txt2log", "my notes.txt", "my out.log", cwd=work)
    assert r.returncode == 0
    assert (work / "my out.log").read_bytes().startswith(b"@echo off\r\nPISZ [Ala ma kota]")


def test_end_of_input_answers_with_empty_lines(work):
    # No answers at all: both prompts get Enter, so the text is the empty
    # standard input and the result goes to standard output.
    r = run("txt2bas", cwd=work)
    assert r.returncode == 0
    assert r.stdout == b'PRINT ""\r\n'


def test_txt2com_asks_for_the_pause_on_standard_error(work):
    r = run("txt2com", "in.txt", "out.com", cwd=work, input=b"3\n")
    assert r.returncode == 0
    assert r.stderr.endswith(b"Podaj opoznienie ( od 1 do 5, 0-brak ) >> 3\r\n")
    assert len((work / "out.com").read_bytes()) == 13 * len(EXAMPLE) + 4


FAILURES = [
    # (name, arguments, exit code, message, the cause under it)
    ("missing file", ["nope.txt", "o"], 2, b"Brak pliku :nope.txt", "no file"),
    ("missing directory", ["nodir/x.txt", "o"], 3, b"Brak pliku :nodir/x.txt", "no folder"),
    ("directory as input", [".", "o"], 5, b"Brak pliku :.", "folder"),
    ("overlong name", ["n" * 300, "o"], 3, b"Brak pliku :" + b"n" * 300, "too long"),
    ("directory as output", ["in.txt", "sub"], 5,
     b"Blad dysku lub plik sub jest otwarty przez inny program", "folder"),
    ("output in a missing directory", ["in.txt", "nodir/o"], 3,
     b"Blad dysku lub plik nodir/o jest otwarty przez inny program", "no folder"),
    ("output is the input", ["in.txt", "./in.txt"], 5,
     b"Blad dysku lub plik ./in.txt jest otwarty przez inny program", "the text"),
    ("output is a link to the input", ["in.txt", "link.txt"], 5,
     b"Blad dysku lub plik link.txt jest otwarty przez inny program", "the text"),
    ("output is a hard link to the input", ["in.txt", "hard.txt"], 5,
     b"Blad dysku lub plik hard.txt jest otwarty przez inny program", "the text"),
]


@pytest.mark.parametrize("program", ["txt2com", "txt2bat", "txt2cpp"])
@pytest.mark.parametrize("name,args,code,message,cause", FAILURES, ids=[f[0] for f in FAILURES])
def test_failure_screens_end_with_the_error_number(work, program, name, args, code, message,
                                                   cause):
    # The fixed message, and under it the cause in words.
    (work / "sub").mkdir()
    os.symlink("in.txt", work / "link.txt")
    os.link(work / "in.txt", work / "hard.txt")
    r = run(program, *args, cwd=work)
    assert r.returncode == code
    assert r.stderr.endswith(message + b"\r\n" + OPEN_CAUSES[cause] + b"\r\n")
    assert (work / "in.txt").read_bytes() == EXAMPLE
    assert not (work / "o").exists()


def test_failure_screens_tell_permissions_apart(work):
    if os.geteuid() == 0:
        pytest.skip("root is not stopped by permission bits")
    (work / "locked.txt").write_bytes(b"x")
    (work / "locked.txt").chmod(0o200)
    (work / "ro.txt").write_bytes(b"x")
    (work / "ro.txt").chmod(0o400)
    (work / "closed").mkdir()
    (work / "closed").chmod(0o500)
    for args, cause in [(["locked.txt", "o"], "unreadable"), (["in.txt", "ro.txt"], "unwritable"),
                        (["in.txt", "closed/o"], "no new file")]:
        r = run("txt2bat", *args, cwd=work)
        assert r.returncode == 5, args
        assert r.stderr.endswith(b" program\r\n" + OPEN_CAUSES[cause] + b"\r\n") or \
            r.stderr.endswith(b":" + args[0].encode() + b"\r\n" + OPEN_CAUSES[cause] + b"\r\n"), \
            r.stderr


@pytest.mark.parametrize("stdin", ["idle pipe", "null device"])
@pytest.mark.parametrize("name,args,code", [
    ("txt2bat", ["missing.txt", "x.bat"], 2),   # 400 ms tone, then a key wait
    ("txt2com", ["missing.txt", "x.com"], 2),
    ("txt2kvt", ["in.txt", "nodir/x.kvt"], 3),  # 100 ms tone, then a key wait
])
def test_a_failure_screen_neither_sounds_nor_waits_without_a_terminal(work, stdin, name, args, code):
    # As `sleep 600 | txt2bat missing.txt x.bat` or a job without a terminal:
    # nobody hears the tone or can press a key, so the run ends at once.
    p = subprocess.Popen([program(name), *args], cwd=work,
                         stdin=subprocess.PIPE if stdin == "idle pipe" else subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True)
    start = time.monotonic()
    try:
        assert p.wait(timeout=30) == code
    finally:
        p.kill()
        if p.stdin:
            p.stdin.close()
    assert time.monotonic() - start < 0.3


def test_txt2com_alarm_takes_no_time_without_a_terminal(work):
    # The text goes away while the pause is asked for: the reopen fails,
    # "Blad nr : 2" and the alarm follow, and the run ends with 2, the file
    # it made removed.
    p = subprocess.Popen([program("txt2com"), "in.txt", "out.com"], cwd=work,
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         start_new_session=True)
    try:
        deadline = time.monotonic() + 10
        while not (work / "out.com").exists() and time.monotonic() < deadline:
            time.sleep(0.02)
        time.sleep(0.1)
        os.remove(work / "in.txt")
        start = time.monotonic()
        out, err = p.communicate(b"0\n", timeout=30)
    finally:
        p.kill()
    assert time.monotonic() - start < 0.3  # the alarm lasts 3.6 s where it is heard
    assert p.returncode == 2
    assert b"Blad nr : 2\r\n" in err
    assert not (work / "out.com").exists()


def test_access_denied_by_a_directory_without_write_permission(work):
    locked = work / "locked"
    locked.mkdir()
    locked.chmod(0o500)
    try:
        if os.geteuid() == 0:
            pytest.skip("root is not stopped by permission bits")
        r = run("txt2bat", "in.txt", "locked/o.bat", cwd=work)
        assert r.returncode == 5
    finally:
        locked.chmod(0o700)


@pytest.mark.parametrize("program", ["txt2com"] + LINE_CONVERTERS)
def test_full_device_ends_with_runtime_error_101(work, program):
    r = run(program, "in.txt", "/dev/full", *pause_word(program), cwd=work)
    assert r.returncode == 101
    assert r.stdout == runtime_error(101)
    assert b"Ilosc" not in r.stderr


def test_closed_pipe_ends_with_runtime_error_32(work):
    (work / "big.txt").write_bytes(b"x" * 100 + b"\r\n" * 5000)
    reader, writer = os.pipe()
    os.close(reader)
    try:
        p = subprocess.run([program("txt2bat"), "big.txt", ""], cwd=work, stdout=writer,
                           stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                           start_new_session=True, timeout=60)
    finally:
        os.close(writer)
    assert p.returncode == 32


def test_closed_standard_output_ends_with_runtime_error_6(work):
    p = subprocess.run(["sh", "-c", 'exec "$0" in.txt "" 2>/dev/null >&-', program("txt2log")],
                       cwd=work, stdin=subprocess.DEVNULL, start_new_session=True, timeout=60)
    assert p.returncode == 6


def test_fifo_as_input(work):
    fifo = work / "fifo"
    os.mkfifo(fifo)
    writer = subprocess.Popen(["sh", "-c", f"printf 'a\\r\\nb' > '{fifo}'"])
    r = run("txt2bat", "fifo", "o.bat", cwd=work)
    writer.wait(timeout=30)
    assert r.returncode == 0
    assert (work / "o.bat").read_bytes() == b"@echo off\r\necho a\r\necho b\r\n"


def test_device_as_input_and_output(work):
    r = run("txt2log", "/dev/null", "/dev/null", cwd=work)
    assert r.returncode == 0
    assert r.stderr.endswith(report("/dev/null", 2))


def test_created_files_get_the_normal_attributes(work):
    run("txt2bat", "in.txt", "o.bat", cwd=work)
    mode = stat.S_IMODE(os.stat(work / "o.bat").st_mode)
    assert mode == 0o666 & ~_umask()


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


@pytest.mark.parametrize("program", ["txt2com"] + LINE_CONVERTERS)
def test_help_and_version_alone_print_and_touch_nothing(work, program):
    before = sorted(os.listdir(work))
    for option, start in (("--help", b"Uzycie: " + program.encode() + b" [opcje] [plik_tekstowy"),
                          ("--version", program.encode() + b" (txt2) ")):
        r = run(program, option, cwd=work)
        assert (r.returncode, r.stderr) == (0, b"")
        assert r.stdout.startswith(start)
    assert sorted(os.listdir(work)) == before


def test_help_after_the_options_end_is_a_file_name(work):
    r = run("txt2bat", "--", "--help", "out.bat", cwd=work)
    assert r.returncode == 2
    assert r.stderr.endswith(b"Brak pliku :--help\r\n" + OPEN_CAUSES["no file"] + b"\r\n")
    (work / "--help").write_bytes(b"pomoc\r\n")
    for names in (["./--help"], ["--", "--help", ""]):
        r = run("txt2bat", *names, cwd=work)
        assert r.returncode == 0
        assert r.stdout == b"@echo off\r\necho pomoc\r\n"
