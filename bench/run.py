#!/usr/bin/python3
"""Measures the seven programs beside the floor their file rules set and
beside cat, sed and awk, at a small text and at the largest text each
program takes.

The floor (bench/floor.c) is one process that opens the text and creates the
output as the programs do (txt2com opens both a second time), reads the whole
text in 128-byte calls and writes the output's length in 128-byte calls: the
least any program that keeps the rules can do. For a line converter it writes
each output block between the reads, as soon as the text read so far is worth
it, since a line converter writes a block once it is full; for txt2com it
writes after the last read, as txt2com writes its image. The sed and awk lines
of a line converter write the very bytes the program writes (checked); those
of txt2com wrap each character of a line in the same six-byte record. Every
command is started by bench/timed_run.c, which empties the output file before
each run, outside the timed span, so that no command pays for truncating a
large file. Runs are interleaved, so drift hits all alike; the times are
medians, the ratios the medians of the ratios within each round.

    bench/run.py [BUILD_DIR] [ROUNDS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 11
SMALL_ROUNDS = 20 * ROUNDS
HERE = os.path.dirname(os.path.abspath(__file__))
BIN = os.path.abspath(os.path.join(BUILD, "programs"))
SED = shutil.which("sed")
AWK = shutil.which("awk")
CAT = shutil.which("cat")

# What the line converters write: header lines, the line's prefix and
# suffix, the form of an empty line, footer lines.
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
# The programs as the build lists them beside them.
with open(os.path.join(BIN, "programs.txt"), encoding="ascii") as names:
    PROGRAMS = names.read().split()
if sorted(PROGRAMS) != sorted(["txt2com"] + list(FORMATS)):
    sys.exit(f"bench/run.py knows the outputs of txt2com and {', '.join(FORMATS)}, "
             f"the build makes {', '.join(PROGRAMS)}")
COM_RECORD = "\\xB4\\x02\\xB2&\\xCD\\x21"


def sed_script(program):
    if program == "txt2com":
        return [f"s/./{COM_RECORD}/g"]
    header, prefix, suffix, empty, footer = FORMATS[program]
    esc = lambda s: s.replace("\\", "\\\\").replace("&", "\\&").replace("/", "\\/")
    text = lambda s: s.replace("\\", "\\\\")
    script = [f"1i\\\n{text(h)}\\r" for h in header]
    body = "s/\\r$//;tx;:x;"
    if empty is not None:
        body += f"s/^$/{esc(empty)}/;tc;"
    body += f"s/^/{esc(prefix)}/;s/$/{esc(suffix)}/;:c;s/^\\(.\\{{255\\}}\\).*/\\1/;s/$/\\r/"
    script.append(body)
    script += [f"$a\\\n{text(f)}\\r" for f in footer]
    return [word for part in script for word in ("-e", part)]


def awk_script(program):
    if program == "txt2com":
        return f'{{ gsub(/./, "{COM_RECORD}"); print }}'
    header, prefix, suffix, empty, footer = FORMATS[program]
    lit = lambda s: '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'
    line = f"substr({lit(prefix)} $0 {lit(suffix)}, 1, 255)"
    if empty is not None:
        line = f'($0 == "" ? {lit(empty)} : {line})'
    begin = "; ".join(['ORS = "\\r\\n"'] + [f"print {lit(h)}" for h in header])
    end = "; ".join(f"print {lit(f)}" for f in footer)
    return f'BEGIN {{ {begin} }} {{ sub(/\\r$/, ""); print {line} }} END {{ {end} }}'


def make_inputs(folder):
    line = (b"Ala ma kota, a kot ma Ale. " * 10)[:255] + b"\r\n"
    inputs = {
        # 100 bytes: five lines of 18 characters.
        "small": b"Ala ma kota i psa\x21\r\n" * 5,
        # The most a line converter takes: 32767 lines of 255 characters.
        "lines-max": line * 32767,
        # The most txt2com takes at pause 0: 10,836 records of 6 bytes and
        # the end record fill 65,020 of the 65,024 bytes a COM image may have.
        "com-max": (line * 43)[:10836],
    }
    paths = {}
    for name, data in inputs.items():
        paths[name] = os.path.join(folder, name + ".txt")
        with open(paths[name], "wb") as f:
            f.write(data)
    return paths


def build_tools(folder):
    tools = {}
    for tool in ("floor", "timed_run"):
        tools[tool] = os.path.join(folder, tool)
        subprocess.run(["cc", "-O2", "-o", tools[tool], os.path.join(HERE, tool + ".c")],
                       check=True)
    return tools


def run_plan(tools, folder, commands, rounds):
    """commands: [(key, output, to_stdout, argv)]; gives {key: [(ns, kib)]}."""
    plan = os.path.join(folder, "plan")
    with open(plan, "w") as f:
        for _, output, to_stdout, argv in commands:
            f.write("".join(word + "\0" for word in [output, "stdout" if to_stdout else "named"]
                            + argv + [""]))
    result = subprocess.run([tools["timed_run"], str(rounds), plan], check=True,
                            capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"))
    samples = {}
    for row in result.stdout.split("\n"):
        if not row:
            continue
        number, ns, kib, status, _ = map(int, row.split())
        key, output, _, argv = commands[number]
        # 32767 lines is the most a line converter takes; with its fixed lines
        # the report number passes 32767 and the run ends with error 215 after
        # the output file is complete, which is what is measured.
        if status not in (0, 215) or (status == 215 and key[0] != "program"):
            sys.exit(f"{argv} ended with {status}")
        samples.setdefault(key, []).append((ns, kib))
    return samples


def median_ms(samples):
    return statistics.median(ns for ns, _ in samples) / 1e6


def median_ratio(a, b):
    """The median of the ratios within each round: the two commands of a
    round ran one right after the other, under the same load."""
    return statistics.median(x / y for (x, _), (y, _) in zip(a, b))


def median_mib(samples):
    return statistics.median(kib for _, kib in samples) / 1024


def main():
    work = tempfile.mkdtemp(prefix="txt2-bench-")
    tools = build_tools(work)
    inputs = make_inputs(work)
    largest = {p: inputs["com-max" if p == "txt2com" else "lines-max"] for p in PROGRAMS}

    def command(kind, program, text, output):
        if kind == "program":
            return False, [os.path.join(BIN, program), text, output] + (["0"] if program == "txt2com" else [])
        if kind == "floor":
            # txt2com opens both files a second time before it reads.
            reopen = ["reopen"] if program == "txt2com" else []
            return False, [tools["floor"], text, output, str(os.path.getsize(text)),
                           str(sizes[(program, text)])] + reopen
        if kind == "cat":
            return True, [CAT, text]
        if kind == "sed":
            return True, [SED] + sed_script(program) + [text]
        return True, [AWK, awk_script(program), text]

    # Reference outputs: their lengths for the floor, their bytes to check
    # the sed and awk lines against.
    sizes = {}
    out = os.path.join(work, "out")
    for program in PROGRAMS:
        for text in (inputs["small"], largest[program]):
            to_stdout, argv = command("program", program, text, out)
            run_plan(tools, work, [(("program",), out, to_stdout, argv)], 1)
            with open(out, "rb") as f:
                reference = f.read()
            sizes[(program, text)] = len(reference)
            if program == "txt2com":
                continue
            for kind in ("sed", "awk"):
                to_stdout, argv = command(kind, program, text, out)
                run_plan(tools, work, [((kind,), out, to_stdout, argv)], 1)
                with open(out, "rb") as f:
                    if f.read() != reference:
                        print(f"note: the {kind} line for {program} does not write the same bytes")

    def plan(kinds, text_of, programs=PROGRAMS):
        commands = []
        for program in programs:
            text = text_of(program)
            for kind in kinds:
                key = (kind, "cat" if kind == "cat" else program, text)
                if kind == "cat" and any(c[0] == key for c in commands):
                    continue
                output = os.path.join(work, f"out-{len(commands)}")
                to_stdout, argv = command(kind, program, text, output)
                commands.append((key, output, to_stdout, argv))
        return commands

    # The runs of a few milliseconds (every small text, and txt2com's largest
    # text) are timed apart from the long ones, in rounds of their own.
    kinds = ("program", "floor", "cat", "sed", "awk")
    line_converters = [p for p in PROGRAMS if p != "txt2com"]
    big = run_plan(tools, work, plan(kinds, lambda p: largest[p], line_converters), ROUNDS)
    small = run_plan(tools, work, plan(("program", "floor", "cat", "sed"), lambda p: inputs["small"])
                     + plan(kinds, lambda p: largest[p], ["txt2com"]), SMALL_ROUNDS)
    big.update((key, runs) for key, runs in small.items() if key[2] == largest["txt2com"])

    print("""\
