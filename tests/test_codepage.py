"""--codepage: a UTF-8 text written in a DOS code page, through every
program, and what DOS, gcc and a terminal make of it."""
import os
import subprocess

import pytest

from conftest import LINE_CONVERTERS, PROGRAMS, dosbox, need, pause_word, program, run
from messages import REPORT_DONE, not_utf8, runtime_error

PANGRAM = "Zażółć gęślą jaźń"
PANGRAM_852 = b"Za\xbe\xa2\x88\x86 g\xa9\x98l\xa5 ja\xab\xe4"
LETTERS = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"
LETTERS_852 = b"\xa5\x86\xa9\x88\xe4\xa2\x98\xab\xbe\xa4\x8f\xa8\x9d\xe3\xe0\x97\x8d\xbd"
# 255 letters of two bytes each: one line of 255 characters once converted.
LONG = (LETTERS * 15)[:255]
LONG_852 = (LETTERS_852 * 15)[:255]
TEXT = (PANGRAM + "\r\n" + LETTERS + "\r\n" + LONG + "\r\n").encode()
TEXT_852 = PANGRAM_852 + b"\r\n" + LETTERS_852 + b"\r\n" + LONG_852 + b"\r\n"
WARNING = b"Uwaga: %d %s bez odpowiednika w stronie kodowej %d zastapiono znakiem ?\r\n"


def warning(count, code_page):
    """The warning of COUNT replaced characters, with the noun Polish gives COUNT."""
    noun = b"znak" if count == 1 else \
        b"znaki" if count % 10 in (2, 3, 4) and count % 100 not in (12, 13, 14) else b"znakow"
    return WARNING % (count, noun, code_page)


def written(tmp_path, prog, text, *options, output="out"):
    (tmp_path / "in.txt").write_bytes(text)
    extra = ["0"] if prog == "txt2com" else []
    r = run(prog, *options, "in.txt", output, *extra, cwd=tmp_path)
    assert r.returncode == 0, r
    return (tmp_path / output).read_bytes(), r


def test_the_polish_letters_are_the_bytes_of_852():
    assert PANGRAM.encode("cp852") == PANGRAM_852
    assert LETTERS.encode("cp852") == LETTERS_852


@pytest.mark.parametrize("prog", PROGRAMS)
def test_every_program_writes_the_text_in_852(tmp_path, prog):
    # The same as the program writes for the text saved in 852 to begin with.
    converted, r = written(tmp_path, prog, TEXT, "--codepage=852")
    expected, _ = written(tmp_path, prog, TEXT_852)
    assert converted == expected
    assert b"bez odpowiednika" not in r.stderr
    # The long line holds all its letters: the written line is cut at 255
    # characters, as for any line.
    assert LONG_852[:240] in converted or prog == "txt2com"


def test_the_bytes_written_by_txt2bat_and_txt2com(tmp_path):
    bat, _ = written(tmp_path, "txt2bat", TEXT, "--codepage=852")
    assert bat == b"@echo off\r\necho " + PANGRAM_852 + b"\r\necho " + LETTERS_852 + \
        b"\r\necho " + LONG_852[:250] + b"\r\n"
    com, _ = written(tmp_path, "txt2com", PANGRAM.encode(), "--codepage", "852")
    assert com == b"".join(b"\xb4\x02\xb2" + bytes([c]) + b"\xcd\x21" for c in PANGRAM_852) + \
        b"\xb4\x4c\xcd\x21"


@pytest.mark.parametrize("number", [437, 850, 852, 866])
def test_each_dos_code_page_has_its_own_bytes(tmp_path, number):
    text = "Zażółć ёжик Ñandú café – „x” …"
    out, r = written(tmp_path, "txt2kvt", text.encode(), f"--codepage={number}")
    stand_ins = text.replace("–", "-").replace("„", '"').replace("”", '"').replace("…", "...")
    expected = stand_ins.encode(f"cp{number}", errors="replace")
    assert out == b"PiszL " + expected + b"\r\nkoniec\r\n"
    replaced = expected.count(b"?")
    assert r.stderr.endswith(b"pomyslnie.\r\n" + warning(replaced, number) if replaced
                             else b"pomyslnie.\r\n")


