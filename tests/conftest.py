"""Shared helpers for the whole-program tests: where the built programs are,
and how to run one without a terminal."""
import os
import re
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


def text_lines(text):
    """The lines a converter sees, by the line rules of the programs: a line
    ends at CR LF, CR or LF, the text at SUB, and there is always a line."""
    text = text.split(b"\x1a")[0]
    lines, rest = [], text
    while True:
        end = re.search(rb"\r\n?|\n", rest)
        if end is None:
            lines.append(rest)
            break
        lines.append(rest[:end.start()])
        rest = rest[end.end():]
        if not rest:
            break
    return lines


def dos_text(text):
    """The text as a DOS editor saves it: every lone LF preceded by a CR."""
    return re.sub(rb"(?<!\r)\n", b"\r\n", text)


def pause_word(name):
    """The pause argument that txt2com takes after the names: pause 0. The line
    converters take none, and refuse a word past their two names."""
    return ["0"] if name == "txt2com" else []


def com_image(text, pause):
    """The COM image of a text, or None when it is larger than 65,024 bytes."""
    delay = bytes([0xB4, 0x86, 0xB9, pause, 0x00, 0xCD, 0x15]) if pause else b""
    kept = dos_text(text[:1] + text[1:].split(b"\x1a")[0]) if text else b"\x1a"
    image = b"".join(bytes([0xB4, 0x02, 0xB2, c, 0xCD, 0x21]) + delay for c in kept) + \
        bytes([0xB4, 0x4C, 0xCD, 0x21])
    return image if len(image) <= 65024 else None


# The line under a run-time error's own, the error in words, by its number.
RUNTIME_CAUSES = {
    2: b"Nie ma takiego pliku: sprawdz nazwe",
    3: b"Nie ma takiego folderu albo nazwa jest za dluga: sprawdz sciezke",
    5: b"Brak dostepu do pliku",
    6: b"Standardowe wejscie lub wyjscie jest zamkniete (program uruchomiono bez niego)",
    8: b"Brak pamieci",
    13: b"Tekst nie jest w UTF-8: tekst w stronie kodowej DOS konwertuj bez --codepage",
    31: b"Blad systemu, ktory nie ma numeru w DOS",
    32: b"Potok jest zamkniety albo plik jest otwarty przez inny program",
    101: b"Dysk jest pelny (albo plik przekroczyl limit rozmiaru, ulimit -f)",
    150: b"Dysk jest tylko do odczytu",
    152: b"Naped nie jest gotowy",
    162: b"Blad odczytu lub zapisu urzadzenia",
    215: b"Za duzo linii: licznik linii przekroczyl 32767",
}


def runtime_error(number, cause=None):
    """The run-time error line and, under it, its cause: `cause`, or the
    words of its number."""
    return (b"Runtime error %03d at 0000:0000.\r\n" % number +
            (cause if cause is not None else RUNTIME_CAUSES[number]) + b"\r\n")


def not_utf8(line):
    """The cause of 013 with --codepage: the line that is not UTF-8."""
    return (b"Linia %d tekstu nie jest w UTF-8: tekst w stronie kodowej DOS konwertuj bez "
            b"--codepage" % line)


def too_many_lines(label, text_lines, at_least=False):
    """The cause of 215 without --exact: the limit of the target's file and
    the text lines counted."""
    fixed = {"CPP": 8, "PAS": 5, "BAS": 0, "BAT": 1, "KVT": 1, "LOG": 1}[label]
    words = b"Plik %s miesci najwyzej %d linii tekstu" % (label.encode(), 32767 - fixed)
    if fixed:
        words += b" (32767 z liniami stalymi)"
    return words + b", a tekst ma ich " + (b"co najmniej " if at_least else b"") + \
        str(text_lines).encode()


# The line under each failure screen's message: why the open failed.
OPEN_CAUSES = {
    "no file": b"Nie ma takiego pliku: sprawdz nazwe",
    "no folder": b"Nie ma takiego folderu: sprawdz sciezke",
    "folder": b"To jest folder, a nie plik: podaj nazwe pliku",
    "the text": b"To ten sam plik co tekst: zapis zniszczylby tekst; podaj inna nazwe",
    "unreadable": b"Brak uprawnien do czytania pliku",
    "unwritable": b"Brak uprawnien do zapisu pliku",
    "no new file": b"Brak uprawnien do utworzenia pliku w tym folderze",
    "too long": b"Nazwa jest za dluga",
    "full": b"Dysk jest pelny",
    "held": b"Plik jest otwarty przez inny program: zamknij go i sprobuj jeszcze raz",
    "closed handle": RUNTIME_CAUSES[6],
    "read-only disk": b"Dysk jest tylko do odczytu",
}


LABELS = {"txt2cpp": "CPP", "txt2pas": "PAS", "txt2bas": "BAS", "txt2bat": "BAT"}


def warning_without_exact(program, count):
    return ("Uwaga: liczba linii, ktorych plik %s nie wyswietli dokladnie: %d (opcja --exact)\r\n"
            % (LABELS[program], count)).encode()


def warning_with_exact(program, count):
    return ("Uwaga: liczba linii, ktorych plik %s nie moze wyswietlic dokladnie: %d\r\n"
            % (LABELS[program], count)).encode()
