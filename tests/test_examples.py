"""The examples of the README and the manual page, run as they are written
there, in a folder of small sample files, without a terminal unless the
example is about one; and the README's tour, run as a script on the texts in
samples/, with what it writes run where it runs. Each example must still
stand in its document word for word, so that a changed example cannot leave
its test behind."""
import os
import re
import shutil
import subprocess

import pytest

from conftest import need, program, shell
from formats import com_image, text_lines
from messages import REPORT_DONE, RUNTIME_CAUSES, not_utf8, report, runtime_error

ROOT = os.path.join(os.path.dirname(__file__), "..")
NOTES = b"Ala ma kota\r\n\r\nOla ma psa\r\n"
HELLO = b"Witaj!\r\n"
LONG = b"a line of text\r\n" * 20000
REPORT = b"Konwerter plikow tekstowych na pliki BAT v 1.0\r\n\r\n" + report("notes.bat", 4)
NOTES_BAT = b"@echo off\r\necho Ala ma kota\r\necho.\r\necho Ola ma psa\r\n"
PAS_OF_NOTHING = b"Program Text_wyswietlany;\r\nUSES Crt,DOS;\r\nBEGIN\r\nWRITELN('');\r\n\r\nEND.\r\n"


def readme():
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        return f.read()


def manual(section=""):
    """The manual page's text (or one section of it) with the requests and
    roff escapes the examples use undone."""
    with open(os.path.join(ROOT, "man", "txt2.1"), encoding="utf-8") as f:
        text = f.read()
    if section:
        text = text.split(".SH " + section + "\n", 1)[1].split("\n.SH ", 1)[0]
    text = re.sub(r"\\\[u([0-9A-F]{4})\]", lambda m: chr(int(m.group(1), 16)), text)
    text = text.replace("\\(dq", '"').replace("\\-", "-").replace("\\e", "\\")
    return re.sub(r"^\.[A-Z]+ ", "", text, flags=re.M)


DOCUMENTS = {"README": readme, "manual": manual}


@pytest.fixture
def work(tmp_path):
    (tmp_path / "notes.txt").write_bytes(NOTES)
    (tmp_path / "-notes.txt").write_bytes(NOTES)
    (tmp_path / "hello.txt").write_bytes(HELLO)
    (tmp_path / "long.txt").write_bytes(LONG)
    (tmp_path / "latin2.txt").write_bytes(b"za\xbf\xf3\xb3\xe6\r\n")  # ISO 8859-2
    shutil.copytree(os.path.join(ROOT, "samples"), tmp_path / "samples")
    shutil.copy(tmp_path / "samples" / "cena.txt", tmp_path)
    (tmp_path / "build").mkdir()
    os.symlink(os.path.abspath(os.path.dirname(program("txt2bat"))), tmp_path / "build" / "programs")
    return tmp_path


def first_command(work, r):
    assert r.returncode == 0
    text = (work / "samples" / "powitanie.txt").read_bytes()
    assert r.stdout == (work / "build" / "powitanie.bat").read_bytes()
    assert r.stdout == b"@echo off\r\n" + b"".join(b"echo " + line + b"\r\n" if line else b"echo.\r\n"
                                                  for line in text_lines(text))


def both_names_given(work, r):
    assert r.returncode == 0
    assert r.stderr == REPORT  # the report the README shows, and no question
    assert (work / "notes.bat").read_bytes() == NOTES_BAT


def asks_for_both_names(work, r):
    assert r.returncode == 0
    assert b"Podaj nazwe pliku tekstowego >>notes.txt\r\n" in r.stderr
    assert b"Podaj nazwe pliku PAS >>notes.pas\r\n" in r.stderr
    assert (work / "notes.pas").read_bytes().startswith(b"Program Text_wyswietlany;\r\n")


def pause_2(work, r):
    assert r.returncode == 0
    assert b"Podaj" not in r.stderr
    assert (work / "HELLO.COM").read_bytes() == com_image(HELLO, 2)


