"""The output file and the text: the text is never the output, whatever
happens between the check and the write; an existing output is replaced
only by a complete new one, a new output keeps the blocks written before a
run-time error, and nothing else is ever left beside them. Faults are
injected with strace, races are made with its delays."""
import os
import random
import signal
import socket
import subprocess
import time

import pytest

from conftest import EXAMPLE, LINE_CONVERTERS, PROGRAMS, need, program, run, shell
from messages import runtime_error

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


def new_files(folder, *names):
    """The names in FOLDER other than NAMES: what a run left beside them."""
    return sorted(set(os.listdir(folder)) - set(names))


def reference(name, text, folder):
    """What a complete run of NAME writes for TEXT."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "ref.txt"), "wb") as f:
        f.write(text)
    r = run(name, "ref.txt", "ref.out", *pause(name), cwd=folder)
    assert r.returncode == 0
    with open(os.path.join(folder, "ref.out"), "rb") as f:
        return f.read()


def pause(name):
    return ["0"] if name == "txt2com" else []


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


def traced(calls, command, cwd):
    """The lines strace writes of a run's calls of the class `calls` (a
    sanitizer build makes calls of its own, so callers count them)."""
    trace = cwd / "run.trace"
    subprocess.run(["strace", "-f", "-o", str(trace), "-e", f"trace={calls}", *command], cwd=cwd,
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                   start_new_session=True, env=TRACED)
    lines = trace.read_text().splitlines()
    trace.unlink()
    return lines


def stat_calls(command, cwd):
    """How many calls of the stat family a run makes."""
    return len([line for line in traced("%stat", command, cwd) if "stat" in line])


@pytest.mark.parametrize("error", ["EIO", "ENOMEM", "EACCES", "EOVERFLOW", "EINTR"])
@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
def test_a_failed_stat_of_any_kind_leaves_the_old_output_and_no_new_file(work, existing,
                                                                          error):
    # Each stat call of the run fails in turn: the run either completes
    # (a call it can do without, EINTR made again) or ends with the old
    # output as it was, a new one not there, and nothing beside them.
    need("strace")
    command = [program("txt2bat"), "in.txt", "out.bat"]
    expected = reference("txt2bat", EXAMPLE, work / "ref")
    calls = stat_calls(command, work)
    for when in range(1, calls + 2):
        if existing:
            (work / "out.bat").write_bytes(OLD)
        elif (work / "out.bat").exists():
            os.unlink(work / "out.bat")
        r = strace("-e", "trace=%stat", "-e", f"inject=%stat:error={error}:when={when}",
                   *command, cwd=work)
        left = (work / "out.bat").read_bytes() if (work / "out.bat").exists() else None
        if r.returncode == 0:
            assert left == expected, when
        else:
            assert error != "EINTR", when
            assert left == (OLD if existing else None), when
        assert new_files(work, "in.txt", "out.bat", "ref") == [], when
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
    if existing:
        os.rename(work / "W.COM", work / "kept.com")
    os.symlink("in.txt", work / "W.COM")
    out, err = p.communicate(b"0\n", timeout=30)
    assert p.returncode == 5
    assert b"Blad nr : 5\r\n" in err
    assert out == b""  # no run-time error line: the run ends by its refusal
    assert (work / "in.txt").read_bytes() == EXAMPLE
    assert os.path.islink(work / "W.COM")
    # Nothing was written, and both new files made for the output are gone.
    assert new_files(work, "in.txt", "W.COM", "kept.com") == []
    if existing:
        assert (work / "kept.com").read_bytes() == OLD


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


def new_file_of(folder, name):
    """The hidden file a run writes NAME into, or None."""
    made = [n for n in os.listdir(folder) if n.startswith("." + name + ".")]
    return os.path.join(folder, made[0]) if made else None


@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
@pytest.mark.parametrize("blocks", [False, True], ids=["before a block", "after blocks"])
@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP, signal.SIGINT],
                         ids=["SIGTERM", "SIGHUP", "SIGINT"])
@pytest.mark.parametrize("name", ["txt2bat", "txt2cpp", "txt2bas", "txt2com"])
def test_a_signal_while_the_text_is_read_leaves_the_output_as_it_was(work, name, sig, blocks,
                                                                     existing):
    if name == "txt2com" and blocks:
        pytest.skip("txt2com writes its image after the whole text")
    if existing:
        (work / "OUT").write_bytes(OLD)
    os.mkfifo(work / "slow")
    writer = os.open(work / "slow", os.O_RDWR)  # a writer that stays
    try:
        os.write(writer, b"a line of seventy characters, more or less, to fill blocks fast\r\n"
                 * (10 if blocks else 0) + b"less than a block\r\n")
        p = start(name, "slow", "OUT", *pause(name), cwd=work)
        wait_until(lambda: new_file_of(work, "OUT") is not None)
        # The text is read and converted; a regular file's output gathers
        # its blocks until the signal.
        time.sleep(0.3)
        p.send_signal(sig)
        p.communicate(timeout=30)
    finally:
        os.close(writer)
    # SIGINT is Ctrl-C, which the program ends by itself; the others end it.
    assert p.returncode == (-sig if sig != signal.SIGINT else -signal.SIGINT)
    if existing:
        assert (work / "OUT").read_bytes() == OLD
    elif blocks or name == "txt2cpp":  # (the C program's header fills a block)
        # A new output keeps the blocks written before, as after a run-time error.
        size = (work / "OUT").stat().st_size
        assert size >= (512 if blocks else 128) and size % 128 == 0
    else:
        assert not (work / "OUT").exists()  # nothing written: removed
    assert new_files(work, "in.txt", "slow", "OUT") == []


@pytest.mark.parametrize("name", LINE_CONVERTERS)
def test_an_existing_output_is_replaced_by_the_whole_new_one(work, name):
    (work / "OUT").write_bytes(b"\xfe" * 100000)
    r = run(name, "in.txt", "OUT", cwd=work)
    assert r.returncode == 0
    assert (work / "OUT").read_bytes() == reference(name, EXAMPLE, work / "ref")
    assert new_files(work, "in.txt", "OUT", "ref") == []


def test_a_file_put_under_the_name_meanwhile_is_not_touched(work):
    # While the pause is asked another file takes the output's name; the run
    # then ends early (Ctrl-C): that file stays, and the new file goes.
    p = start("txt2com", "in.txt", "W.COM", cwd=work)
    wait_until(lambda: b"Podaj opoznienie" in os.read(p.stderr.fileno(), 4096))
    (work / "W.COM").write_bytes(OLD)
    p.send_signal(signal.SIGINT)
    p.communicate(timeout=30)
    assert p.returncode != 0
    assert (work / "W.COM").read_bytes() == OLD
    assert new_files(work, "in.txt", "W.COM") == []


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
    calls = [line.split(None, 1)[1] for line in traced("write", command, cwd)
             if line.split(None, 1)[1:] and line.split(None, 1)[1].startswith("write(")]
    return next(n for n, call in enumerate(calls, 1) if call.startswith(f"write({fd},"))


def new_file_fd(command, cwd):
    """The descriptor a run writes its output's new file through."""
    lines = [line for line in traced("openat", command, cwd) if "O_EXCL" in line]
    return int(lines[-1].rsplit("=", 1)[1])


