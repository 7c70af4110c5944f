"""txt2com and the largest COM program DOS loads: 65,024 bytes, so at most
10,836 records without a pause and 5,001 with one. A text past that writes
nothing, says so and ends with exit code 8."""
import pytest

from conftest import run

# The refusal, and under it what counts as a character.
MESSAGE = (b"Tekst jest za dlugi na program COM: najwyzej %d znakow (opcja --compact)\r\n"
           b"Koniec linii (CR LF, takze samo LF) to dwa znaki programu COM\r\n")
HEADING = b"Konwerter plikow TXT na COM z opoznieniem\r\n\r\n"


@pytest.mark.parametrize("text,pause,image", [
    (b"x" * 10836, "0", 6 * 10836 + 4),
    (b"x" * 10837, "0", None),
    (b"x" * 5001, "3", 13 * 5001 + 4),
    (b"x" * 5002, "3", None),
    (b"x" * 5001 + b"\x1a" + b"y" * 9000, "5", 13 * 5001 + 4),
    # A lone LF gets a CR record of its own, which counts.
    (b"ab\n" * 2709, "0", 6 * 10836 + 4),
    (b"ab\n" * 2709 + b"c", "0", None),
    (b"x" * 10835 + b"\n", "0", None),
    (b"x" * 5000 + b"\n", "1", None),
], ids=["10836 at pause 0", "10837 at pause 0", "5001 at pause 3", "5002 at pause 3",
        "5001 and a SUB", "LF lines to the limit", "one past them", "a lone LF one past",
        "a lone LF one past, paused"])
def test_the_image_ends_at_the_limit_exactly(tmp_path, text, pause, image):
    (tmp_path / "in.txt").write_bytes(text)
    r = run("txt2com", "in.txt", "OUT.COM", pause, cwd=tmp_path)
    assert r.stdout == b""
    if image is not None:
        assert (r.returncode, len((tmp_path / "OUT.COM").read_bytes())) == (0, image)
        assert r.stderr == HEADING
    else:
        # Nothing written: the file the run made is gone again.
        assert r.returncode == 8
        assert not (tmp_path / "OUT.COM").exists()
        assert r.stderr == HEADING + MESSAGE % (10836 if pause == "0" else 5001)


def test_a_text_past_the_limit_on_standard_output_writes_nothing(tmp_path):
    (tmp_path / "in.txt").write_bytes(b"x" * 20000)
    r = run("txt2com", "in.txt", "-", "0", cwd=tmp_path)
    assert (r.returncode, r.stdout) == (8, b"")
    assert r.stderr.endswith(MESSAGE % 10836)


@pytest.mark.parametrize("pause", ["0", "2"])
def test_endless_text_ends_at_once(tmp_path, pause):
    # Reading stops at the first byte past the limit: /dev/zero, by name or
    # as the standard input, ends the run instead of writing without end.
    r = run("txt2com", "/dev/zero", "OUT.COM", pause, cwd=tmp_path, timeout=20)
    assert r.returncode == 8
    assert not (tmp_path / "OUT.COM").exists()
    with open("/dev/zero", "rb") as zero:
        r = run("txt2com", "", "OUT.COM", pause, cwd=tmp_path, stdin=zero, timeout=20)
    assert r.returncode == 8