@pytest.mark.parametrize("number", [437, 850, 852, 866])
def test_every_character_of_a_code_page_becomes_its_own_byte(tmp_path, number):
    # Each of the 128 characters above ASCII, in byte order: the COM image
    # types exactly the bytes 0x80 to 0xFF, none replaced.
    high = bytes(range(0x80, 0x100))
    image, r = written(tmp_path, "txt2com", high.decode(f"cp{number}").encode(),
                       f"--codepage={number}")
    assert bytes(image[i + 3] for i in range(0, len(image) - 4, 6)) == high
    assert b"bez odpowiednika" not in r.stderr


def test_stand_ins_and_the_warning_after_the_last_line(tmp_path):
    text = "„Tak” – ‘nie’ — może…\u00a0€ \U0001f600 ok\r\n".encode()
    out, r = written(tmp_path, "txt2kvt", text, "--codepage=852")
    assert out == b"PiszL \"Tak\" - 'nie' - mo\xbee...\xff? ? ok\r\nkoniec\r\n"
    assert r.stderr.endswith(REPORT_DONE + warning(2, 852))
    _, r = written(tmp_path, "txt2com", text, "--codepage=852", output="O.COM")
    assert r.stderr == b"Konwerter plikow TXT na COM z opoznieniem\r\n\r\n" + warning(2, 852)


# The warning's noun takes the form Polish gives the number.
@pytest.mark.parametrize("count,words", [(1, b"1 znak"), (3, b"3 znaki"), (12, b"12 znakow"),
                                         (22, b"22 znaki"), (25, b"25 znakow"),
                                         (112, b"112 znakow")])
def test_the_warning_says_the_number_as_polish_says_it(tmp_path, count, words):
    _, r = written(tmp_path, "txt2log", ("€" * count).encode(), "--codepage=852")
    assert r.stderr.endswith(b"\r\nUwaga: " + words + b" bez odpowiednika w stronie kodowej 852 "
                             b"zastapiono znakiem ?\r\n")


def test_a_byte_order_mark_at_the_start_is_dropped_and_standard_input_is_converted(tmp_path):
    r = run("txt2bat", "--codepage=852", "-", "-", cwd=tmp_path,
            input=b"\xef\xbb\xbf" + PANGRAM.encode())
    assert r.returncode == 0
    assert r.stdout == b"@echo off\r\necho " + PANGRAM_852 + b"\r\n"


@pytest.mark.parametrize("bad", [b"\x80", b"\xc5", b"\xc0\xaf", b"\xed\xa0\x80", b"\xf4\x90\x80\x80"])
@pytest.mark.parametrize("prog", ["txt2com", "txt2cpp"])
def test_bytes_that_are_not_utf8_end_the_run_with_error_13(tmp_path, prog, bad):
    (tmp_path / "in.txt").write_bytes(PANGRAM.encode() + b"\r\n" + bad)
    r = run(prog, "--codepage=852", "in.txt", "out", *pause_word(prog), cwd=tmp_path)
    assert r.returncode == 13
    assert r.stdout == runtime_error(13, not_utf8(2))


# Past the first blocks, by every way a text comes in: a named file and a
# file on standard input are read again to count the lines, a pipe's are
# counted as its blocks pass. Line ends of every kind, a CR LF split by a
# block's end.
@pytest.mark.parametrize("way", ["named", "redirected", "pipe"])
def test_the_line_of_bytes_that_are_not_utf8_is_told_past_the_first_blocks(tmp_path, way):
    lines = [("ł" * (i % 70)).encode() + [b"\r\n", b"\n", b"\r"][i % 3] for i in range(3000)]
    text = b"".join(lines)
    split = 65535 - len(text) % 65536  # a CR LF across the second block's end
    text += b"x" * split + b"\r\n" + b"ok\n" + b"\xc5\x41\n"
    (tmp_path / "in.txt").write_bytes(text)
    bad_line = 3000 + 2 + 1
    if way == "named":
        r = run("txt2kvt", "--codepage=852", "in.txt", "out", cwd=tmp_path)
    elif way == "redirected":
        with open(tmp_path / "in.txt", "rb") as f:
            r = run("txt2kvt", "--codepage=852", "-", "out", cwd=tmp_path, stdin=f)
    else:
        r = run("txt2kvt", "--codepage=852", "-", "out", cwd=tmp_path, input=text)
    assert r.returncode == 13
    assert r.stdout == runtime_error(13, not_utf8(bad_line))