@pytest.mark.parametrize("sink", ["pipe", "socket", "file"])
def test_a_short_write_is_a_full_disk_only_for_a_file(work, sink):
    # The first write of the output is made to take 5 bytes (and write
    # none): a pipe or a socket is given the rest at once, which is what
    # then arrives; a disk file that takes part of a block is full.
    need("strace")
    expected = b"@echo off\r\necho Ala ma kota\r\necho.\r\necho Ola ma psa\r\n"
    if sink == "file":
        command = [program("txt2bat"), "in.txt", "out.bat"]
        fd = new_file_fd(command, work)
        os.unlink(work / "out.bat")
        n = nth_write_to(fd, command, work)
        os.unlink(work / "out.bat")
        r = strace("-e", "trace=write", "-e", f"inject=write:retval=5:when={n}", *command,
                   cwd=work)
        assert (r.returncode, r.stdout) == (101, runtime_error(101))
        # A new output keeps what the disk took (strace's answer, for none).
        assert (work / "out.bat").read_bytes() == b""
        assert new_files(work, "in.txt", "out.bat") == []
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


# A text of several blocks for every program.
SEVERAL_BLOCKS = b"".join(b"line %d of a text that fills a few blocks\r\n" % i for i in range(40))
FOUR = ["txt2bat", "txt2cpp", "txt2bas", "txt2com"]


def check_left(work, name, existing, code, expected, out="OUT"):
    """What a run that ended with CODE may leave: the whole new output after
    0; otherwise an existing output as it was, a new one holding whole
    blocks of the output (or nothing there); never a file beside it."""
    path = work / out
    left = path.read_bytes() if path.exists() else None
    if code == 0:
        assert left == expected
    elif existing:
        assert left == OLD
    else:
        assert left is None or (len(left) % 128 == 0 and left and expected.startswith(left))
    assert new_files(work, "in.txt", "ref", out) == []


def write_calls(command, cwd):
    return sum(1 for line in traced("write", command, cwd) if " write(" in " " + line)


@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
@pytest.mark.parametrize("name", FOUR)
def test_a_failed_write_at_any_call_keeps_the_rules(work, name, existing):
    # EIO at each write of the run in turn (the screen's too): an existing
    # output is kept exactly, a new one holds whole blocks, or the run ends
    # with 0 and the whole output.
    need("strace")
    (work / "in.txt").write_bytes(SEVERAL_BLOCKS)
    expected = reference(name, SEVERAL_BLOCKS, work / "ref")
    command = [program(name), "in.txt", "OUT", *pause(name)]
    for when in range(1, write_calls(command, work) + 2):
        if existing:
            (work / "OUT").write_bytes(OLD)
        elif (work / "OUT").exists():
            os.unlink(work / "OUT")
        r = strace("-e", "trace=write", "-e", f"inject=write:error=EIO:when={when}", *command,
                   cwd=work)
        check_left(work, name, existing, r.returncode, expected)