def from_the_pipe(work, r):
    assert r.returncode == 0
    assert (work / "notes.kvt").read_bytes() == \
        b"PiszL Ala ma kota\r\nPisz\r\nPiszL Ola ma psa\r\nkoniec\r\n"


def name_after_double_dash(work, r):
    # No output name: the end of input answers the question with Enter.
    assert r.returncode == 0
    assert r.stdout == NOTES_BAT


def closed_standard_output(work, r):
    assert r.returncode == 6
    assert r.stderr.endswith(b"Blad dysku lub plik /dev/stdout jest otwarty przez inny program\r\n"
                             + RUNTIME_CAUSES[6] + b"\r\n")


def stopped_by_a_closed_pipe(work, r):
    assert r.stdout == b"@echo off\r\n"
    assert r.stderr.endswith(runtime_error(32))


def help_to_a_full_device(work, r):
    assert r.returncode == 101
    assert r.stderr == runtime_error(101)


def pascal_of_nothing(work, r):
    assert r.returncode == 0
    assert r.stdout == PAS_OF_NOTHING
    assert r.stderr.endswith(b"Podaj nazwe pliku tekstowego >>\r\nPodaj nazwe pliku PAS >>\r\n" +
                             report("", 6))


def polish_for_dos(work, r):
    assert r.returncode == 0
    assert (work / "zazolc.bat").read_bytes() == \
        b"@echo off\r\necho Za\xbe\xa2\x88\x86 g\xa9\x98l\xa5 ja\xab\xe4\r\n"


def pause_0_from_a_word_that_is_no_option(work, r):
    assert r.returncode == 0
    assert (work / "HELLO.COM").read_bytes() == com_image(HELLO, 0)


def every_text_kept_from_a_slip(work, r):
    # The folder's texts: the first name the shell gives begins with "-".
    assert r.returncode == 1
    assert r.stderr.startswith(b"txt2bat: ")
    assert b"\nUzycie: txt2bat" in r.stderr
    assert (work / "notes.txt").read_bytes() == NOTES
    assert (work / "hello.txt").read_bytes() == HELLO


def runtime_error_beside_the_output(work, r):
    assert r.returncode == 13
    assert r.stderr.endswith(runtime_error(13, not_utf8(1)))
    assert b"Runtime error" not in (work / "out.bat").read_bytes()


def the_text_kept_from_itself(work, r):
    assert r.returncode == 5
    assert b"Blad dysku lub plik - jest otwarty przez inny program" in r.stderr
    assert (work / "notes.txt").read_bytes() == NOTES


EXAMPLES = [
    # (command as written, documents that show it, answers, check)
    ("build/programs/txt2bat samples/powitanie.txt build/powitanie.bat && cat build/powitanie.bat",
     ["README"], b"", first_command),
    ("txt2bat notes.txt notes.bat", ["manual"], b"", both_names_given),
    ("txt2pas", ["manual"], b"notes.txt\nnotes.pas\n", asks_for_both_names),
    ("txt2com hello.txt HELLO.COM 2", ["manual"], b"", pause_2),
    ('cat notes.txt | txt2kvt "" notes.kvt', ["manual"], b"", from_the_pipe),
    ("txt2bat -- -notes.txt", ["manual"], b"", name_after_double_dash),
    ("printf 'Zażółć gęślą jaźń\\n' | txt2bat --codepage=852 - zazolc.bat", ["manual"], b"",
     polish_for_dos),
    ("txt2bat notes.txt /dev/stdout >&-", ["manual"], b"", closed_standard_output),
    ("txt2bat long.txt /dev/stdout | head -1", ["manual"], b"", stopped_by_a_closed_pipe),
    ("txt2bat --help > /dev/full", ["manual"], b"", help_to_a_full_device),
    ("txt2pas < /dev/null", ["manual"], b"", pascal_of_nothing),
    ("txt2com hello.txt HELLO.COM -1", ["manual"], b"", pause_0_from_a_word_that_is_no_option),
    ("txt2bat *.txt", ["manual"], b"", every_text_kept_from_a_slip),
    ("txt2bat --codepage=852 latin2.txt - > out.bat", ["manual"], b"", runtime_error_beside_the_output),
    ("txt2bat notes.txt - >> notes.txt", ["manual"], b"", the_text_kept_from_itself),
    ("txt2bat notes.txt - 1<> notes.txt", ["manual"], b"", the_text_kept_from_itself),
]


