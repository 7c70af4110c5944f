"""txt2com --compact: a short loop with the text behind it as data. Each image
runs on an emulated 8086 (unicorn) whose DOS and BIOS services record what
the program types, each wait it asks for and how it ends; the records image
of the same text runs beside it, and both must make the same calls. Then the
limit, the other programs, and DOSBox typing a real licence."""
import os

import pytest

from conftest import LINE_CONVERTERS, dosbox, run
from formats import com_image, dos_text

unicorn = pytest.importorskip("unicorn")
from unicorn import x86_const as x86  # noqa: E402

TEXTS = os.path.join(os.path.dirname(__file__), "texts")
LIMIT = 64991  # the characters a compact image holds, at every pause
CODE = 33      # the bytes of its loop
MESSAGE = (b"Tekst jest za dlugi na program COM: najwyzej %d znakow\r\n"
           b"Koniec linii (CR LF, takze samo LF) to dwa znaki programu COM\r\n")
HEADING = b"Konwerter plikow TXT na COM z opoznieniem\r\n\r\n"


def real_text(*names):
    text = b""
    for name in names:
        with open(os.path.join(TEXTS, name), "rb") as f:
            text += f.read()
    return text


def every_byte():
    # A SUB first is typed like any byte; behind it it would end the text.
    return b"\x1a" + bytes(c for c in range(256) if c != 0x1A)


CASES = {
    "short": b"Ala ma kota\r\nOla ma psa\n",
    "56 KB of prose": real_text("GPL-3", "GFDL-1.3"),
    "every byte value": every_byte(),
    "empty": b"",
    "line ends": b"a\r\nb\nc\rd\n\re\n\n\r\r\n",
}


def typed_by_records(text):
    """What the records image types: each byte up to a SUB that is not the
    first, a CR before a lone LF; an empty text types its SUB."""
    return dos_text(text[:1] + text[1:].split(b"\x1a")[0]) if text else b"\x1a"


def typed_by_compact(text):
    """What the compact image types: what the records image types, but
    nothing for an empty text."""
    return typed_by_records(text) if text else b""


def emulate(image, dx=0x1234, limit=50_000_000):
    """Runs a COM image as DOS would: loaded at 100h of its segment, SP at
    FFFEh. Gives what DOS function 02h typed, the (CX, DX) of each wait of
    BIOS function 86h, the order of the calls and the return code of 4Ch."""
    segment, base = 0x1000, 0x10000
    uc = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
    uc.mem_map(0, 0x100000)
    uc.mem_write(base + 0x100, image)
    for reg in (x86.UC_X86_REG_CS, x86.UC_X86_REG_DS, x86.UC_X86_REG_ES, x86.UC_X86_REG_SS):
        uc.reg_write(reg, segment)
    uc.reg_write(x86.UC_X86_REG_SP, 0xFFFE)
    uc.reg_write(x86.UC_X86_REG_DX, dx)
    uc.reg_write(x86.UC_X86_REG_CX, 0x00FF)
    run_ = {"typed": bytearray(), "waits": [], "calls": [], "end": None, "fault": None}

    def interrupt(uc, number, _):
        # DOS's handlers use the program's stack: the top of the segment.
        uc.mem_write(base + 0xFFFE - 24, b"\xCC" * 24)
        ah = uc.reg_read(x86.UC_X86_REG_AH)
        if number == 0x21 and ah == 0x02:
            dl = uc.reg_read(x86.UC_X86_REG_DL)
            run_["typed"].append(dl)
            run_["calls"].append("T")
            uc.reg_write(x86.UC_X86_REG_AL, dl)
        elif number == 0x21 and ah == 0x4C:
            run_["end"] = uc.reg_read(x86.UC_X86_REG_AL)
            uc.emu_stop()
        elif number == 0x15 and ah == 0x86:
            run_["waits"].append((uc.reg_read(x86.UC_X86_REG_CX), uc.reg_read(x86.UC_X86_REG_DX)))
            run_["calls"].append("W")
            flags = uc.reg_read(x86.UC_X86_REG_EFLAGS)
            uc.reg_write(x86.UC_X86_REG_EFLAGS, flags & ~1)  # CF clear: waited
        else:
            run_["fault"] = (number, ah)
            uc.emu_stop()

    uc.hook_add(unicorn.UC_HOOK_INTR, interrupt)
    uc.emu_start(base + 0x100, base + 0x10000, count=limit)
    return run_


def make(tmp_path, text, pause, *options, name="OUT.COM"):
    (tmp_path / "in.txt").write_bytes(text)
    return run("txt2com", *options, "in.txt", name, pause, cwd=tmp_path)


