"""Shared helpers for the whole-program tests: where the built programs are,
and how to run one without a terminal."""
import os
import shutil
import subprocess

import pytest

BIN = os.environ.get("TXT2_BIN", os.path.join(os.path.dirname(__file__), "..", "build", "programs"))


def built_programs(folder):
    """The names of the programs, as the build lists them beside them."""
    with open(os.path.join(folder, "programs.txt"), encoding="ascii") as f:
        return f.read().split()


PROGRAMS = built_programs(BIN)
LINE_CONVERTERS = [name for name in PROGRAMS if name != "txt2com"]
EXAMPLE = b"Ala ma kota\r\n\r\nOla ma psa\r\n"


def program(name):
    path = os.path.join(BIN, name)
    if not os.path.exists(path):
        pytest.fail(f"{path} is not built")
    return path


def run(name, *args, cwd=None, stdin=subprocess.DEVNULL, input=None, timeout=60):
    """Runs a program in a new session, so that it finds no terminal: its
    screen is then standard error and its keys standard input."""
    if input is not None:
        stdin = None
    return subprocess.run([program(name), *args], cwd=cwd, stdin=stdin, input=input,
                          capture_output=True, timeout=timeout, start_new_session=True)


def programs_on_path(**variables):
    """The environment with the built programs first on PATH, and VARIABLES."""
    return dict(os.environ, PATH=os.path.abspath(os.path.dirname(program("txt2com"))) + ":" +
                os.environ["PATH"], **variables)


def shell(command, cwd=None, input=None, timeout=60):
    """Runs a command line by sh, with the programs on its PATH, in a new
    session as run does."""
    return subprocess.run(["sh", "-c", command], cwd=cwd, env=programs_on_path(), input=input,
                          stdin=subprocess.DEVNULL if input is None else None,
                          capture_output=True, timeout=timeout, start_new_session=True)


@pytest.fixture
def work(tmp_path):
    """A folder holding the example text as in.txt."""
    (tmp_path / "in.txt").write_bytes(EXAMPLE)
    return tmp_path


def need(tool):
    """Skips the test when `tool` is not installed; fails it where every
    tool was asked for (scripts/test sets TXT2_TOOLS_REQUIRED)."""
    if shutil.which(tool) is None:
        if os.environ.get("TXT2_TOOLS_REQUIRED"):
            pytest.fail(f"{tool} is not installed")
        pytest.skip(f"{tool} is not installed")


def dosbox(folder, commands):
    """Runs DOS commands in DOSBox with `folder` as drive C:, headless."""
    need("dosbox")
    conf = folder / "dosbox.conf"
    conf.write_text("[sdl]\noutput=surface\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                    "[dos]\nkeyboardlayout=none\n[autoexec]\n"
                    f"mount c \"{folder}\"\nc:\n" + "\n".join(commands) + "\nexit\n")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    subprocess.run(["dosbox", "-conf", str(conf), "-noconsole"], env=env, timeout=300,
                   stdin=subprocess.DEVNULL, capture_output=True, start_new_session=True,
                   check=True)


def pause_word(name):
    """The pause argument that txt2com takes after the names: pause 0. The line
    converters take none, and refuse a word past their two names."""
    return ["0"] if name == "txt2com" else []


def mounted_tmpfs(mount, options):
    """A tmpfs of OPTIONS mounted at MOUNT while the fixture that yields
    from this lasts (root only)."""
    mount.mkdir()
    if os.geteuid() != 0:
        pytest.skip("mounting a small tmpfs needs root")
    if subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", str(mount)],
                      capture_output=True).returncode != 0:
        pytest.skip("this machine does not allow mounting a tmpfs")
    yield mount
    subprocess.run(["umount", str(mount)], check=True)


@pytest.fixture
def small_disk(tmp_path):
    """A 64 KiB file system, mounted for the test (root only)."""
    yield from mounted_tmpfs(tmp_path / "disk", "size=64k")
