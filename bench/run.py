#!/usr/bin/python3
"""Measures the seven programs beside the tools a user would pick instead
(mawk, GNU sed, unix2dos -n, cat) and beside the floor their file rules set,
on real prose, on Polish prose with --codepage=852, on the largest text every
program takes and on a text of 100 bytes.

The texts, built from fixed copies in bench/texts/ (LF line ends, as texts
are saved here):
  prose     the GPL-3 repeated to 1 MB (lines of 52 bytes on average)
  polish    a Polish prose text (UTF-8) repeated to 1 MB, for --codepage=852
  largest   32759 lines of 255 characters: with txt2cpp's 8 fixed lines the
            report reaches 32767, the most every line converter takes
  small     100 bytes, five lines
  com-max   the largest text txt2com takes at pause 0 (its COM image limit)

Every run of a program must end with 0, or the benchmark stops. The mawk and
sed lines write the very bytes the program writes, and unix2dos -n the text
with CR LF line ends (each checked once, with cmp): peers doing the same work.
The floor (bench/floor.c) is one process that opens and creates the files as
the programs do and reads the text and writes the output's length in the
programs' blocks (64 KiB for regular files). Every command is started by
bench/timed_run.c, which keeps to one processor, empties the output file
before each run outside the timed span, and reports the wall time and the
peak resident size. Runs are interleaved, forwards and backwards by turns, so
drift hits all alike; times are medians, ratios the medians of the ratios
within each round. Instructions a byte come from valgrind's callgrind, read
and write calls from strace -c.

    bench/run.py [BUILD_DIR] [ROUNDS] [times]

With "times" the instructions and calls are not counted (a quicker run).
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 11
COUNTS = sys.argv[3:4] != ["times"]
SMALL_ROUNDS = 20 * ROUNDS
HERE = os.path.dirname(os.path.abspath(__file__))
BIN = os.path.abspath(os.path.join(BUILD, "programs"))
TOOLS = {name: shutil.which(name) for name in ("mawk", "sed", "unix2dos", "cat")}
if not all(TOOLS.values()):
    sys.exit("bench/run.py needs " + ", ".join(n for n, p in TOOLS.items() if not p)
             + " (Debian: mawk, sed, dos2unix, coreutils)")
VALGRIND = shutil.which("valgrind")
STRACE = shutil.which("strace")
ENV = dict(os.environ, LC_ALL="C")
BLOCK = 64 * 1024  # what the programs read and write regular files in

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
with open(os.path.join(BIN, "programs.txt"), encoding="ascii") as names:
    PROGRAMS = names.read().split()
if sorted(PROGRAMS) != sorted(["txt2com"] + list(FORMATS)):
    sys.exit(f"bench/run.py knows the outputs of txt2com and {', '.join(FORMATS)}, "
             f"the build makes {', '.join(PROGRAMS)}")
LINE_CONVERTERS = [p for p in PROGRAMS if p != "txt2com"]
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
    header, prefix, suffix, empty, footer = FORMATS[program]
    lit = lambda s: '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'
    line = f"substr({lit(prefix)} $0 {lit(suffix)}, 1, 255)"
    if empty is not None:
        line = f'($0 == "" ? {lit(empty)} : {line})'
    begin = "; ".join(['ORS = "\\r\\n"'] + [f"print {lit(h)}" for h in header])
    end = "; ".join(f"print {lit(f)}" for f in footer)
    return f'BEGIN {{ {begin} }} {{ sub(/\\r$/, ""); print {line} }} END {{ {end} }}'


def repeated(data, size):
    return data * -(-size // len(data))


def make_inputs(folder):
    with open(os.path.join(HERE, "texts", "GPL-3"), "rb") as f:
        licence = f.read()
    with open(os.path.join(HERE, "texts", "polska-proza.txt"), "rb") as f:
        polish = f.read()
    line = (b"Ala ma kota, a kot ma Ale. " * 10)[:255] + b"\n"
    inputs = {
        "prose": repeated(licence, 1 << 20),
        "polish": repeated(polish, 1 << 20),
        "largest": line * 32759,
        "small": b"Ala ma kota i psa\x21\n" * 5 + b"Ola!\n",
        # 10,836 records of 6 bytes and the end record fill 65,020 of the
        # 65,024 bytes a COM image may have.
        "com-max": (line.replace(b"\n", b"\r\n") * 43)[:10836],
    }
    assert len(inputs["small"]) == 100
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


class Command:
    """One thing timed: `key` names it in the tables; `argv` runs it, its
    standard output the output file when `to_stdout`, else the null device."""

    def __init__(self, key, argv, to_stdout):
        self.key, self.argv, self.to_stdout = key, argv, to_stdout


def run_plan(tools, folder, commands, rounds):
    """Gives {key: [(ns, kib)]}, a sample a round, each command's runs in order."""
    plan = os.path.join(folder, "plan")
    outputs = [os.path.join(folder, f"out-{i}") for i in range(len(commands))]
    with open(plan, "w") as f:
        for c, output in zip(commands, outputs):
            argv = [output if word == "{out}" else word for word in c.argv]
            f.write("".join(word + "\0" for word in
                            [output, "stdout" if c.to_stdout else "named"] + argv + [""]))
    result = subprocess.run([tools["timed_run"], str(rounds), plan], check=True,
                            capture_output=True, text=True, env=ENV)
    samples = {}
    for row in result.stdout.split("\n"):
        if not row:
            continue
        number, ns, kib, status, _ = map(int, row.split())
        if status != 0:
            sys.exit(f"{commands[number].argv} ended with {status}")
        samples.setdefault(commands[number].key, []).append((ns, kib))
    for output in outputs:
        os.unlink(output)
    return samples