@pytest.mark.parametrize("pause", [0, 2])
@pytest.mark.parametrize("name", list(CASES))
def test_the_compact_image_types_the_text_with_a_wait_after_each_character(tmp_path, name,
                                                                          pause):
    text = CASES[name]
    r = make(tmp_path, text, str(pause), "--compact")
    assert (r.returncode, r.stderr) == (0, HEADING)
    image = (tmp_path / "OUT.COM").read_bytes()
    typed = typed_by_compact(text)
    assert len(image) <= len(typed) + 64 and len(image) <= 65024
    machine = emulate(image)
    assert machine["fault"] is None
    assert machine["end"] == 0  # function 4Ch with return code 0
    assert bytes(machine["typed"]) == typed
    # One wait after each character, CX the pause and DX as a record leaves
    # it: DL the character, DH as the program started.
    assert machine["calls"] == (["T", "W"] if pause else ["T"]) * len(typed)
    assert machine["waits"] == ([(pause, 0x1200 | c) for c in typed] if pause else [])


@pytest.mark.parametrize("pause", [0, 2])
@pytest.mark.parametrize("name", ["short", "every byte value", "line ends"])
def test_the_compact_image_makes_the_calls_of_the_records_image(tmp_path, name, pause):
    text = CASES[name]
    assert make(tmp_path, text, str(pause)).returncode == 0
    records = emulate((tmp_path / "OUT.COM").read_bytes())
    assert make(tmp_path, text, str(pause), "--compact").returncode == 0
    compact = emulate((tmp_path / "OUT.COM").read_bytes())
    for what in ("typed", "waits", "calls"):
        assert compact[what] == records[what], what


@pytest.mark.parametrize("text,pause,image", [
    (b"x" * 64000, "0", 64000 + CODE),
    (b"x" * 64000, "5", 64000 + CODE),
    (b"x" * LIMIT, "0", 65024),
    (b"x" * LIMIT, "2", 65024),
    (b"x" * (LIMIT + 1), "0", None),
    (b"x" * (LIMIT + 1), "2", None),
    (b"x" * 66000, "0", None),
    (b"x" * 66000, "3", None),
    # A lone LF types a CR before it, which counts.
    (b"x" * (LIMIT - 2) + b"\n", "1", 65024),
    (b"x" * (LIMIT - 1) + b"\n", "1", None),
    (b"x" * LIMIT + b"\x1a" + b"y" * 5000, "0", 65024),
], ids=["64000", "64000 at pause 5", "N", "N at pause 2", "N+1", "N+1 at pause 2", "66000",
        "66000 at pause 3", "a lone LF at the end", "a lone LF one past", "N and a SUB"])
def test_the_compact_limit(tmp_path, text, pause, image):
    (tmp_path / "OLD.COM").write_bytes(b"old image")
    for name in ("NEW.COM", "OLD.COM"):
        r = make(tmp_path, text, pause, "--compact", name=name)
        assert r.stdout == b""
        if image is not None:
            assert (r.returncode, r.stderr) == (0, HEADING)
            written = (tmp_path / name).read_bytes()
            assert len(written) == image
            machine = emulate(written)
            assert machine["end"] == 0 and bytes(machine["typed"]) == typed_by_records(text)
        else:
            assert (r.returncode, r.stderr) == (8, HEADING + MESSAGE % LIMIT)
            # Nothing written: a new output is gone, an existing one kept.
            assert not (tmp_path / "NEW.COM").exists()
            assert (tmp_path / "OLD.COM").read_bytes() == b"old image"


def test_reading_stops_past_the_compact_limit(tmp_path):
    r = run("txt2com", "--compact", "/dev/zero", "OUT.COM", "1", cwd=tmp_path, timeout=20)
    assert (r.returncode, r.stderr) == (8, HEADING + MESSAGE % LIMIT)
    assert not (tmp_path / "OUT.COM").exists()


@pytest.mark.parametrize("pause", ["0", "1"])
def test_without_compact_the_records_image_stays_and_its_refusal_names_the_option(tmp_path,
                                                                                   pause):
    for text in (b"", b"Hi\r\n", b"a\nb\rc\x1ad", every_byte(), b"x" * 5001):
        r = make(tmp_path, text, pause)
        assert r.returncode == 0
        assert (tmp_path / "OUT.COM").read_bytes() == com_image(text, int(pause))
    r = make(tmp_path, b"x" * 20000, pause)
    limit = 10836 if pause == "0" else 5001
    assert (r.returncode, r.stdout) == (8, b"")
    assert r.stderr == HEADING + b"Tekst jest za dlugi na program COM: najwyzej %d znakow " \
        b"(opcja --compact)\r\nKoniec linii (CR LF, takze samo LF) to dwa znaki programu COM\r\n" \
        % limit
    # The image of the run before is kept.
    assert (tmp_path / "OUT.COM").read_bytes() == com_image(b"x" * 5001, int(pause))


