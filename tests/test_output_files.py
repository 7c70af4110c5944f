"""The output file and the text: the text is never the output, whatever
happens between the check and the write, and an existing output keeps its
bytes until the new output begins; a run that ends before that removes the
file it made, and only that. Faults are injected with strace, races are made
with its delays."""
import os
import signal
import socket
import subprocess
import time

import pytest

from conftest import EXAMPLE, LINE_CONVERTERS, PROGRAMS, need, program, run, shell

OLD = b"@echo off\r\necho the old output\r\n"


# Under ptrace a sanitizer build's leak check cannot run, and would fail
# the run: it is left out there.
TRACED = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")


def strace(*args, cwd, stdin=subprocess.DEVNULL, timeout=60):
    """Runs a program under strace (its own report to /dev/null), in a new
    session as run does."""
    need("strace")
    return subprocess.run(["strace", "-f", "-o", "/dev/null", *args], cwd=cwd, stdin=stdin,
                          capture_output=True, timeout=timeout, start_new_session=True,
                          env=TRACED)


def start(name, *args, cwd):
    """Starts a program in a new session with a standard input kept open."""
    return subprocess.Popen([program(name), *args], cwd=cwd, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            start_new_session=True)


def wait_until(condition, timeout=10):
    deadline = time.monotonic() + timeout
    while not condition():
        assert time.monotonic() < deadline, "waited in vain"
        time.sleep(0.02)


@pytest.mark.parametrize("name", PROGRAMS)
@pytest.mark.parametrize("command", [
    "{} in.txt - >> in.txt", "{} in.txt - 1<> in.txt", "{} in.txt '' >> in.txt",
    "{} - in.txt < in.txt", "{} - - < in.txt 1<> in.txt", "{} in.txt ./link.txt",
], ids=["appended", "read-write", "empty name", "standard input", "both standard", "a link"])
def test_the_text_as_the_output_by_any_way_is_refused_with_5(work, name, command):
    os.symlink("in.txt", work / "link.txt")
    if name == "txt2com":
        command = command.replace("{} in.txt ./link.txt", "{} in.txt ./link.txt 0")
    r = shell(command.format(name), cwd=work)
    assert r.returncode == 5
    assert b"Blad dysku lub plik " in r.stderr
    assert (work / "in.txt").read_bytes() == EXAMPLE


@pytest.mark.parametrize("when, code", [("1", 5), ("2", 162), ("1+", 162)],
                         ids=["the text's first ask", "the output's ask", "every ask"])
def test_a_comparison_the_system_cannot_make_is_a_refusal(work, when, code):
    # strace -P follows the descriptors of in.txt: the first fstat is the
    # text's own at its open (asked again for the comparison), the second
    # the output's, which is in.txt too.
    r = strace("-P", "in.txt", "-e", f"inject=newfstatat:error=EIO:when={when}",
               program("txt2bat"), "in.txt", "in.txt", cwd=work)
    assert r.returncode == code
    assert (work / "in.txt").read_bytes() == EXAMPLE


def test_a_failed_ask_of_a_new_output_is_a_refusal(work):
    r = strace("-P", str(work / "new.bat"), "-e", "inject=newfstatat:error=EIO:when=1",
               program("txt2bat"), "in.txt", "new.bat", cwd=work)
    assert r.returncode == 162
    # The file was made, but what it is could not be told: it is left as
    # made, empty, rather than removed unseen.
    assert (work / "new.bat").read_bytes() == b""
    assert (work / "in.txt").read_bytes() == EXAMPLE


def test_a_link_to_the_text_put_in_place_before_the_open_is_refused(work):
    # The open of out.bat is held up for half a second; meanwhile out.bat
    # becomes a link to the text. The open follows it, and what it opened
    # is found to be the text.
    need("strace")
    p = subprocess.Popen(["strace", "-f", "-o", "/dev/null", "-P", "out.bat",
                          "-e", "inject=openat:delay_enter=500000",
                          program("txt2bat"), "in.txt", "out.bat"], cwd=work,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, start_new_session=True, env=TRACED)
    time.sleep(0.25)
    os.symlink("in.txt", work / "out.bat")
    p.communicate(timeout=30)
    assert p.returncode == 5
    assert (work / "in.txt").read_bytes() == EXAMPLE
    assert os.path.islink(work / "out.bat")


@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
def test_txt2com_second_open_of_a_link_to_the_text_ends_the_run_with_5(work, existing):
    if existing:
        (work / "W.COM").write_bytes(OLD)
    p = start("txt2com", "in.txt", "W.COM", cwd=work)
    wait_until(lambda: b"Podaj opoznienie" in os.read(p.stderr.fileno(), 4096))
    os.rename(work / "W.COM", work / "kept.com")
    os.symlink("in.txt", work / "W.COM")
    out, err = p.communicate(b"0\n", timeout=30)
    assert p.returncode == 5
    assert b"Blad nr : 5\r\n" in err
    assert out == b""  # no run-time error line: the run ends by its refusal
    assert (work / "in.txt").read_bytes() == EXAMPLE
    assert os.path.islink(work / "W.COM")
    # Nothing was written through the first open, into the file set aside.
    assert (work / "kept.com").read_bytes() == (OLD if existing else b"")


# Each way of ending before the first byte of the output, without a terminal.
EARLY_ENDS = {
    "the COM limit": ("txt2com", ["big.txt", "OUT", "0"], 8),
    "error 13 before the first block": ("txt2bat", ["--codepage=852", "latin2.txt", "OUT"], 13),
}