floor: one process (bench/floor.c, cc -O2) that opens the text and creates the output as
the programs do (txt2com: twice, as it does), reads the text in 128-byte calls and writes
the output's length in 128-byte calls: for a line converter each block between the reads
once the text read is worth it, for txt2com after the last read. cat copies the text; the
sed and awk lines of the line converters write the same bytes as the program, those of
txt2com wrap each character of a line in its record. Every command writes over an
existing empty file, in the C locale (LC_ALL=C: cat, sed and awk load no locale and match
bytes, as the programs do), on the one processor the runner keeps to.""")
    print()
    print(f"largest text, {ROUNDS} interleaved rounds: median times in ms, median ratios of a round;")
    print(f"the line converters 32767 lines of 255 characters "
          f"({os.path.getsize(inputs['lines-max']):,} bytes),")
    print(f"txt2com {os.path.getsize(inputs['com-max']):,} bytes at pause 0 (the largest COM image), "
          f"timed in the {SMALL_ROUNDS} rounds of the small text")
    print(f"{'':8} {'program':>8} {'floor':>8} {'x floor':>7} {'cat':>8} {'x cat':>6} "
          f"{'sed':>8} {'x sed':>6} {'awk':>8} {'x awk':>6}")
    for program in PROGRAMS:
        text = largest[program]
        p = median_ms(big[("program", program, text)])
        row = f"{program:8} {p:8.2f}"
        for kind in ("floor", "cat", "sed", "awk"):
            others = big[(kind, "cat" if kind == "cat" else program, text)]
            ratio = median_ratio(big[("program", program, text)], others)
            row += f" {median_ms(others):8.2f} {ratio:{7 if kind == 'floor' else 6}.2f}"
        print(row)

    print()
    print(f"small text ({os.path.getsize(inputs['small'])} bytes), {SMALL_ROUNDS} interleaved rounds: "
          f"median times in ms, median ratios of a round")
    print(f"{'':8} {'program':>8} {'floor':>8} {'x floor':>7} {'cat':>8} {'x cat':>6} "
          f"{'sed':>8} {'x sed':>6}")
    text = inputs["small"]
    for program in PROGRAMS:
        p = median_ms(small[("program", program, text)])
        row = f"{program:8} {p:8.3f}"
        for kind in ("floor", "cat", "sed"):
            others = small[(kind, "cat" if kind == "cat" else program, text)]
            ratio = median_ratio(small[("program", program, text)], others)
            row += f" {median_ms(others):8.3f} {ratio:{7 if kind == 'floor' else 6}.2f}"
        print(row)

    print()
    print("peak memory (max RSS), MiB, medians")
    print(f"{'':8} {'small':>7} {'largest':>8}")
    for program in PROGRAMS:
        a = median_mib(small[("program", program, text)])
        b = median_mib(big[("program", program, largest[program])])
        print(f"{program:8} {a:7.2f} {b:8.2f}")
    print(f"{'floor':8} {median_mib(small[('floor', 'txt2bat', text)]):7.2f} "
          f"{median_mib(big[('floor', 'txt2bat', largest['txt2bat'])]):8.2f}")
    for kind in ("cat", "sed"):
        print(f"{kind:8} {median_mib(small[(kind, 'cat' if kind == 'cat' else 'txt2bat', text)]):7.2f} "
              f"{median_mib(big[(kind, 'cat' if kind == 'cat' else 'txt2bat', largest['txt2bat'])]):8.2f}")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
