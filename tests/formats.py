"""The model of every output: what each program writes for a text, by the
programs' line rules. The suites check the programs against it, and the
benchmark (bench/run.py) builds the scripts of the tools it compares with
from it."""
import re

# What each line converter writes around a text line: header lines, the
# line's prefix and suffix, the form of an empty line (None: prefix and
# suffix as for any line), footer lines.
FORMATS = {
    "txt2cpp": (["#include <stdio.h>", "main ()",
                 "/* Ten plik zostal zrobiony przy pomocy konwertera plikow TXT na CPP v 1.0 */",
                 "/* Autorami konwerterow plikow txt2 sa tworcy projektu txt2 */", "", "{"],
                'printf ("', '\\n");', None, ["", "}"]),
    "txt2pas": (["Program Text_wyswietlany;", "USES Crt,DOS;", "BEGIN"],
                "WRITELN('", "');", None, ["", "END."]),
    "txt2bas": ([], 'PRINT "', '"', None, []),
    "txt2bat": (["@echo off"], "echo ", "", "echo.", []),
    "txt2kvt": ([], "PiszL ", "", "Pisz", ["koniec"]),
    "txt2log": (["@echo off"], "PISZ [", "]", None, []),
}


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


def com_image(text, pause):
    """The COM image of a text, or None when it is larger than 65,024 bytes."""
    delay = bytes([0xB4, 0x86, 0xB9, pause, 0x00, 0xCD, 0x15]) if pause else b""
    kept = dos_text(text[:1] + text[1:].split(b"\x1a")[0]) if text else b"\x1a"
    image = b"".join(bytes([0xB4, 0x02, 0xB2, c, 0xCD, 0x21]) + delay for c in kept) + \
        bytes([0xB4, 0x4C, 0xCD, 0x21])
    return image if len(image) <= 65024 else None


def expected_output(program, text):
    """What a line converter writes for TEXT without --exact."""
    header, prefix, suffix, empty_form, footer = FORMATS[program]
    encode = lambda s: s.encode("ascii")  # noqa: E731
    header, footer = [encode(h) for h in header], [encode(f) for f in footer]
    prefix, suffix = encode(prefix), encode(suffix)
    body = []
    for line in text_lines(text):
        line = line[:255]
        if not line and empty_form is not None:
            body.append(encode(empty_form))
        else:
            body.append((prefix + line + suffix)[:255])
    return b"".join(line + b"\r\n" for line in header + body + footer)
