#!/usr/bin/python3
"""Measures the seven programs beside the floor of 128-byte block I/O
(dd bs=128 moving the same bytes in and out) and beside the awk one-liner a
user would write instead. Runs are interleaved, so drift hits all alike;
prints medians, ratios, and peak memory at the smallest and largest input.

    bench/run.py [BUILD_DIR] [ROUNDS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
BIN = os.path.join(BUILD, "programs")

# awk one-liners that write the same bytes as the line converters, for text
# whose lines end with CR LF and hold no 0x1A.
CUT = 'function cut(s) { return substr(s, 1, 255) }'
AWK = {
    "txt2bat": 'BEGIN { ORS = "\\r\\n"; print "@echo off" } { sub(/\\r$/, ""); print ($0 == "" ? "echo." : cut("echo " $0)) }',
    "txt2kvt": '{ sub(/\\r$/, ""); print ($0 == "" ? "Pisz" : cut("PiszL " $0)) } END { print "koniec" }',
    "txt2log": 'BEGIN { ORS = "\\r\\n"; print "@echo off" } { sub(/\\r$/, ""); print cut("PISZ [" $0 "]") }',
    "txt2bas": '{ sub(/\\r$/, ""); print cut("PRINT \\"" $0 "\\"") }',
    "txt2pas": 'BEGIN { ORS = "\\r\\n"; print "Program Text_wyswietlany;"; print "USES Crt,DOS;"; print "BEGIN" } '
               '{ sub(/\\r$/, ""); print cut("WRITELN(\'" $0 "\');") } END { print ""; print "END." }',
    "txt2cpp": r'BEGIN { ORS = "\r\n"; print "#include <stdio.h>"; print "main ()"; '
               r'print "/* Ten plik zostal zrobiony przy pomocy konwertera plikow TXT na CPP v 1.0 */"; '
               r'print "/* Autorami konwerterow plikow txt2 sa tworcy projektu txt2 */"; print ""; print "{" } '
               r'{ sub(/\r$/, ""); print cut("printf (\"" $0 "\\n\");") } END { print ""; print "}" }',
}
for name in AWK:
    AWK[name] = CUT + ' BEGIN { ORS = "\\r\\n" } ' + AWK[name]


def make_inputs(folder):
    line = (b"Ala ma kota, a kot ma Ale. " * 10)[:255]
    inputs = {
        "lines-tiny": b"Ala ma kota\r\n",
        "lines-max": (line + b"\r\n") * 32767,
        "com-tiny": b"Hi\r\n",
        "com-1MiB": (line + b"\r\n") * ((1 << 20) // 257),
        "com-16MiB": (line + b"\r\n") * ((16 << 20) // 257),
    }
    paths = {}
    for name, data in inputs.items():
        paths[name] = os.path.join(folder, name + ".txt")
        with open(paths[name], "wb") as f:
            f.write(data)
    return paths


# 32767 lines is the most a line converter takes; with its fixed lines the
# report number passes 32767 and the run ends with error 215 after the
# output file is complete, which is what is measured.
ACCEPTED = (0, 215)


def timed(argv, **kw):
    start = time.perf_counter()
    subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, start_new_session=True, **kw)
    return time.perf_counter() - start


def peak_kib(argv):
    """The median peak resident size of ROUNDS runs: one run alone varies by
    a few hundred KiB with where the loader places the libraries."""
    peaks = []
    for _ in range(ROUNDS):
        r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           start_new_session=True)
        peaks.append(int(r.stderr.split()[-1]))
    return int(statistics.median(peaks))


def main():
    if not os.path.exists("/usr/bin/time"):
        sys.exit("bench needs /usr/bin/time (Debian package time)")
    work = tempfile.mkdtemp(prefix="txt2-bench-")
    inputs = make_inputs(work)
    out = os.path.join(work, "out")
    cases = []  # (label, {variant: argv})
    for program in ["txt2cpp", "txt2pas", "txt2bas", "txt2bat", "txt2kvt", "txt2log"]:
        cases.append((program, "lines-max", [os.path.join(BIN, program), inputs["lines-max"], out]))
    for size in ("com-1MiB", "com-16MiB"):
        cases.append(("txt2com", size, [os.path.join(BIN, "txt2com"), inputs[size], out, "0"]))

    # The floor: the same bytes in and out through dd in 128-byte blocks.
    references = {}
    for program, size, argv in cases:
        r = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, start_new_session=True)
        assert r.returncode in ACCEPTED, (argv, r.returncode)
        ref = os.path.join(work, f"{program}-{size}.ref")
        os.replace(out, ref)
        references[(program, size)] = ref

    def floor_argv(program, size):
        return ["sh", "-c", 'dd if="$1" of=/dev/null bs=128 2>/dev/null && '
                            'dd if="$2" of="$3" bs=128 2>/dev/null', "sh",
                inputs[size], references[(program, size)], out]

    def awk_argv(program, size):
        return ["sh", "-c", 'awk "$1" "$2" > "$3"', "sh", AWK[program], inputs[size], out]

    for program, size, _ in cases:
        if program in AWK:
            subprocess.run(awk_argv(program, size), check=True)
            with open(out, "rb") as a, open(references[(program, size)], "rb") as b:
                if a.read() != b.read():
                    print(f"note: the awk line for {program} does not write the same bytes")

    times = {}
    for _ in range(ROUNDS):
        for program, size, argv in cases:
            variants = {"program": argv, "floor": floor_argv(program, size)}
            if program in AWK:
                variants["awk"] = awk_argv(program, size)
            for variant, command in variants.items():
                times.setdefault((program, size, variant), []).append(timed(command))

    print(f"medians of {ROUNDS} interleaved rounds, seconds")
    print(f"{'program':8} {'input':10} {'program':>9} {'dd floor':>9} {'ratio':>6} {'awk':>9} {'ratio':>6}")
    for program, size, _ in cases:
        p = statistics.median(times[(program, size, "program")])
        f = statistics.median(times[(program, size, "floor")])
        line = f"{program:8} {size:10} {p:9.4f} {f:9.4f} {p / f:6.2f}"
        if (program, size, "awk") in times:
            a = statistics.median(times[(program, size, "awk")])
            line += f" {a:9.4f} {p / a:6.2f}"
        print(line)

    print("\npeak memory, KiB (/usr/bin/time %M)")
    for program in ["txt2com", "txt2cpp", "txt2pas", "txt2bas", "txt2bat", "txt2kvt", "txt2log"]:
        small, large = ("com-tiny", "com-16MiB") if program == "txt2com" else ("lines-tiny", "lines-max")
        argv = lambda size: [os.path.join(BIN, program), inputs[size], out, "0"]
        a, b = peak_kib(argv(small)), peak_kib(argv(large))
        print(f"{program:8} {small:10} {a:7} {large:10} {b:7}  grows by {b - a} KiB")
    subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