def writes_the_line_shown_beside_it(command):
    """The README shows, beside each command, the line the file holds for
    cena.txt; without --exact the screen ends with the warning."""
    def check(work, r):
        assert r.returncode == 0
        block = readme().split(command, 1)[1]
        shown = block.split("# ", 1)[1].split("\n", 1)[0].encode()
        name = command.split()[-1]
        assert shown + b"\r\n" in (work / name).read_bytes()
        label = command.split()[0][4:].upper()
        warning = b"Uwaga: liczba linii, ktorych plik %s nie wyswietli dokladnie: 1 (opcja --exact)\r\n"
        # Its quotes may stop the whole program: the second line names the
        # line (the batch file has no such line).
        stop = b"Uwaga: pierwsza linia, ktora moze zatrzymac plik %s: 1 (opcja --exact)\r\n"
        if label != "BAT":
            warning += stop % label.encode()
        assert r.stderr.endswith(REPORT_DONE +
                                 (b"" if "--exact" in command else warning % label.encode()))
    return check


EXAMPLES += [(command, ["README"], b"", writes_the_line_shown_beside_it(command))
             for command in ["txt2cpp cena.txt cena.c", "txt2cpp --exact cena.txt cena.c",
                             "txt2pas cena.txt cena.pas", "txt2pas --exact cena.txt cena.pas",
                             "txt2bas cena.txt cena.bas", "txt2bas --exact cena.txt cena.bas",
                             "txt2bat cena.txt cena.bat", "txt2bat --exact cena.txt cena.bat"]]


@pytest.mark.parametrize("command,documents,answers,check", EXAMPLES,
                         ids=[e[0] for e in EXAMPLES])
def test_example_does_what_its_document_says(work, command, documents, answers, check):
    for document in documents:
        assert command in DOCUMENTS[document](), f"{document} no longer shows {command!r}"
    check(work, shell(command, work, answers))


def commands_shown():
    """Every command the two documents show: the lines of the README's shell
    blocks (but those of the tour, which runs whole) and its inline commands
    that run a program, and the manual page's EXAMPLES."""
    text = readme()
    for heading in TOUR:
        text = text.replace(section_of_readme(heading), "")
    shown = set()
    for block in re.findall(r"```sh\n(.*?)```", text, flags=re.S):
        for line in block.splitlines():
            line = line.split("  #")[0].strip()
            if re.match(r"(build/programs/)?txt2|cat ", line):
                shown.add(line)
    shown |= {span for span in re.findall(r"`([^`\n]+)`", text)
              if re.match(r"(txt2[a-z]+|cat) ", span)}
    shown |= set(re.findall(r"^((?:txt2|cat ).*)$", manual("EXAMPLES"), flags=re.M))
    return shown


def test_every_example_shown_is_run_here():
    covered = {e[0] for e in EXAMPLES} | set(AT_A_TERMINAL)
    assert commands_shown() - covered == set(), "examples without a row in tests/test_examples.py"


AT_A_TERMINAL = ["txt2pas < /dev/null", "cat a.txt | txt2bat"]


def test_pascal_of_nothing_at_a_terminal(work):
    # The manual: at a terminal the questions are asked and answered there,
    # and the program appears on the terminal.
    terminals = pytest.importorskip("terminals")
    t = terminals.Terminal(work, "txt2pas < /dev/null; echo rc=$?")
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    t.send("\r")
    t.wait_for("Podaj nazwe pliku PAS >>")
    t.send("\r")
    t.wait_for("rc=0")
    t.finish()
    screen = "\n".join(t.lines())
    assert "Program Text_wyswietlany;\nUSES Crt,DOS;\nBEGIN\nWRITELN('');\n\nEND.\n" \
        "Ilosc lini w pliku  : 6" in screen