@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
@pytest.mark.parametrize("name", FOUR)
def test_a_file_size_limit_of_0_keeps_an_existing_output_exactly(work, name, existing):
    (work / "in.txt").write_bytes(SEVERAL_BLOCKS)
    if existing:
        (work / "OUT").write_bytes(OLD)
    r = shell(f"ulimit -f 0; exec {name} in.txt OUT {' '.join(pause(name))}", cwd=work)
    assert r.returncode == 101
    assert r.stdout == runtime_error(101)
    if existing:
        assert (work / "OUT").read_bytes() == OLD
    else:
        assert not (work / "OUT").exists()  # not a byte written
    assert new_files(work, "in.txt", "OUT") == []


@pytest.mark.parametrize("error, code", [("EXDEV", 31), ("EACCES", 5), ("EIO", 162)])
@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
def test_a_rename_that_fails_is_a_runtime_error_with_the_old_output_kept(work, existing,
                                                                          error, code):
    need("strace")
    if existing:
        (work / "OUT").write_bytes(OLD)
    r = strace("-e", f"inject=rename,renameat,renameat2:error={error}", program("txt2bat"),
               "in.txt", "OUT", cwd=work)
    assert r.returncode == code
    assert r.stdout == runtime_error(code)
    assert b"pomyslnie" not in r.stderr  # no success before the name is taken
    if existing:
        assert (work / "OUT").read_bytes() == OLD
    else:
        assert not (work / "OUT").exists()
    assert new_files(work, "in.txt", "OUT") == []


def test_the_text_put_under_the_name_before_the_rename_is_refused(work):
    # The ask about OUT before the rename (the second, after the one of the
    # open) is held up; meanwhile the output's name becomes a link to the
    # text, which the ask then finds there.
    need("strace")
    (work / "OUT").write_bytes(OLD)
    p = subprocess.Popen(["strace", "-f", "-o", "/dev/null", "-P", "OUT", "-e",
                          "inject=newfstatat:delay_enter=700000:when=2",
                          program("txt2bat"), "in.txt", "OUT"], cwd=work,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, start_new_session=True, env=TRACED)
    time.sleep(0.35)
    os.unlink(work / "OUT")
    os.symlink("in.txt", work / "OUT")
    out, _ = p.communicate(timeout=30)
    assert p.returncode == 5
    assert out == runtime_error(5)
    assert (work / "in.txt").read_bytes() == EXAMPLE
    assert os.readlink(work / "OUT") == "in.txt"
    assert new_files(work, "in.txt", "OUT") == []


SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1,
           signal.SIGALRM, signal.SIGUSR2, signal.SIGPIPE, signal.SIGXCPU]