@pytest.mark.parametrize("program", LINE_CONVERTERS)
def test_the_line_converters_take_compact_and_write_what_they_write_without_it(tmp_path,
                                                                               program):
    (tmp_path / "in.txt").write_bytes(b"Ala ma \"kota\"\r\n\r\nOla ma 'psa' <i> %x%\n")
    outputs = []
    for words, out in ((["in.txt", "A.OUT"], "A.OUT"), (["--compact", "in.txt", "B.OUT"], "B.OUT"),
                       (["in.txt", "C.OUT", "--compact"], "C.OUT")):
        r = run(program, *words, cwd=tmp_path)
        assert r.returncode == 0, r.stderr
        outputs.append(((tmp_path / out).read_bytes(), r.stderr.replace(out.encode(), b"X")))
    assert outputs[1] == outputs[0] and outputs[2] == outputs[0]


def test_dos_runs_compact_programs_of_a_licence_the_largest_image_and_every_byte(tmp_path):
    licence = real_text("GPL-3")  # 35 KB, LF line ends
    largest = b"".join(b"Wiersz %d, zakonczony samym LF.\n" % i for i in range(1800))
    largest += b"z" * (LIMIT - len(dos_text(largest)))
    cases = [("LICENCE", licence, "0", "--compact"), ("LARGEST", largest, "0", "--compact"),
             ("SHORT", b"Ala ma kota\nOla\r\n", "1", "--compact"),
             ("BYTES", every_byte(), "0", "--compact"), ("BYTESREC", every_byte(), "0")]
    for name, text, pause, *options in cases:
        (tmp_path / "in.txt").write_bytes(text)
        assert run("txt2com", *options, "in.txt", name + ".COM", pause,
                   cwd=tmp_path).returncode == 0
    assert (tmp_path / "LARGEST.COM").stat().st_size == 65024
    dosbox(tmp_path, [f"{name}.COM > {name}.OUT" for name, *_ in cases])
    for name, text, *_ in cases[:3]:
        assert (tmp_path / f"{name}.OUT").read_bytes() == dos_text(text), name
    # DOS's function 02h gives some bytes a meaning: whatever it makes of
    # them, the compact program makes the records image's calls.
    assert (tmp_path / "BYTES.OUT").read_bytes() == (tmp_path / "BYTESREC.OUT").read_bytes()


def test_an_empty_text_types_nothing_in_dos_and_its_records_image_its_sub(tmp_path):
    # The records image keeps the SUB that DOS's program typed for it, and a
    # text of one SUB is typed by both.
    cases = [("EMPTY", b"", "0", "--compact"), ("EMPTYP", b"", "2", "--compact"),
             ("EMPTYREC", b"", "0"), ("SUB", b"\x1a", "0", "--compact")]
    for name, text, pause, *options in cases:
        (tmp_path / "in.txt").write_bytes(text)
        assert run("txt2com", *options, "in.txt", name + ".COM", pause,
                   cwd=tmp_path).returncode == 0
    assert (tmp_path / "EMPTY.COM").stat().st_size == CODE
    dosbox(tmp_path, [f"{name}.COM > {name}.OUT" for name, *_ in cases] + ["echo done> END.OUT"])
    assert (tmp_path / "END.OUT").read_bytes() == b"done\r\n"  # each program ended
    for name, expected in [("EMPTY", b""), ("EMPTYP", b""), ("EMPTYREC", b"\x1a"),
                           ("SUB", b"\x1a")]:
        assert (tmp_path / f"{name}.OUT").read_bytes() == expected, name


@pytest.mark.parametrize("document", ["README.md", "man/txt2.1", "man/pl/txt2.1",
                                      "windows/README.txt"])
def test_every_document_names_the_option_and_the_limits_the_programs_keep(document):
    with open(os.path.join(os.path.dirname(__file__), "..", document), encoding="utf-8") as f:
        # Numbers as the documents write them: 64,991, 64\~991 or 64991.
        text = f.read().replace("\\-", "-").replace("\\~", "").replace(",", "")
    assert "--compact" in text
    for limit in (LIMIT, 10836, 5001):
        assert str(limit) in text, limit