# A file that cannot be read a second time to count its lines: the run
# still ends with 13, the cause in the error's own words, never a wrong line.
def test_a_line_that_cannot_be_counted_again_is_not_named(tmp_path):
    need("strace")
    (tmp_path / "in.txt").write_bytes(b"ok\n" * 100 + b"\xc5\x41\n")
    r = subprocess.run(["strace", "-f", "-o", "/dev/null", "-P", "in.txt", "-e",
                        "inject=pread64:error=EIO",
                        program("txt2bat"), "--codepage=852", "in.txt", "out"], cwd=tmp_path,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                       start_new_session=True,
                       env=dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") +
                                ":detect_leaks=0"))
    assert r.returncode == 13
    assert r.stdout == runtime_error(13)


UTF8_HINT = b"Uwaga: tekst ma litery w UTF-8, ktorych DOS nie pokaze (opcja --codepage=852)\r\n"


@pytest.mark.parametrize("prog", PROGRAMS)
def test_a_text_without_utf8_letters_gets_no_hint(tmp_path, prog):
    # DOS's own bytes (code page 852) and UTF-8 signs that are no letters.
    for text in (b"Za\xbe\xa2\x88\x86 g\xa9\x98l\xa5\r\n", "1 × 2 = 2 €\r\n".encode()):
        out, r = written(tmp_path, prog, text)
        assert r.returncode == 0
        assert b"Uwaga: tekst ma litery" not in r.stderr


@pytest.mark.parametrize("prog", PROGRAMS)
def test_without_the_option_the_bytes_pass_unchanged(tmp_path, prog):
    text = b"\xef\xbb\xbf" + TEXT + b"\x80\xc5 \xe2\x80\x9e"
    out, r = written(tmp_path, prog, text)
    assert b"bez odpowiednika" not in r.stderr
    # The Polish letters in UTF-8 are named as such, once, after the run.
    assert r.stderr.endswith(UTF8_HINT)
    assert r.stderr.count(b"Uwaga: tekst ma litery") == 1
    if prog == "txt2com":
        assert out[3::6][:3] == b"\xef\xbb\xbf"
    else:
        assert b"\xef\xbb\xbf" + PANGRAM.encode() in out and b"\x80\xc5 \xe2\x80\x9e" in out


def test_names_and_answers_are_not_converted(tmp_path):
    (tmp_path / "żółw.txt").write_bytes(PANGRAM.encode())
    r = run("txt2bat", "--codepage=852", cwd=tmp_path, input="żółw.txt\nłoś.bat\n".encode())
    assert r.returncode == 0
    assert (tmp_path / "łoś.bat").read_bytes() == b"@echo off\r\necho " + PANGRAM_852 + b"\r\n"
    assert "Ilosc lini w pliku łoś.bat : 2".encode() in r.stderr


def test_a_batch_file_and_a_com_program_type_852_in_dos(tmp_path):
    text = (PANGRAM + "\r\n" + LETTERS + "\r\n„cytat”…\r\n").encode()
    typed = PANGRAM_852 + b"\r\n" + LETTERS_852 + b"\r\n\"cytat\"...\r\n"
    (tmp_path / "in.txt").write_bytes(text)
    for prog, name in (("txt2bat", "T.BAT"), ("txt2com", "T.COM")):
        assert run(prog, "--codepage=852", "in.txt", name, *pause_word(prog),
                   cwd=tmp_path).returncode == 0
    dosbox(tmp_path, ["keyb pl > KEYB.OUT", "command /c T.BAT > BAT.OUT", "T.COM > COM.OUT"])
    assert b"852" in (tmp_path / "KEYB.OUT").read_bytes()
    assert (tmp_path / "BAT.OUT").read_bytes() == typed
    assert (tmp_path / "COM.OUT").read_bytes() == typed