def test_a_random_signal_at_a_random_moment_leaves_the_old_output_or_the_whole_new_one(
        tmp_path):
    rng = random.Random(24)
    text = SEVERAL_BLOCKS * 500  # some milliseconds of work
    (tmp_path / "in.txt").write_bytes(text)
    expected = {name: reference(name, text[:10000] if name == "txt2com" else text,
                                tmp_path / "ref") for name in FOUR}
    (tmp_path / "com.txt").write_bytes(text[:10000])
    for run_number in range(80):
        name = FOUR[run_number % 4]
        existing = run_number % 8 < 4
        work = tmp_path / f"run{run_number}"
        work.mkdir()
        if existing:
            (work / "OUT").write_bytes(OLD)
        source = tmp_path / ("com.txt" if name == "txt2com" else "in.txt")
        p = subprocess.Popen([program(name), str(source), "OUT", *pause(name)], cwd=work,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
        time.sleep(rng.uniform(0, 0.03))
        sig = rng.choice(SIGNALS)
        try:
            p.send_signal(sig)
        except ProcessLookupError:
            pass
        p.wait(timeout=60)
        what = f"run {run_number}: {name}, {'existing' if existing else 'new'}, {sig!r}"
        left = (work / "OUT").read_bytes() if (work / "OUT").exists() else None
        if p.returncode == 0:
            assert left == expected[name], what
        elif existing:
            assert left == OLD, what
        else:
            # A signal after the last write, before the rename, keeps the
            # whole new output under its name.
            assert left is None or left == expected[name] or (
                len(left) % 128 == 0 and expected[name].startswith(left)), what
        assert os.listdir(work) in (["OUT"], []), what


@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
def test_thirty_runs_at_once_on_one_name_leave_one_whole_output(tmp_path, existing):
    texts = [b"".join(b"run %d line %d\r\n" % (n, i) for i in range(200 + 7 * n))
             for n in range(30)]
    outputs = set()
    for n, text in enumerate(texts):
        (tmp_path / f"t{n}.txt").write_bytes(text)
        outputs.add(reference("txt2bat", text, tmp_path / "ref"))
    for round_number in range(5):
        work = tmp_path / f"round{round_number}"
        work.mkdir()
        if existing:
            (work / "out").write_bytes(OLD)
        runs = [subprocess.Popen([program("txt2bat"), str(tmp_path / f"t{n}.txt"), "out"],
                                 cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=True)
                for n in range(30)]
        assert [p.wait(timeout=60) for p in runs] == [0] * 30
        assert (work / "out").read_bytes() in outputs, round_number
        assert os.listdir(work) == ["out"]


def test_a_replaced_output_keeps_its_mode_owner_and_group(work):
    (work / "OUT").write_bytes(OLD)
    os.chmod(work / "OUT", 0o640)
    owner = (65534, 65534) if os.geteuid() == 0 else (os.geteuid(), os.getegid())
    os.chown(work / "OUT", *owner)
    before = os.stat(work / "OUT")
    r = run("txt2bat", "in.txt", "OUT", cwd=work)
    assert r.returncode == 0
    after = os.stat(work / "OUT")
    assert after.st_ino != before.st_ino  # a new file took the name
    assert (after.st_mode & 0o7777, after.st_uid, after.st_gid) == (0o640, *owner)
    assert (work / "OUT").read_bytes() == reference("txt2bat", EXAMPLE, work / "ref")


def test_a_new_output_gets_the_normal_attributes(work):
    r = shell("umask 027; exec txt2bat in.txt OUT", cwd=work)
    assert r.returncode == 0
    assert os.stat(work / "OUT").st_mode & 0o7777 == 0o640


@pytest.mark.parametrize("target", ["old.bat", "sub/old.bat", "../elsewhere/old.bat"])
def test_a_symbolic_link_stays_a_link_and_the_file_it_names_is_replaced(work, target):
    os.makedirs(work / "links" / "sub")
    os.makedirs(work / "elsewhere")
    (work / "links" / target).write_bytes(OLD)
    os.symlink(target, work / "links" / "out.bat")
    os.symlink("out.bat", work / "links" / "second")  # a chain of two
    for name in ["out.bat", "second"]:
        r = run("txt2bat", "../in.txt", name, cwd=work / "links")
        assert r.returncode == 0
        assert os.path.islink(work / "links" / "out.bat")
        assert os.readlink(work / "links" / "out.bat") == target
        assert (work / "links" / target).read_bytes() == reference("txt2bat", EXAMPLE,
                                                                   work / "ref")
        (work / "links" / target).write_bytes(OLD)
    folder = os.path.dirname(os.path.normpath(work / "links" / target))
    assert new_files(folder, os.path.basename(target), "out.bat", "second", "sub") == []


def test_a_link_to_nothing_makes_the_file_it_names(work):
    os.symlink("made.bat", work / "out.bat")
    r = run("txt2bat", "in.txt", "out.bat", cwd=work)
    assert r.returncode == 0
    assert os.path.islink(work / "out.bat")
    assert (work / "made.bat").read_bytes() == reference("txt2bat", EXAMPLE, work / "ref")


def test_an_output_of_two_names_is_written_in_place_and_both_show_the_new_text(work):
    (work / "OUT").write_bytes(OLD)
    os.link(work / "OUT", work / "other")
    inode = os.stat(work / "OUT").st_ino
    r = run("txt2bat", "in.txt", "OUT", cwd=work)
    assert r.returncode == 0
    expected = reference("txt2bat", EXAMPLE, work / "ref")
    assert (work / "OUT").read_bytes() == expected == (work / "other").read_bytes()
    assert os.stat(work / "OUT").st_ino == inode
    assert new_files(work, "in.txt", "OUT", "other", "ref") == []


def as_someone_else(command):
    """COMMAND run by a user who may not write the test's folders: nobody,
    when the tests run as root."""
    if os.geteuid() == 0:
        need("setpriv")
        return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", *command]
    return command


def test_an_output_whose_folder_takes_no_new_file_is_written_in_place(work):
    import shutil
    import tempfile
    # A folder that the other user can reach, holding the text.
    open_work = tempfile.mkdtemp(prefix="txt2-fixed-")
    os.chmod(open_work, 0o755)
    shutil.copy(work / "in.txt", open_work)
    work = type(work)(open_work)
    folder = work / "fixed"
    folder.mkdir()
    (folder / "OUT").write_bytes(OLD)
    os.chmod(work / "in.txt", 0o644)
    os.chmod(folder / "OUT", 0o666)  # the file may be written, its folder not
    os.chmod(folder, 0o555)
    try:
        r = subprocess.run(as_someone_else([program("txt2bat"), str(work / "in.txt"),
                                            str(folder / "OUT")]),
                           capture_output=True, stdin=subprocess.DEVNULL,
                           start_new_session=True, timeout=60)
        assert r.returncode == 0, r.stderr
        assert (folder / "OUT").read_bytes() == reference("txt2bat", EXAMPLE, work / "ref")
        assert os.listdir(folder) == ["OUT"]
        # A new output there cannot be made: the failure screen, with 5.
        r = subprocess.run(as_someone_else([program("txt2bat"), str(work / "in.txt"),
                                            str(folder / "NEW")]),
                           capture_output=True, stdin=subprocess.DEVNULL,
                           start_new_session=True, timeout=60)
        assert r.returncode == 5
        assert os.listdir(folder) == ["OUT"]
    finally:
        os.chmod(folder, 0o755)
        shutil.rmtree(open_work)


# What a replacement must keep of the old file: content aside, all that
# stat, the ACL and the extended attributes tell of it.
def kept(path):
    info = os.stat(path)
    acl = subprocess.run(["getfacl", "-cp", str(path)], capture_output=True).stdout
    attributes = subprocess.run(["getfattr", "-d", "-m", "-", "--absolute-names", str(path)],
                                capture_output=True).stdout
    return (info.st_mode, info.st_uid, info.st_gid, acl, attributes)


def kept_tools():
    need("getfacl")
    need("setfacl")
    need("getfattr")
    need("setfattr")


def needs_root():
    if os.geteuid() != 0:
        pytest.skip("runs programs as other users, which needs root")
    need("setpriv")


@pytest.fixture
def shared(tmp_path):
    """A folder every user may reach and read (the test's own are not),
    holding the example text as in.txt."""
    import shutil
    import tempfile
    folder = type(tmp_path)(tempfile.mkdtemp(prefix="txt2-shared-"))
    os.chmod(folder, 0o755)
    (folder / "in.txt").write_bytes(EXAMPLE)
    os.chmod(folder / "in.txt", 0o644)
    yield folder
    if shutil.which("chattr"):
        subprocess.run(["chattr", "-R", "-a", str(folder)], capture_output=True)
    for root, dirs, _ in os.walk(folder):
        for d in dirs:
            os.chmod(os.path.join(root, d), 0o755)
    shutil.rmtree(folder)


def as_user(uid, command, groups=()):
    """COMMAND run as user UID (its group the same number) and GROUPS."""
    group_list = ",".join(str(g) for g in groups)
    return ["setpriv", f"--reuid={uid}", f"--regid={uid}",
            f"--groups={group_list}" if groups else "--clear-groups", *command]


def run_as(uid, name, *args, cwd, groups=()):
    return subprocess.run(as_user(uid, [program(name), *args], groups), cwd=cwd,
                          capture_output=True, stdin=subprocess.DEVNULL, start_new_session=True,
                          timeout=60)


def hidden_name_open(command, cwd):
    """Which openat of a run makes the new file (strace's `when` for it)."""
    lines = [line for line in traced("openat", command, cwd) if "openat(" in line]
    made = [n for n, line in enumerate(lines, 1) if "O_EXCL" in line]
    assert made, lines
    return made[0]


CANNOT_MAKE = ["EIO", "ENOSPC", "EDQUOT", "EMFILE", "ENFILE", "ENAMETOOLONG", "EROFS", "EACCES",
               "EPERM", "ENOENT", "ELOOP", "EINVAL", "EOPNOTSUPP"]


@pytest.mark.parametrize("error", CANNOT_MAKE)
def test_a_new_file_that_cannot_be_made_keeps_an_existing_output_exactly(work, error):
    # Whatever keeps the new file from being made, the old output is never
    # written in place instead: the run ends, and a second run the same.
    need("strace")
    (work / "in.txt").write_bytes(SEVERAL_BLOCKS * 20)
    (work / "OUT").write_bytes(OLD)
    command = [program("txt2bat"), "in.txt", "OUT"]
    when = hidden_name_open(command, work)
    (work / "OUT").write_bytes(OLD)
    for _ in range(2):
        r = strace("-e", "trace=openat", "-e", f"inject=openat:error={error}:when={when}",
                   *command, cwd=work)
        assert r.returncode not in (0, 255), r.stderr
        assert b"pomyslnie" not in r.stderr
        assert (work / "OUT").read_bytes() == OLD
        assert new_files(work, "in.txt", "OUT") == []


@pytest.mark.parametrize("error", ["EIO", "ENOSPC", "EMFILE", "EDQUOT", "ENFILE"])
@pytest.mark.parametrize("name", ["txt2bat", "txt2com"])
def test_a_failure_at_any_open_keeps_an_existing_output_exactly(work, name, error):
    need("strace")
    (work / "in.txt").write_bytes(SEVERAL_BLOCKS)
    expected = reference(name, SEVERAL_BLOCKS, work / "ref")
    command = [program(name), "in.txt", "OUT", *pause(name)]
    opens = sum(1 for line in traced("openat", command, work) if "openat(" in line)
    for when in range(1, opens + 1):
        for _ in range(2):
            (work / "OUT").write_bytes(OLD)
            r = strace("-e", "trace=openat", "-e", f"inject=openat:error={error}:when={when}",
                       *command, cwd=work)
            assert (work / "OUT").read_bytes() == (expected if r.returncode == 0 else OLD), when
            assert new_files(work, "in.txt", "OUT", "ref") == [], when


@pytest.mark.parametrize("name", FOUR)
@pytest.mark.parametrize("limits", ["ulimit -n 5", "ulimit -n 5; ulimit -f 200"])
def test_descriptors_used_up_keep_an_existing_output_exactly(work, name, limits):
    (work / "in.txt").write_bytes(b"x" * 300000 if name != "txt2com" else SEVERAL_BLOCKS)
    (work / "OUT").write_bytes(OLD)
    for _ in range(2):
        # Redirections without exec: bash needs spare descriptors for them.
        r = subprocess.run(["bash", "-c", f"{limits}; {program(name)} in.txt OUT "
                            f"{' '.join(pause(name))} </dev/null"], cwd=work,
                           capture_output=True, timeout=60, start_new_session=True)
        assert r.returncode == 4, r.stderr
        assert (work / "OUT").read_bytes() == OLD
        assert new_files(work, "in.txt", "OUT") == []


def decorated_output(path, mode=0o640):
    """An old output with an ACL naming another user and a user attribute."""
    path.write_bytes(OLD)
    os.chmod(path, mode)
    subprocess.run(["setfacl", "-m", "u:65534:rw-,g::r--", str(path)], check=True)
    subprocess.run(["setfattr", "-n", "user.note", "-v", "kept", str(path)], check=True)


# Every call by which the new file is made and given what the old one had,
# each failing in turn.
REPLACEMENT_CALLS = ["faccessat2", "statx", "openat", "fchown", "flistxattr", "fgetxattr",
                     "fsetxattr", "fremovexattr", "fchmod", "close", "renameat", "unlinkat",
                     "readlink"]


@pytest.mark.parametrize("owner", [None, 4242], ids=["own file", "another user's file"])
@pytest.mark.parametrize("error", ["EIO", "ENOSPC", "EPERM", "EACCES"])
@pytest.mark.parametrize("call", REPLACEMENT_CALLS)
def test_each_call_of_the_replacement_failing_loses_nothing_of_the_old_file(work, call, error,
                                                                             owner):
    # The run completes with everything the old file had, written in place
    # where the system refused something the new file needed; or it ends
    # with the old file as it was. Never a file left beside it, but where
    # a removal failed, and then the run does not end with 0.
    need("strace")
    kept_tools()
    (work / "in.txt").write_bytes(SEVERAL_BLOCKS)
    expected = reference("txt2bat", SEVERAL_BLOCKS, work / "ref")
    # A folder's default ACL, which a new file there would get.
    subprocess.run(["setfacl", "-d", "-m", "u:65534:rwx", str(work)], check=True)
    def old_output():
        decorated_output(work / "OUT")
        if owner is not None:
            # Root gives a file of another user's back to that user.
            needs_root()
            os.chown(work / "OUT", owner, owner + 1)
            os.chmod(work / "OUT", 0o2640)
    old_output()
    before = kept(work / "OUT")
    command = [program("txt2bat"), "in.txt", "OUT"]
    calls = sum(1 for line in traced(call, command, work) if f"{call}(" in line)
    for when in range(1, calls + 1):
        old_output()
        r = strace("-e", f"trace={call}", "-e", f"inject={call}:error={error}:when={when}",
                   *command, cwd=work)
        left = (work / "OUT").read_bytes()
        assert kept(work / "OUT") == before, (when, r.stderr)
        if r.returncode == 0:
            assert left == expected, when
            assert r.stderr.endswith(b"Konwersja zostala zakonczona pomyslnie.\r\n")
        else:
            assert left == OLD, when
            assert b"pomyslnie" not in r.stderr
        if call != "unlinkat" or r.returncode == 0:
            assert new_files(work, "in.txt", "OUT", "ref") == [], (when, r.returncode)
        for name in new_files(work, "in.txt", "OUT", "ref"):
            os.unlink(work / name)


def test_an_acl_and_user_attributes_are_carried_over_and_no_default_acl_added(work):
    kept_tools()
    subprocess.run(["setfacl", "-d", "-m", "u:65534:rwx", str(work)], check=True)
    decorated_output(work / "OUT")
    (work / "PLAIN").write_bytes(OLD)
    subprocess.run(["setfacl", "-b", str(work / "PLAIN")], check=True)
    os.chmod(work / "PLAIN", 0o600)
    expected = reference("txt2bat", EXAMPLE, work / "ref")
    for name in ["OUT", "PLAIN"]:
        before, inode = kept(work / name), os.stat(work / name).st_ino
        r = run("txt2bat", "in.txt", name, cwd=work)
        assert r.returncode == 0
        assert (work / name).read_bytes() == expected
        assert os.stat(work / name).st_ino != inode  # replaced by a new file
        assert kept(work / name) == before, name


def test_the_owner_keeps_acl_attributes_and_set_id_bits_when_replacing(shared):
    # As a user who owns the file and its folder: the kernel clears set-id
    # bits at a write of theirs, so they are given once more after it.
    needs_root()
    kept_tools()
    user = 4242
    os.chown(shared, user, user)
    expected = reference("txt2bat", EXAMPLE, shared / "ref")
    cases = {"suid": 0o4755, "sgid": 0o2750, "both": 0o6711, "sticky": 0o1644, "acl": 0o640}
    for name, mode in cases.items():
        path = shared / name
        if name == "acl":
            decorated_output(path)
        else:
            path.write_bytes(OLD)
        os.chown(path, user, user)
        os.chmod(path, mode)
        before, inode = kept(path), os.stat(path).st_ino
        r = run_as(user, "txt2bat", "in.txt", name, cwd=shared)
        assert r.returncode == 0, r.stderr
        assert path.read_bytes() == expected
        assert os.stat(path).st_ino != inode, name
        assert kept(path) == before, name
    assert new_files(shared, "in.txt", "ref", *cases) == []


def test_root_keeps_another_users_owner_group_and_set_id_bits(work):
    needs_root()
    kept_tools()
    decorated_output(work / "OUT", 0o6750)
    os.chown(work / "OUT", 4242, 4343)
    os.chmod(work / "OUT", 0o6750)
    before, inode = kept(work / "OUT"), os.stat(work / "OUT").st_ino
    r = run("txt2bat", "in.txt", "OUT", cwd=work)
    assert r.returncode == 0
    assert os.stat(work / "OUT").st_ino != inode
    assert kept(work / "OUT") == before


def test_a_file_that_cannot_be_given_back_exactly_is_written_in_place(shared):
    # Someone else's file, written by a member of its group; the owner's
    # own file in a group the owner is not in; a file in a sticky folder
    # of another user's; a file in an append-only folder. Each is updated
    # where it is, and no user or group gains any access.
    needs_root()
    kept_tools()
    user, group = 4242, 4343
    expected = reference("txt2bat", EXAMPLE, shared / "ref")
    (shared / "mine").mkdir()
    os.chown(shared / "mine", user, user)
    (shared / "sticky").mkdir()
    os.chmod(shared / "sticky", 0o1777)
    cases = [
        # (folder, owner, group, mode, who runs, their groups)
        ("mine", 65534, group, 0o660, user, [group]),
        ("mine", user, group, 0o640, user, []),
        ("sticky", 4444, 4444, 0o666, user, []),
    ]
    for number, (folder, owner, file_group, mode, runner, groups) in enumerate(cases):
        path = shared / folder / f"out{number}"
        path.write_bytes(OLD)
        os.chown(path, owner, file_group)
        os.chmod(path, mode)
        before, inode = kept(path), os.stat(path).st_ino
        r = run_as(runner, "txt2bat", "../in.txt", path.name, cwd=shared / folder, groups=groups)
        assert r.returncode == 0, (number, r.stderr)
        assert path.read_bytes() == expected, number
        assert (os.stat(path).st_ino, kept(path)) == (inode, before), number
    assert sorted(os.listdir(shared / "mine")) == ["out0", "out1"]
    assert os.listdir(shared / "sticky") == ["out2"]
    # An append-only folder takes the new file but no rename and no removal.
    (shared / "append").mkdir()
    (shared / "append" / "OUT").write_bytes(OLD)
    need("chattr")
    if subprocess.run(["chattr", "+a", str(shared / "append")],
                      capture_output=True).returncode != 0:
        return  # a file system without the attribute
    inode = os.stat(shared / "append" / "OUT").st_ino
    r = run("txt2bat", "../in.txt", "OUT", cwd=shared / "append")
    assert r.returncode == 0, r.stderr
    assert (shared / "append" / "OUT").read_bytes() == expected
    assert os.stat(shared / "append" / "OUT").st_ino == inode
    # A new output there is made under its name at once: a file of a name
    # of its own could neither take the output's name nor be removed.
    for name, args in [("txt2bat", ["NEW.BAT"]), ("txt2com", ["NEW.COM", "0"])]:
        r = run(name, "../in.txt", *args, cwd=shared / "append")
        assert r.returncode == 0, (name, r.stderr)
        assert b"Konwersja zostala zakonczona pomyslnie." in r.stderr or name == "txt2com"
    assert (shared / "append" / "NEW.BAT").read_bytes() == expected
    assert sorted(os.listdir(shared / "append")) == ["NEW.BAT", "NEW.COM", "OUT"]


def test_a_file_bound_over_the_output_is_written_in_place(work):
    # mount --bind puts a file over the output's name: no rename may take
    # that name, on the same file system or not.
    needs_root()
    (work / "source").write_bytes(OLD)
    (work / "out.bat").write_bytes(b"")
    os.mkdir(work / "ref")
    if subprocess.run(["mount", "--bind", str(work / "source"), str(work / "out.bat")],
                      capture_output=True).returncode != 0:
        pytest.skip("no bind mount here")
    try:
        r = run("txt2bat", "in.txt", "out.bat", cwd=work)
    finally:
        subprocess.run(["umount", str(work / "out.bat")], check=True)
    assert r.returncode == 0, r.stderr
    assert (work / "source").read_bytes() == reference("txt2bat", EXAMPLE, work / "ref")
    assert sorted(os.listdir(work)) == ["in.txt", "out.bat", "ref", "source"]


@pytest.mark.parametrize("where", ["second hard link", "folder taking no new file"])
def test_ctrl_c_before_the_first_block_leaves_an_output_in_place_as_it_was(shared, where):
    # The text comes through a pipe; Ctrl-C comes while it is read, with
    # more than a block of the output waiting: not a byte of it is written.
    old = b"o" * 500
    (shared / "fixed").mkdir()
    out = shared / "fixed" / "out.bat"
    out.write_bytes(old)
    command = [program("txt2bat"), "", str(out)]
    if where == "second hard link":
        os.link(out, shared / "fixed" / "other")
    else:
        needs_root()
        os.chmod(out, 0o666)
        os.chmod(shared / "fixed", 0o555)
        command = as_user(4242, command)
    p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, start_new_session=True)
    p.stdin.write(b"a line of the text\r\n" * 200)
    p.stdin.flush()
    time.sleep(0.5)
    p.send_signal(signal.SIGINT)
    p.communicate(timeout=20)
    assert p.returncode == -signal.SIGINT
    assert out.read_bytes() == old