def run_once(command, output):
    argv = [output if word == "{out}" else word for word in command.argv]
    with open(output, "wb") as out, open(os.devnull, "wb") as null:
        r = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=out if command.to_stdout else null,
                           stderr=null, env=ENV, start_new_session=True)
    if r.returncode != 0:
        sys.exit(f"{argv} ended with {r.returncode}")
    with open(output, "rb") as f:
        return f.read()


def median_ms(samples):
    return statistics.median(ns for ns, _ in samples) / 1e6


def median_ratio(a, b):
    """The median of the ratios within each round: the two commands of a
    round ran one right after the other, under the same load."""
    return statistics.median(x / y for (x, _), (y, _) in zip(a, b))


def peak_mib(samples):
    return max(kib for _, kib in samples) / 1024


def instructions(argv, folder):
    """The instructions a run executes (callgrind), or None without valgrind."""
    if VALGRIND is None:
        return None
    log = os.path.join(folder, "callgrind.log")
    with open(os.devnull, "wb") as null:
        subprocess.run([VALGRIND, "--tool=callgrind", f"--log-file={log}",
                        f"--callgrind-out-file={os.path.join(folder, 'callgrind.out')}"] + argv,
                       stdin=subprocess.DEVNULL, stdout=null, stderr=null, env=ENV,
                       start_new_session=True)
    with open(log) as f:
        found = re.search(r"Collected : (\d+)", f.read())
    return int(found.group(1)) if found else None


def read_write_calls(argv, folder):
    """The read and write calls of a run (strace -c), or None without strace."""
    if STRACE is None:
        return None
    summary = os.path.join(folder, "strace.txt")
    with open(os.devnull, "wb") as null:
        subprocess.run([STRACE, "-f", "-c", "-o", summary, "-e", "trace=read,write"] + argv,
                       stdin=subprocess.DEVNULL, stdout=null, stderr=null, env=ENV,
                       start_new_session=True)
    calls = 0
    with open(summary) as f:
        for row in f:
            words = row.split()
            if words and words[-1] in ("read", "write"):
                calls += int(words[3])
    return calls


