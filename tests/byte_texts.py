"""Texts of any bytes that every program must take: each byte value, NUL
bytes, no line end, a megabyte line, random bytes weighted towards the
line rules. The drills run the programs on them, and the Windows suite
compares both builds' outputs on them."""
import random


def all_bytes(seed, size):
    rng = random.Random(seed)
    # Weighted towards line ends and SUB, so that every rule is met often.
    alphabet = list(range(256)) + [0x0D] * 40 + [0x0A] * 30 + [0x1A] * 2
    return bytes(rng.choice(alphabet) for _ in range(size))


TEXTS = {
    "every byte value": bytes(range(256)) * 4,
    "every byte value after SUB": bytes(b for b in range(256) if b != 0x1A) * 3 + b"\x1a" + bytes(range(256)),
    "NUL bytes": b"\0" * 300 + b"\r\n\0a\0",
    "no line end at all": b"x" * 5000,
    "LF line ends only": b"abc\n" * 1000,
    "megabyte line": b"m" * (1 << 20) + b"\r\nlast",
    "random 1": all_bytes(1, 20000),
    "random 2": all_bytes(2, 20000),
}