def test_the_c_source_prints_852(tmp_path):
    need("gcc")
    text = (PANGRAM + "\r\n" + LETTERS + "\r\n").encode()
    written(tmp_path, "txt2cpp", text, "--codepage=852", output="prog.c")
    subprocess.run(["gcc", "-std=c89", "-w", "-o", "prog", "prog.c"], cwd=tmp_path, check=True,
                   capture_output=True)
    printed = subprocess.run(["./prog"], cwd=tmp_path, capture_output=True, timeout=30).stdout
    assert printed == PANGRAM_852 + b"\n" + LETTERS_852 + b"\n"


@pytest.mark.parametrize("prog", LINE_CONVERTERS)
def test_refused_code_pages_touch_nothing(tmp_path, prog):
    (tmp_path / "in.txt").write_bytes(TEXT)
    for number in ("999", "932", "37", "0", "x"):
        r = run(prog, f"--codepage={number}", "in.txt", "out", cwd=tmp_path)
        assert r.returncode == 1
        assert r.stderr.startswith(prog.encode() + b": nieznana strona kodowa " + number.encode())
        assert not (tmp_path / "out").exists()


def test_at_a_terminal_the_warning_follows_the_report_and_a_refusal_clears_nothing(tmp_path):
    from terminals import Terminal, script
    (tmp_path / "in.txt").write_bytes("ż€\r\n".encode())
    t = Terminal(tmp_path, script("txt2bat --codepage=852 in.txt out.bat"))
    t.wait_for("rc=")
    t.finish()
    assert t.lines()[2:5] == ["Ilosc lini w pliku out.bat : 2",
                              "Konwersja zostala zakonczona pomyslnie.",
                              "Uwaga: 1 znak bez odpowiednika w stronie kodowej 852 "
                              "zastapiono znakiem ?"]
    t = Terminal(tmp_path, "echo earlier output; " + script("txt2bat --codepage=1 in.txt o.bat"))
    t.wait_for("rc=")
    t.finish()
    assert t.lines()[0] == "earlier output"
    assert t.lines()[1].startswith("txt2bat: nieznana strona kodowa 1 ")
    assert "rc=1" in t.lines()
    assert not (tmp_path / "o.bat").exists()


@pytest.mark.parametrize("prog", ["txt2bat", "txt2com"])
def test_a_listed_code_page_needs_no_conversion_module_of_the_system(tmp_path, prog):
    # The tables are the programs' own: in an address space too small for
    # glibc to load a conversion module, the run converts wherever it runs
    # without the option, and it opens none of the system's modules.
    expected, _ = written(tmp_path, prog, TEXT_852, output="expected")
    (tmp_path / "plain.txt").write_bytes(TEXT_852)
    (tmp_path / "in.txt").write_bytes(TEXT)
    words = " ".join(["--codepage=852", "in.txt", "out", *pause_word(prog)])
    plain = " ".join(["plain.txt", "out", *pause_word(prog)])
    started = 0
    for limit in (2560, 3072, 3584, 4096, 6144):
        runs = []
        for given in (plain, words):
            (tmp_path / "out").unlink(missing_ok=True)
            runs.append(subprocess.run(
                ["sh", "-c", f'ulimit -v {limit}; exec "$0" {given}', program(prog)],
                cwd=tmp_path, capture_output=True, stdin=subprocess.DEVNULL,
                start_new_session=True, timeout=60))
        if runs[0].returncode != 0:
            continue  # too small for the program to run at all
        assert (runs[1].returncode, runs[1].stdout) == (0, b""), limit
        assert (tmp_path / "out").read_bytes() == expected
        started += 1
    if not started:
        pytest.skip("the program does not run in so small an address space")
    need("strace")
    trace = tmp_path / "trace"
    r = subprocess.run(["strace", "-f", "-o", str(trace), "-e", "trace=%file", program(prog),
                        *words.split()], cwd=tmp_path, capture_output=True,
                       stdin=subprocess.DEVNULL, start_new_session=True, timeout=60)
    assert r.returncode == 0
    assert b"gconv" not in trace.read_bytes().lower()