def test_questions_at_the_terminal_and_the_text_from_the_pipe(work):
    # The manual: `cat a.txt | txt2bat` asks its questions on the terminal
    # and reads the text from the pipe.
    assert AT_A_TERMINAL[1] in manual()
    terminals = pytest.importorskip("terminals")
    (work / "a.txt").write_bytes(NOTES)
    t = terminals.Terminal(work, AT_A_TERMINAL[1] + "; echo rc=$?")
    t.wait_for("Podaj nazwe pliku tekstowego >>")
    t.send("\r")
    t.wait_for("Podaj nazwe pliku BAT >>")
    t.send("a.bat\r")
    t.wait_for("rc=0")
    t.finish()
    assert "Ilosc lini w pliku a.bat : 4" in "\n".join(t.lines())
    assert (work / "a.bat").read_bytes() == NOTES_BAT


# The README's tour: its sections' shell blocks, run in order as one script
# in a folder laid out as the tree (samples/, build/programs/).
TOUR = ["## A short tour", "## Running what they write"]
ZNAKI = b"Wpisz <imie> | albo > nic, a potem & koniec."
CENA_LINE = b"Cena \"Lato'26\": 15% taniej"


def section_of_readme(heading):
    return readme().split("\n" + heading + "\n", 1)[1].split("\n## ", 1)[0]


def test_the_readme_tour_runs_as_written(work):
    for tool in ["dosbox", "gcc", "fpc", "bwbasic"]:
        need(tool)
    script = ["set -e"]
    for heading in TOUR:
        for block in re.findall(r"```sh\n(.*?)```", section_of_readme(heading), flags=re.S):
            script += [line for line in block.splitlines()
                       if shutil.which("wine") or not line.startswith("wine ")]
    env = dict(os.environ, HOME=str(work), SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               WINEPREFIX=str(work / "wine"), WINEDEBUG="-all")
    try:
        r = subprocess.run(["sh", "-c", "\n".join(script)], cwd=work, env=env, capture_output=True,
                           stdin=subprocess.DEVNULL, timeout=300, start_new_session=True)
    finally:
        if shutil.which("wineserver"):
            subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
    assert r.returncode == 0, r.stderr[-2000:]
    tour = work / "build" / "tour"
    samples = work / "samples"
    powitanie = (samples / "powitanie.txt").read_bytes()
    lines = text_lines(powitanie)
    # What the tour says the first runs show and write.
    assert b"Ilosc lini w pliku POWITAJ.BAT : 6\r\n" in r.stderr
    assert (tour / "POWITAJ.BAT").read_bytes() == \
        b"@echo off\r\n" + b"".join(b"echo " + line + b"\r\n" if line else b"echo.\r\n"
                                    for line in lines)
    assert (tour / "POWITAJ.COM").read_bytes() == com_image(powitanie, 1)
    letter = text_lines((samples / "list.txt").read_bytes())
    assert (tour / "list.kvt").read_bytes() == \
        b"".join(b"PiszL " + line + b"\r\n" if line else b"Pisz\r\n" for line in letter) + \
        b"koniec\r\n"
    assert (tour / "LIST.BAT").read_bytes() == \
        b"@echo off\r\n" + b"".join(b"echo " + line.decode().encode("cp852") + b"\r\n"
                                    if line else b"echo.\r\n" for line in letter)
    # Where they run: DOS types and echoes the greeting, and the exact batch
    # file's redirected output holds the line of signs with a quote and a
    # backspace, which its screen covers, before the first "<" (DOS is then
    # inside quotes to the line's end); gcc's, Free Pascal's and bwBASIC's
    # programs print the price exactly, and so does cmd the line of signs.
    assert (tour / "COM.OUT").read_bytes() == powitanie
    assert (tour / "BAT.OUT").read_bytes() == b"".join(line + b"\r\n" for line in lines)
    assert (tour / "ZNAKI.OUT").read_bytes() == ZNAKI.replace(b"<", b'"\x08<', 1) + b"\r\n"
    assert r.stdout.count(CENA_LINE + b"\n") >= 3
    if shutil.which("wine"):
        assert ZNAKI + b"\r\n" in r.stdout
