"""The standard handles as callers leave them: closed, named again, full,
non-blocking, or limited by `ulimit -f`. Every run either completes with all
its bytes or ends by the run-time error rule with its line somewhere to see."""
import os
import resource
import subprocess
import time

import pytest

from conftest import program
from messages import RUNTIME_CAUSES, report, runtime_error

TEXT = b"a line of text\r\n" * 30000
LINE_101 = runtime_error(101)


def bat_of(text):
    return b"@echo off\r\n" + b"".join(b"echo " + line + b"\r\n"
                                       for line in text.split(b"\r\n")[:-1])


@pytest.fixture
def work(tmp_path):
    (tmp_path / "many.txt").write_bytes(TEXT)
    return tmp_path


def shell(work, script, *args, **kwargs):
    """Runs `script` by sh in a new session, with the txt2bat binary as $0."""
    kwargs.setdefault("stdout", subprocess.PIPE)
    return subprocess.run(["sh", "-c", script, program("txt2bat"), *args], cwd=work,
                          stderr=subprocess.PIPE, start_new_session=True, timeout=60, **kwargs)


CLOSED = RUNTIME_CAUSES[6] + b"\r\n"

# A name that leads back to a standard handle the program was started without
# is refused like that handle: 6, and no open of it can block.
PLACEHOLDERS = [
    # (redirection, arguments, exit code, end of the screen)
    (">&-", ["many.txt", "/dev/stdout"], 6,
     b"Blad dysku lub plik /dev/stdout jest otwarty przez inny program\r\n" + CLOSED),
    (">&-", ["many.txt", "/proc/self/fd/1"], 6,
     b"Blad dysku lub plik /proc/self/fd/1 jest otwarty przez inny program\r\n" + CLOSED),
    (">&-", ["/dev/stdout", "out.bat"], 6, b"Brak pliku :/dev/stdout\r\n" + CLOSED),
    ("<&-", ["/dev/stdin", "out.bat"], 6, b"Brak pliku :/dev/stdin\r\n" + CLOSED),
    ("<&-", ["many.txt", "/dev/stdin"], 6,
     b"Blad dysku lub plik /dev/stdin jest otwarty przez inny program\r\n" + CLOSED),
    ("2>&-", ["many.txt", "/dev/stderr"], 6, b""),
]


@pytest.mark.parametrize("redirection,args,code,screen_end", PLACEHOLDERS,
                         ids=[f"{p[0]} {p[1][1]}" for p in PLACEHOLDERS])
def test_names_of_a_missing_standard_handle_are_refused(work, redirection, args, code,
                                                        screen_end):
    r = shell(work, f'exec "$0" "$@" {redirection}', *args, stdin=subprocess.DEVNULL)
    assert r.returncode == code
    assert r.stdout == b""
    assert r.stderr.endswith(screen_end)
    assert (work / "many.txt").read_bytes() == TEXT
    assert not (work / "out.bat").exists()


def test_the_placeholders_themselves_refuse_every_use(work):
    # No terminal: the answers come from the missing standard input, which
    # reads as its end (Enter twice); the text from it then fails with 6.
    # The result is the standard output, so the line goes to the standard error.
    r = shell(work, 'exec "$0" <&-')
    assert r.returncode == 6
    assert r.stdout == b""
    assert r.stderr.endswith(runtime_error(6))
    # Writing the converted text to a missing standard output fails with 6,
    # and the line goes to the standard error.
    r = shell(work, 'exec "$0" >&-', input=b"many.txt\n\n")
    assert r.returncode == 6
    assert r.stderr.endswith(b"Podaj nazwe pliku BAT >>\r\n" + runtime_error(6))


def test_names_of_a_standard_handle_that_is_open_still_work(work):
    with open(work / "out.bat", "wb") as out:
        r = shell(work, 'exec "$0" "$@"', "many.txt", "/dev/stdout", stdout=out,
                  stdin=subprocess.DEVNULL)
    assert r.returncode == 0
    assert (work / "out.bat").read_bytes() == bat_of(TEXT)


def test_error_line_goes_to_standard_error_when_the_output_is_a_closed_pipe(work):
    # txt2bat many.txt /dev/stdout | head -1
    p = subprocess.Popen([program("txt2bat"), "many.txt", "/dev/stdout"], cwd=work,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, start_new_session=True)
    assert p.stdout.readline() == b"@echo off\r\n"
    p.stdout.close()
    _, err = p.communicate(timeout=60)
    assert p.returncode == 32
    assert err.endswith(runtime_error(32))


@pytest.mark.parametrize("name", ["txt2bat", "txt2com"])
@pytest.mark.parametrize("option", ["--help", "--version"])
def test_help_and_version_that_cannot_be_written_end_with_the_error(work, name, option):
    with open("/dev/full", "wb") as full:
        r = subprocess.run([program(name), option], cwd=work, stdout=full,
                           stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                           start_new_session=True, timeout=60)
    assert r.returncode == 101
    assert r.stderr == LINE_101