@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
@pytest.mark.parametrize("end", ["the COM limit", "error 13 before the first block"])
def test_an_early_end_leaves_an_existing_output_and_removes_a_made_one(work, end, existing):
    (work / "big.txt").write_bytes(b"x" * 20000)
    (work / "latin2.txt").write_bytes(b"Za\xbf\xf3\xb3\xe6\r\n")
    if existing:
        (work / "OUT").write_bytes(OLD)
    name, args, code = EARLY_ENDS[end]
    r = run(name, *args, cwd=work)
    assert r.returncode == code
    if existing:
        assert (work / "OUT").read_bytes() == OLD
    else:
        assert not (work / "OUT").exists()


@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP, signal.SIGINT],
                         ids=["SIGTERM", "SIGHUP", "SIGINT"])
@pytest.mark.parametrize("name", ["txt2bat", "txt2com"])
def test_a_signal_while_the_text_is_read_leaves_no_trace_on_the_output(work, name, sig,
                                                                         existing):
    if existing:
        (work / "OUT").write_bytes(OLD)
    os.mkfifo(work / "slow")
    writer = os.open(work / "slow", os.O_RDWR)  # a writer that stays
    try:
        os.write(writer, b"less than a block\r\n")
        p = start(name, "slow", "OUT", *(["0"] if name == "txt2com" else []), cwd=work)
        wait_until(lambda: (work / "OUT").exists())
        time.sleep(0.3)
        p.send_signal(sig)
        p.communicate(timeout=30)
    finally:
        os.close(writer)
    # SIGINT is Ctrl-C, which the program ends by itself; the others end it.
    assert p.returncode != 0
    if existing:
        assert (work / "OUT").read_bytes() == OLD
    else:
        assert not (work / "OUT").exists()


@pytest.mark.parametrize("name", LINE_CONVERTERS)
def test_an_existing_output_is_cut_when_the_new_one_begins(work, name):
    (work / "OUT").write_bytes(b"\xfe" * 100000)
    r = run(name, "in.txt", "OUT", cwd=work)
    assert r.returncode == 0
    written = (work / "OUT").read_bytes()
    assert b"\xfe" not in written and written.endswith(b"\r\n")


def test_a_made_file_replaced_under_its_name_is_not_removed(work):
    # While the pause is asked the made file is renamed and another file
    # takes its name; the run then ends early (Ctrl-C): neither is removed.
    p = start("txt2com", "in.txt", "W.COM", cwd=work)
    wait_until(lambda: b"Podaj opoznienie" in os.read(p.stderr.fileno(), 4096))
    os.rename(work / "W.COM", work / "made.com")
    (work / "W.COM").write_bytes(OLD)
    p.send_signal(signal.SIGINT)
    p.communicate(timeout=30)
    assert p.returncode != 0
    assert (work / "W.COM").read_bytes() == OLD
    assert (work / "made.com").read_bytes() == b""


@pytest.mark.parametrize("device", ["/dev/null", "fifo"])
def test_devices_and_fifos_are_left_alone(work, device):
    if device == "fifo":
        os.mkfifo(work / "fifo")
        reader = os.open(work / "fifo", os.O_RDONLY | os.O_NONBLOCK)
    try:
        (work / "big.txt").write_bytes(b"x" * 20000)
        r = run("txt2com", "big.txt", device, "0", cwd=work)
        assert r.returncode == 8
        assert os.path.exists(work / device)
    finally:
        if device == "fifo":
            os.close(reader)


def nth_write_to(fd, command, cwd):
    """Which write call of a run (from 1) is the first to descriptor `fd`:
    a sanitizer build makes writes of its own, so they are counted."""
    trace = cwd / "writes.trace"
    subprocess.run(["strace", "-f", "-o", str(trace), "-e", "trace=write", *command], cwd=cwd,
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                   start_new_session=True, env=TRACED)
    calls = [line.split(None, 1)[1] for line in trace.read_text().splitlines()
             if line.split(None, 1)[1:] and line.split(None, 1)[1].startswith("write(")]
    trace.unlink()
    return next(n for n, call in enumerate(calls, 1) if call.startswith(f"write({fd},"))


@pytest.mark.parametrize("sink", ["pipe", "socket", "file"])
def test_a_short_write_is_a_full_disk_only_for_a_file(work, sink):
    # The first write of the output is made to take 5 bytes (and write
    # none): a pipe or a socket is given the rest at once, which is what
    # then arrives; a disk file that takes part of a block is full.
    need("strace")
    expected = b"@echo off\r\necho Ala ma kota\r\necho.\r\necho Ola ma psa\r\n"
    if sink == "file":
        r = subprocess.run(["strace", "-f", "-o", "/dev/null", "-P", str(work / "out.bat"),
                            "-e", "inject=write:retval=5:when=1", program("txt2bat"), "in.txt",
                            "out.bat"], cwd=work,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                           start_new_session=True, env=TRACED)
        assert (r.returncode, r.stdout) == (101, b"Runtime error 101 at 0000:0000.\r\n")
        return
    command = [program("txt2bat"), "in.txt", "-"]
    n = nth_write_to(1, command, work)
    if sink == "pipe":
        read_end, write_end = os.pipe()
    else:
        a, b = socket.socketpair()
        read_end, write_end = os.dup(a.fileno()), os.dup(b.fileno())
        a.close()
        b.close()
    p = subprocess.Popen(["strace", "-f", "-o", "/dev/null", "-e", "trace=write",
                          "-e", f"inject=write:retval=5:when={n}", *command], cwd=work,
                         stdin=subprocess.DEVNULL, stdout=write_end, stderr=subprocess.PIPE,
                         start_new_session=True, env=TRACED)
    os.close(write_end)
    received = b""
    while chunk := os.read(read_end, 4096):
        received += chunk
    os.close(read_end)
    p.communicate(timeout=60)
    assert p.returncode == 0
    assert received == expected[5:]