@pytest.mark.parametrize("name", ["txt2bat", "txt2com"])
def test_one_fifo_as_text_and_output_is_refused_with_5(work, name):
    os.mkfifo(work / "ff")
    r = run(name, "ff", "ff", *pause(name), cwd=work, timeout=20)
    assert r.returncode == 5
    assert b"Blad dysku lub plik ff jest otwarty przez inny program" in r.stderr
    assert sorted(os.listdir(work)) == ["ff", "in.txt"]


def test_a_fifo_text_still_waits_for_its_writer(work):
    os.mkfifo(work / "ff")
    p = start("txt2bat", "ff", "out.bat", cwd=work)
    time.sleep(0.5)
    assert p.poll() is None  # waiting for a writer
    with open(work / "ff", "wb") as f:
        f.write(EXAMPLE)
    p.communicate(timeout=20)
    assert p.returncode == 0
    assert (work / "out.bat").read_bytes() == reference("txt2bat", EXAMPLE, work / "ref")


@pytest.mark.parametrize("error, code", [("EIO", 162), ("ENOMEM", 8), ("EACCES", 5)])
@pytest.mark.parametrize("target", ["old.bat", "missing.bat"])
def test_a_link_that_cannot_be_read_stays_a_link(work, target, error, code):
    need("strace")
    if target == "old.bat":
        (work / target).write_bytes(OLD)
    os.symlink(target, work / "out.bat")
    r = strace("-e", f"inject=readlink:error={error}", program("txt2bat"), "in.txt", "out.bat",
               cwd=work)
    assert r.returncode == code
    assert os.readlink(work / "out.bat") == target
    assert (work / "old.bat").exists() == (target == "old.bat")
    if target == "old.bat":
        assert (work / "old.bat").read_bytes() == OLD
    assert new_files(work, "in.txt", "out.bat", "old.bat") == []