def limit_files_to_1024_bytes():
    resource.setrlimit(resource.RLIMIT_FSIZE, (1024, resource.RLIM_INFINITY))


# `ulimit -f 1`: 1024 bytes per file. The write past it fails (no signal ends
# the program) and is a full disk.
@pytest.mark.parametrize("name,args,answers", [
    ("txt2bat", ["many.txt", "out"], b""),
    ("txt2com", ["small.txt", "out", "0"], b""),
    ("txt2bat", [], b"many.txt\n\n"),
    ("txt2com", [], b"small.txt\n\n0\n"),
], ids=["named file", "named COM file", "standard output", "COM to standard output"])
@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
def test_file_size_limit_is_a_full_disk(work, name, args, answers, existing):
    (work / "small.txt").write_bytes(b"x" * 2000)
    to_stdout = not args
    if to_stdout and not existing:
        pytest.skip("the standard output is there already")
    if to_stdout or existing:
        (work / "out").write_bytes(b"old output\r\n")
    with open(work / "out", "ab") if to_stdout else open(os.devnull, "wb") as out:
        if to_stdout:
            out.truncate(0)
        r = subprocess.run([program(name), *args], cwd=work, input=answers,
                           stdout=out if to_stdout else subprocess.PIPE, stderr=subprocess.PIPE,
                           preexec_fn=limit_files_to_1024_bytes, start_new_session=True,
                           timeout=60)
    assert r.returncode == 101
    if to_stdout:
        # The standard output takes no more: the line is on the standard error.
        assert r.stderr.endswith(LINE_101)
    else:
        assert r.stdout == LINE_101
    if existing and not to_stdout:
        # An existing output is replaced only by a complete new one.
        assert (work / "out").read_bytes() == b"old output\r\n"
    else:
        # What the standard output took, or a new output's blocks before the error.
        assert (work / "out").stat().st_size == 1024
    assert sorted(os.listdir(work)) == sorted(["many.txt", "small.txt", "out"])


def late_pipe():
    """A pipe whose writing end is non-blocking and already full, so that the
    program's first write meets EAGAIN; the test reads it only later."""
    reader, writer = os.pipe()
    os.set_blocking(writer, False)
    filler = 0
    try:
        while True:
            filler += os.write(writer, b"f" * 4096)
    except BlockingIOError:
        pass
    return reader, writer, filler


def read_late(process, reader):
    time.sleep(0.5)
    data = b""
    while chunk := os.read(reader, 65536):
        data += chunk
    os.close(reader)
    process.wait(timeout=60)
    return data


@pytest.mark.parametrize("stream", ["stdout", "stderr"])
def test_non_blocking_output_read_late_is_complete(work, stream):
    reader, writer, filler = late_pipe()
    other = subprocess.DEVNULL
    p = subprocess.Popen([program("txt2bat")], cwd=work, stdin=subprocess.PIPE,
                         stdout=writer if stream == "stdout" else other,
                         stderr=writer if stream == "stderr" else other,
                         start_new_session=True)
    os.close(writer)
    p.stdin.write(b"many.txt\n" + (b"\n" if stream == "stdout" else b"out.bat\n"))
    p.stdin.close()
    data = read_late(p, reader)
    assert p.returncode == 0
    assert data[:filler] == b"f" * filler
    if stream == "stdout":
        assert data[filler:] == bat_of(TEXT)
    else:
        assert data[filler:].endswith(report("out.bat", 30001))
        assert (work / "out.bat").read_bytes() == bat_of(TEXT)


def test_error_line_on_a_non_blocking_output_read_late(work):
    reader, writer, filler = late_pipe()
    p = subprocess.Popen([program("txt2bat"), "many.txt", "/dev/full"], cwd=work,
                         stdin=subprocess.DEVNULL, stdout=writer, stderr=subprocess.DEVNULL,
                         start_new_session=True)
    os.close(writer)
    data = read_late(p, reader)
    assert p.returncode == 101
    assert data == b"f" * filler + LINE_101


def test_non_blocking_input_written_slowly_is_read_whole(work):
    reader, writer = os.pipe()
    os.set_blocking(reader, False)
    p = subprocess.Popen([program("txt2bat")], cwd=work, stdin=reader,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True)
    os.close(reader)
    # The answers: the text from standard input, the result into out.bat.
    os.write(writer, b"\nout.bat\n")
    lines = [b"line %d" % i for i in range(5)]
    for line in lines:
        time.sleep(0.2)
        os.write(writer, line + b"\r\n")
    os.close(writer)
    assert p.wait(timeout=60) == 0
    assert (work / "out.bat").read_bytes() == bat_of(b"".join(l + b"\r\n" for l in lines))