def main():
    work = tempfile.mkdtemp(prefix="txt2-bench-")
    tools = build_tools(work)
    texts = make_inputs(work)
    size = {name: os.path.getsize(path) for name, path in texts.items()}

    def program(name, text, *options):
        pause = ["0"] if name == "txt2com" else []
        return Command((name + "".join(" " + o for o in options), text),
                       [os.path.join(BIN, name), *options, texts[text], "{out}", *pause], False)

    def peer(kind, name, text):
        if kind == "mawk":
            argv = [TOOLS["mawk"], awk_script(name), texts[text]]
        elif kind == "sed":
            argv = [TOOLS["sed"]] + sed_script(name) + [texts[text]]
        elif kind == "unix2dos":
            argv = [TOOLS["unix2dos"], "-q", "-n", texts[text], "{out}"]
        else:
            argv = [TOOLS["cat"], texts[text]]
        keyed = name if kind in ("mawk", "sed") else ""
        return Command((kind, keyed, text), argv, kind != "unix2dos")

    # What each program writes, for the floor and to check the peers by.
    reference = {}
    out = os.path.join(work, "reference")
    for text in ("prose", "largest", "small"):
        for name in LINE_CONVERTERS:
            reference[(name, text)] = run_once(program(name, text), out)
            for kind in ("mawk", "sed"):
                if run_once(peer(kind, name, text), out) != reference[(name, text)]:
                    sys.exit(f"the {kind} line for {name} does not write what {name} writes "
                             f"on the {text} text")
        with open(texts[text], "rb") as f:
            dos = f.read().replace(b"\n", b"\r\n")
        if run_once(peer("unix2dos", "", text), out) != dos:
            sys.exit(f"unix2dos -n does not write the {text} text with CR LF line ends")
    reference[("txt2com", "com-max")] = run_once(program("txt2com", "com-max"), out)

    def floor(name, text):
        reopen = ["reopen"] if name == "txt2com" else []
        return Command(("floor", name, text),
                       [tools["floor"], texts[text], "{out}", str(size[text]),
                        str(len(reference[(name, text)])), str(BLOCK)] + reopen, False)

    # The long runs: prose, Polish prose and the largest text.
    # A program with an option runs right after the same program without it.
    big_plan = []
    for text in ("prose", "largest"):
        for name in LINE_CONVERTERS:
            big_plan.append(program(name, text))
            if text == "prose" and name in ("txt2bat", "txt2cpp"):
                big_plan.append(program(name, text, "--exact"))
            big_plan += [floor(name, text), peer("mawk", name, text), peer("sed", name, text)]
        big_plan += [peer("unix2dos", "", text), peer("cat", "", text)]
    for name in ("txt2bat", "txt2kvt"):
        big_plan += [program(name, "polish"), program(name, "polish", "--codepage=852")]
    # The short runs: the small text, and txt2com's largest.
    small_plan = []
    for name in LINE_CONVERTERS:
        small_plan += [program(name, "small"), peer("sed", name, "small")]
    small_plan += [program("txt2com", "small"), program("txt2com", "com-max"),
                   floor("txt2com", "com-max"), peer("cat", "", "small")]
    big = run_plan(tools, work, big_plan, ROUNDS)
    small = run_plan(tools, work, small_plan, SMALL_ROUNDS)
    samples = {**big, **small}

    def ratio(a, b):
        return median_ratio(samples[a], samples[b])

    host = subprocess.run(["uname", "-n"], capture_output=True, text=True).stdout.strip()
    model = next((line.split(":", 1)[1].strip() for line in
                  subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines()
                  if line.startswith("Model name")), "?")
    load = subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
    print(f"machine: {host}, {model}")
    print(f"load: {load}")
    print(f"build: {BIN}")
    print(f"texts: prose {size['prose']:,} bytes, polish {size['polish']:,} bytes (UTF-8), "
          f"largest {size['largest']:,} bytes (32759 lines of 255), small {size['small']} bytes, "
          f"com-max {size['com-max']:,} bytes")
    print(f"{ROUNDS} interleaved rounds for the long runs, {SMALL_ROUNDS} for the short ones, "
          f"on one processor; median ms, median ratios of a round")
    marks = []

    def mark(what, value, limit):
        marks.append((what, value, limit))

    for text in ("prose", "largest"):
        print()
        print(f"{text} text")
        print(f"{'':8} {'ms':>7} {'x floor':>7} {'x mawk':>7} {'x sed':>7} {'x u2d':>7} "
              f"{'x cat':>7} {'peak MiB':>8}")
        for name in LINE_CONVERTERS:
            key = (name, text)
            row = f"{name:8} {median_ms(samples[key]):7.2f}"
            for other in (("floor", name, text), ("mawk", name, text), ("sed", name, text),
                          ("unix2dos", "", text), ("cat", "", text)):
                row += f" {ratio(key, other):7.2f}"
            print(row + f" {peak_mib(samples[key]):8.2f}")
            mark(f"{name} {text} peak MiB", peak_mib(samples[key]), 1.5)
            if name in ("txt2bat", "txt2kvt"):
                for other, limit in (("mawk", 1.0), ("sed", 0.5)):
                    mark(f"{name} {text} x {other}", ratio(key, (other, name, text)), limit)
                mark(f"{name} {text} x unix2dos -n", ratio(key, ("unix2dos", "", text)), 0.7)
        for kind, keyed in (("mawk", "txt2bat"), ("sed", "txt2bat"), ("unix2dos", ""),
                            ("cat", "")):
            key = (kind, keyed, text)
            print(f"{kind:8} {median_ms(samples[key]):7.2f}{'':40} {peak_mib(samples[key]):8.2f}")

    print()
    print("options, against the same program without them")
    print(f"{'':30} {'ms':>7} {'x default':>9} {'peak MiB':>8}")
    for name, text, option, limit in (("txt2bat", "prose", "--exact", 1.5),
                                      ("txt2cpp", "prose", "--exact", 1.5),
                                      ("txt2bat", "polish", "--codepage=852", 2.0),
                                      ("txt2kvt", "polish", "--codepage=852", 2.0)):
        key = (f"{name} {option}", text)
        r = ratio(key, (name, text))
        print(f"{name + ' ' + option + ' ' + text:30} {median_ms(samples[key]):7.2f} {r:9.2f} "
              f"{peak_mib(samples[key]):8.2f}")
        mark(f"{name} {option} {text} x default", r, 1.3)
        mark(f"{name} {option} {text} peak MiB", peak_mib(samples[key]), limit)

    print()
    print(f"small text ({size['small']} bytes)")
    print(f"{'':8} {'ms':>7} {'x cat':>7} {'x sed':>7} {'peak MiB':>8}")
    for name in LINE_CONVERTERS:
        key = (name, "small")
        c, s = ratio(key, ("cat", "", "small")), ratio(key, ("sed", name, "small"))
        print(f"{name:8} {median_ms(samples[key]):7.3f} {c:7.2f} {s:7.2f} "
              f"{peak_mib(samples[key]):8.2f}")
        mark(f"{name} small x cat", c, 1.0)
        mark(f"{name} small x sed", s, 0.7)
    key = ("txt2com", "small")
    print(f"{'txt2com':8} {median_ms(samples[key]):7.3f} {ratio(key, ('cat', '', 'small')):7.2f}")
    key = ("txt2com", "com-max")
    print(f"txt2com on com-max: {median_ms(samples[key]):.3f} ms, "
          f"{ratio(key, ('floor', 'txt2com', 'com-max')):.2f} x floor, "
          f"peak {peak_mib(samples[key]):.2f} MiB")

    print()
    print("instructions a text byte (callgrind) and read and write calls (strace -c)")
    print(f"{'':32} {'instr/B':>8} {'calls':>7}")
    counted = [(name, text, ()) for text in ("prose", "largest") for name in LINE_CONVERTERS]
    counted += [("txt2bat", "prose", ("--exact",)), ("txt2cpp", "prose", ("--exact",)),
                ("txt2bat", "polish", ()), ("txt2bat", "polish", ("--codepage=852",))]
    for name, text, options in counted if COUNTS else []:
        c = program(name, text, *options)
        argv = [out if w == "{out}" else w for w in c.argv]
        n = instructions(argv, work)
        calls = read_write_calls(argv, work)
        label = " ".join((name,) + options + (text,))
        print(f"{label:32} {n / size[text] if n else float('nan'):8.2f} "
              f"{calls if calls is not None else '?':>7}")
        if text == "largest" and calls is not None:
            mark(f"{name} largest read and write calls", calls, 600)
    for kind in ("mawk", "sed", "unix2dos") if COUNTS else []:
        for text in ("prose",) if kind == "sed" else ("prose", "largest"):
            c = peer(kind, "txt2bat", text)
            argv = [out if w == "{out}" else w for w in c.argv]
            n = instructions(argv, work)
            print(f"{kind + ' (txt2bat) ' + text:32} {n / size[text] if n else float('nan'):8.2f}")

    print()
    print("marks")
    failed = 0
    for what, value, limit in marks:
        ok = value <= limit
        failed += not ok
        print(f"{'ok  ' if ok else 'MISS'} {what:42} {value:8.2f} (at most {limit})")
    print(f"{len(marks) - failed} of {len(marks)} marks met")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