def test_the_built_in_tables_are_the_ones_the_c_library_gives():
    # The generator run again: its tables (iconv's, and Mazovia from 437)
    # are the ones in the tree.
    script = os.path.join(os.path.dirname(__file__), "..", "scripts", "make-code-page-tables")
    r = subprocess.run(["/usr/bin/python3", script, "--check"], capture_output=True,
                       start_new_session=True, timeout=120)
    assert (r.returncode, r.stderr) == (0, b"")


# Mazovia: code page 437 with the Polish letters at their own bytes (667),
# and FreeDOS's 790 with the Polish quotes too.
MAZOVIA = {"ą": 0x86, "ć": 0x8D, "ę": 0x91, "ł": 0x92, "ń": 0xA4, "ó": 0xA2, "ś": 0x9E,
           "ź": 0xA6, "ż": 0xA7, "Ą": 0x8F, "Ć": 0x95, "Ę": 0x90, "Ł": 0x9C, "Ń": 0xA5,
           "Ó": 0xA3, "Ś": 0x98, "Ź": 0xA0, "Ż": 0xA1}
# 437's block graphics, which Mazovia keeps (852 does not keep them all).
BLOCKS = bytes(range(0xB0, 0xE0)).decode("cp437") + "▀▄█▌▐■"


def mazovia(text, quotes=False):
    """The text in Mazovia, as a table made here from Python's 437 gives it;
    the quotes become their stand-ins where the page lacks them."""
    table = {c: bytes([b]) for b, c in enumerate(bytes(range(256)).decode("cp437"))}
    for letter, byte in MAZOVIA.items():
        del table[bytes([byte]).decode("cp437")]
        table[letter] = bytes([byte])
    if quotes:
        del table["¥"]
        table.update({"„": b"\x9d", "”": b"\xa9"})
    return b"".join(table.get(c, b'"' if c in "„”" else b"?") for c in text)


@pytest.mark.parametrize("option", ["--codepage=667", "--codepage=mazovia", "--codepage=790"])
@pytest.mark.parametrize("prog", ["txt2kvt", "txt2com"])
def test_mazovia_has_every_polish_letter_and_the_block_graphics_of_437(tmp_path, prog, option):
    text = PANGRAM + " " + LETTERS + " " + BLOCKS + " „cytat” ¥ñ€"
    quotes = option.endswith("790")
    expected = mazovia(text, quotes)
    # 667 keeps 437's ¥ at 9D, which 790 gives to „; 437's ñ is Mazovia's ń.
    replaced = 3 if quotes else 2
    out, r = written(tmp_path, prog, text.encode(), option)
    if prog == "txt2com":
        out = bytes(out[i + 3] for i in range(0, len(out) - 4, 6))
    else:
        out = out[len(b"PiszL "):-len(b"\r\nkoniec\r\n")]
    assert out == expected
    assert r.stderr.endswith(warning(replaced, 790 if quotes else 667))


def test_a_com_program_types_mazovia_in_dos(tmp_path):
    # DOSBox has no Mazovia font: what it types is compared byte for byte.
    text = (PANGRAM + "\r\n" + LETTERS + "\r\n" + BLOCKS + "\r\n").encode()
    (tmp_path / "in.txt").write_bytes(text)
    assert run("txt2com", "--codepage=mazovia", "in.txt", "T.COM", "0",
               cwd=tmp_path).returncode == 0
    assert run("txt2bat", "--codepage=667", "in.txt", "T.BAT", cwd=tmp_path).returncode == 0
    dosbox(tmp_path, ["T.COM > COM.OUT", "command /c T.BAT > BAT.OUT"])
    typed = mazovia(text.decode())
    assert (tmp_path / "COM.OUT").read_bytes() == typed
    assert (tmp_path / "BAT.OUT").read_bytes() == typed