@pytest.mark.parametrize("existing", [True, False], ids=["existing", "new"])
@pytest.mark.parametrize("name", FOUR)
def test_a_failed_close_never_leaves_a_partial_last_block(work, name, existing):
    need("strace")
    # Several large blocks for a line converter, less for a COM program.
    text = SEVERAL_BLOCKS * (4 if name == "txt2com" else 30)
    (work / "in.txt").write_bytes(text)
    expected = reference(name, text, work / "ref")
    assert len(expected) % 128 != 0
    command = [program(name), "in.txt", "OUT", *pause(name)]
    calls = sum(1 for line in traced("close", command, work) if "close(" in line)
    for error in ["EIO", "ENOSPC"]:
        for when in range(1, calls + 1):
            if existing:
                (work / "OUT").write_bytes(OLD)
            elif (work / "OUT").exists():
                os.unlink(work / "OUT")
            r = strace("-e", "trace=close", "-e", f"inject=close:error={error}:when={when}",
                       *command, cwd=work)
            check_left(work, name, existing, r.returncode, expected)
            if r.returncode != 0:
                assert b"pomyslnie" not in r.stderr


def test_a_name_of_300_bytes_is_opened_whole(work):
    folder = work / ("ą" * 100)
    folder.mkdir()
    text = folder / ("ż" * 60 + ".txt")
    out = folder / ("ę" * 60 + ".bat")
    text.write_bytes(EXAMPLE)
    relative = os.path.relpath(text, work)
    assert len(relative.encode()) > 300
    r = run("txt2bat", relative, os.path.relpath(out, work), cwd=work)
    assert r.returncode == 0, r.stderr
    assert out.read_bytes() == reference("txt2bat", EXAMPLE, work / "ref")


def test_a_made_file_that_cannot_be_removed_is_no_success(work):
    # txt2com opens its output a second time; the first new file cannot
    # be removed: the run says so with the error, never with 0.
    need("strace")
    r = strace("-e", "inject=unlinkat:error=EIO:when=1", program("txt2com"), "in.txt", "c.com",
               "0", cwd=work)
    assert (r.returncode, r.stdout) == (162, runtime_error(162))
    assert not (work / "c.com").exists()
