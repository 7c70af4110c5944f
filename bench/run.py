#!/usr/bin/python3
"""Measures the seven programs beside the floor their file rules set and
beside the tools a user would pick instead (mawk, GNU sed, unix2dos, and
sed -i and unix2dos rewriting a file in place), on real prose, on prose
whose lines end in blanks and prose whose lines begin with o, O or /, on
Polish prose with --codepage=852, on the largest text every program takes
and on a text of 100 bytes.

The texts, built from fixed copies (tests/texts/GPL-3, bench/texts/; LF line
ends, as texts are saved here):
  prose     the GPL-3 repeated to 1 MB (lines of 52 bytes on average)
  padded    the same with four lines in five ending in 1 to 8 blanks
  o-lines   the same with every line beginning with o, O or / in turn
  polish    a Polish prose text (UTF-8) repeated to 1 MB, for --codepage=852
  polish-words  its words in an order of their own (always the same), 1 MB:
            its letters do not come back at the same places, as they do in
            a repeated text, where the processor learns where they fall
  largest   32759 lines of 255 characters: with txt2cpp's 8 fixed lines the
            report reaches 32767, the most every line converter takes
  small     100 bytes, six lines
  com-max   the largest text txt2com takes at pause 0 (its COM image limit)

Every run of a program must end with 0, or the benchmark stops. The floor
(bench/floor.c) is one process that does what a program that replaces its
output must: it opens the text, makes the new file beside the output, reads
the text and writes the output's length in the programs' blocks (64 KiB for
regular files) and renames the new file over the output. The mawk and sed
lines write the very bytes the program writes (checked once, with cmp):
"sed" as a user would write it, without cutting a line to 255 characters
(so not on the largest text, whose lines it leaves longer), "sed 255" with
the cut, which takes a back-reference; unix2dos -n writes the text with CR
LF line ends. sed -i (the "sed" line) and unix2dos rewrite a copy of the
text in place. Every command is started by bench/timed_run.c, which keeps
to one processor and makes every output ready before each run the same
way, outside the timed span (emptied, or a fresh copy of the text for the
commands that rewrite it in place), and reports the wall time and the peak
resident size. Runs are interleaved, forwards and backwards by turns, so
drift hits all alike; times are medians, ratios the medians of the ratios
within each round. Instructions a byte come from valgrind's callgrind (the
start of the run included), read and write calls from strace -c.

    bench/run.py [BUILD_DIR] [ROUNDS] [times]

With "times" the instructions and calls are not counted (a quicker run).
"""
import os
import random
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
# What the line converters write: the tests' model of every output.
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from formats import FORMATS  # noqa: E402
BIN = os.path.abspath(os.path.join(BUILD, "programs"))
TOOLS = {name: shutil.which(name) for name in ("mawk", "sed", "unix2dos", "cat")}
if not all(TOOLS.values()):
    sys.exit("bench/run.py needs " + ", ".join(n for n, p in TOOLS.items() if not p)
             + " (Debian: mawk, sed, dos2unix, coreutils)")
VALGRIND = shutil.which("valgrind")
STRACE = shutil.which("strace")
ENV = dict(os.environ, LC_ALL="C")
BLOCK = 64 * 1024  # what the programs read and write regular files in

with open(os.path.join(BIN, "programs.txt"), encoding="ascii") as names:
    PROGRAMS = names.read().split()
if sorted(PROGRAMS) != sorted(["txt2com"] + list(FORMATS)):
    sys.exit(f"bench/run.py knows the outputs of txt2com and {', '.join(FORMATS)}, "
             f"the build makes {', '.join(PROGRAMS)}")
LINE_CONVERTERS = [p for p in PROGRAMS if p != "txt2com"]
COM_RECORD = "\\xB4\\x02\\xB2&\\xCD\\x21"


def sed_script(program, cut=False):
    if program == "txt2com":
        return [f"s/./{COM_RECORD}/g"]
    header, prefix, suffix, empty, footer = FORMATS[program]
    esc = lambda s: s.replace("\\", "\\\\").replace("&", "\\&").replace("/", "\\/")
    text = lambda s: s.replace("\\", "\\\\")
    script = [f"1i\\\n{text(h)}\\r" for h in header]
    body = "s/\\r$//;tx;:x;"
    if empty is not None:
        body += f"s/^$/{esc(empty)}/;tc;"
    body += f"s/^/{esc(prefix)}/;s/$/{esc(suffix)}/;:c;"
    if cut:
        body += "s/^\\(.\\{255\\}\\).*/\\1/;"
    body += "s/$/\\r/"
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


def shuffled_words(text, size):
    """The words of TEXT in an order of their own, always the same one, in
    lines of up to 60 bytes: prose whose letters do not come back at the
    same places every few kilobytes, as those of a repeated text do."""
    words = text.split()
    pick = random.Random(1)
    lines, line, total = [], [], 0
    while total < size:
        line.append(words[pick.randrange(len(words))])
        if sum(len(w) + 1 for w in line) > 60:
            lines.append(b" ".join(line) + b"\n")
            total += len(lines[-1])
            line = []
    return b"".join(lines)


def make_inputs(folder):
    # The tests' fixed copy, the one of the tree.
    with open(os.path.join(HERE, "..", "tests", "texts", "GPL-3"), "rb") as f:
        licence = f.read()
    with open(os.path.join(HERE, "texts", "polska-proza.txt"), "rb") as f:
        polish = f.read()
    lines = licence.split(b"\n")[:-1]
    padded = b"".join(line + b" " * (i % 8 + 1) * (i % 5 != 0) + b"\n"
                      for i, line in enumerate(lines))
    o_lines = b"".join(b"oO/"[i % 3:i % 3 + 1] + line + b"\n" for i, line in enumerate(lines))
    line = (b"Ala ma kota, a kot ma Ale. " * 10)[:255] + b"\n"
    inputs = {
        "prose": repeated(licence, 1 << 20),
        "padded": repeated(padded, 1 << 20),
        "o-lines": repeated(o_lines, 1 << 20),
        "polish": repeated(polish, 1 << 20),
        "polish-words": shuffled_words(polish, 1 << 20),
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
    standard output the output file when `meets` is "stdout" (else the null
    device); with "inplace=TEXT" the output starts as a copy of TEXT, which
    the command rewrites in place."""

    def __init__(self, key, argv, meets):
        self.key, self.argv, self.meets = key, argv, meets


def run_plan(tools, folder, commands, rounds):
    """Gives {key: [(ns, kib)]}, a sample a round, each command's runs in order."""
    plan = os.path.join(folder, "plan")
    outputs = [os.path.join(folder, f"out-{i}") for i in range(len(commands))]
    with open(plan, "w") as f:
        for c, output in zip(commands, outputs):
            argv = [output if word == "{out}" else word for word in c.argv]
            f.write("".join(word + "\0" for word in
                            [output, c.meets] + argv + [""]))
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
    if command.meets.startswith("inplace="):
        shutil.copyfile(command.meets[len("inplace="):], output)
    else:
        open(output, "wb").close()
    with open(output, "r+b") as out, open(os.devnull, "wb") as null:
        r = subprocess.run(argv, stdin=subprocess.DEVNULL,
                           stdout=out if command.meets == "stdout" else null,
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


LONG_TEXTS = ("prose", "padded", "o-lines", "largest")
POLISH_TEXTS = ("polish", "polish-words")


def main():
    work = tempfile.mkdtemp(prefix="txt2-bench-")
    tools = build_tools(work)
    texts = make_inputs(work)
    size = {name: os.path.getsize(path) for name, path in texts.items()}

    def program(name, text, *options):
        pause = ["0"] if name == "txt2com" else []
        return Command((name + "".join(" " + o for o in options), text),
                       [os.path.join(BIN, name), *options, texts[text], "{out}", *pause], "named")

    def peer(kind, name, text):
        """kind: mawk, sed, sed 255, sed -i, unix2dos, unix2dos -i or cat."""
        meets = "stdout"
        if kind == "mawk":
            argv = [TOOLS["mawk"], awk_script(name), texts[text]]
        elif kind in ("sed", "sed 255"):
            argv = [TOOLS["sed"]] + sed_script(name, kind == "sed 255") + [texts[text]]
        elif kind == "sed -i":
            argv = [TOOLS["sed"], "-i"] + sed_script(name) + ["{out}"]
            meets = "inplace=" + texts[text]
        elif kind == "unix2dos":
            argv, meets = [TOOLS["unix2dos"], "-q", "-n", texts[text], "{out}"], "named"
        elif kind == "unix2dos -i":
            argv, meets = [TOOLS["unix2dos"], "-q", "{out}"], "inplace=" + texts[text]
        else:
            argv = [TOOLS["cat"], texts[text]]
        keyed = name if kind.startswith(("mawk", "sed")) else ""
        return Command((kind, keyed, text), argv, meets)

    # What each program writes, for the floor and to check the peers by; the
    # sed lines that do not cut are checked where no line is cut.
    reference = {}
    out = os.path.join(work, "reference")
    for text in LONG_TEXTS + ("small",):
        for name in LINE_CONVERTERS:
            reference[(name, text)] = run_once(program(name, text), out)
            kinds = ["mawk", "sed 255"] + (["sed", "sed -i"] if text != "largest" else [])
            for kind in kinds:
                if run_once(peer(kind, name, text), out) != reference[(name, text)]:
                    sys.exit(f"the {kind} line for {name} does not write what {name} writes "
                             f"on the {text} text")
        with open(texts[text], "rb") as f:
            dos = f.read().replace(b"\n", b"\r\n")
        for kind in ("unix2dos", "unix2dos -i"):
            if run_once(peer(kind, "", text), out) != dos:
                sys.exit(f"{kind} does not write the {text} text with CR LF line ends")
    for name in LINE_CONVERTERS:
        for text in POLISH_TEXTS:
            reference[(name + " --codepage=852", text)] = run_once(
                program(name, text, "--codepage=852"), out)
    reference[("txt2com", "com-max")] = run_once(program("txt2com", "com-max"), out)

    def floor(name, text, *options):
        reopen = ["reopen"] if name == "txt2com" else []
        written = len(reference[(name + "".join(" " + o for o in options), text)])
        return Command(("floor", name + "".join(" " + o for o in options), text),
                       [tools["floor"], texts[text], "{out}", str(size[text]), str(written),
                        str(BLOCK)] + reopen, "named")

    # The long runs. A program with an option runs right after the same
    # program without it.
    peers = ("mawk", "sed", "sed 255", "sed -i")
    big_plan = []
    for text in LONG_TEXTS:
        for name in LINE_CONVERTERS:
            big_plan.append(program(name, text))
            if text == "prose" and name in ("txt2bat", "txt2cpp"):
                big_plan.append(program(name, text, "--exact"))
            big_plan.append(floor(name, text))
            big_plan += [peer(kind, name, text) for kind in peers]
        big_plan += [peer("unix2dos", "", text), peer("unix2dos -i", "", text)]
    for name in LINE_CONVERTERS:
        for text in POLISH_TEXTS:
            big_plan += [program(name, text), program(name, text, "--codepage=852"),
                         floor(name, text, "--codepage=852")]
    # The short runs: the small text, and txt2com's largest.
    small_plan = []
    for name in LINE_CONVERTERS:
        small_plan += [program(name, "small"), floor(name, "small"), peer("sed", name, "small"),
                       peer("sed -i", name, "small")]
    small_plan += [peer("unix2dos -i", "", "small"), peer("cat", "", "small"),
                   program("txt2com", "small"), program("txt2com", "com-max"),
                   floor("txt2com", "com-max")]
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
    print(f"machine: {host}, {model}, {os.cpu_count()} processors")
    print(f"load: {load}")
    print(f"build: {BIN}")
    print(f"texts: prose {size['prose']:,} bytes, padded {size['padded']:,}, "
          f"o-lines {size['o-lines']:,}, polish {size['polish']:,} and polish-words "
          f"{size['polish-words']:,} (UTF-8), "
          f"largest {size['largest']:,} (32759 lines of 255), small {size['small']}, "
          f"com-max {size['com-max']:,}")
    print(f"{ROUNDS} interleaved rounds for the long runs, {SMALL_ROUNDS} for the short ones, "
          f"on one processor; median ms, median ratios of a round")
    marks = []

    def mark(what, value, limit):
        marks.append((what, value, limit))

    columns = (("x floor", lambda n, t: ("floor", n, t)), ("x mawk", lambda n, t: ("mawk", n, t)),
               ("x sed", lambda n, t: ("sed", n, t)), ("x sed255", lambda n, t: ("sed 255", n, t)),
               ("x u2d", lambda n, t: ("unix2dos", "", t)),
               ("x sed-i", lambda n, t: ("sed -i", n, t)),
               ("x u2d-i", lambda n, t: ("unix2dos -i", "", t)))
    for text in LONG_TEXTS:
        print()
        print(f"{text} text" + (" (sed and sed -i do not cut: they write longer lines)"
                                if text == "largest" else ""))
        print(f"{'':8} {'ms':>7}" + "".join(f" {head:>8}" for head, _ in columns) +
              f" {'peak MiB':>8}")
        for name in LINE_CONVERTERS:
            key = (name, text)
            row = f"{name:8} {median_ms(samples[key]):7.2f}"
            for _, other in columns:
                row += f" {ratio(key, other(name, text)):8.2f}"
            print(row + f" {peak_mib(samples[key]):8.2f}")
            mark(f"{name} {text} x floor", ratio(key, ("floor", name, text)), 1.3)
            if text in ("prose", "largest"):
                mark(f"{name} {text} peak MiB", peak_mib(samples[key]), 1.5)
            if text in ("prose", "largest") and name in ("txt2bat", "txt2kvt"):
                for other, limit in (("mawk", 1.0), ("sed 255", 0.5)):
                    mark(f"{name} {text} x {other}", ratio(key, (other, name, text)), limit)
                mark(f"{name} {text} x unix2dos -n", ratio(key, ("unix2dos", "", text)), 0.7)
        for kind, keyed in (("floor", "txt2bat"), ("mawk", "txt2bat"), ("sed", "txt2bat"),
                            ("sed 255", "txt2bat"), ("sed -i", "txt2bat"), ("unix2dos", ""),
                            ("unix2dos -i", "")):
            key = (kind, keyed, text)
            label = kind + (" (txt2bat)" if keyed else "")
            print(f"{label:20} {median_ms(samples[key]):7.2f}{'':56} "
                  f"{peak_mib(samples[key]):8.2f}")

    for text in POLISH_TEXTS:
        print()
        print(f"{text} text with --codepage=852")
        print(f"{'':8} {'ms':>7} {'x floor':>8} {'x plain':>8} {'peak MiB':>8}")
        for name in LINE_CONVERTERS:
            key = (name + " --codepage=852", text)
            f = ratio(key, ("floor", name + " --codepage=852", text))
            d = ratio(key, (name, text))
            print(f"{name:8} {median_ms(samples[key]):7.2f} {f:8.2f} {d:8.2f} "
                  f"{peak_mib(samples[key]):8.2f}")
            mark(f"{name} --codepage=852 {text} x floor", f, 1.3)
            mark(f"{name} --codepage=852 {text} x default", d, 1.1)
            mark(f"{name} --codepage=852 {text} peak MiB", peak_mib(samples[key]), 2.0)

    print()
    print("--exact, against the same program without it")
    print(f"{'':30} {'ms':>7} {'x default':>9} {'peak MiB':>8}")
    for name in ("txt2bat", "txt2cpp"):
        key = (f"{name} --exact", "prose")
        r = ratio(key, (name, "prose"))
        print(f"{name + ' --exact prose':30} {median_ms(samples[key]):7.2f} {r:9.2f} "
              f"{peak_mib(samples[key]):8.2f}")
        mark(f"{name} --exact prose x default", r, 1.3)
        mark(f"{name} --exact prose peak MiB", peak_mib(samples[key]), 1.5)

    print()
    print(f"small text ({size['small']} bytes)")
    print(f"{'':8} {'ms':>7} {'x floor':>8} {'x sed-i':>8} {'x u2d-i':>8} {'x sed':>8} "
          f"{'x cat':>8} {'peak MiB':>8}")
    for name in LINE_CONVERTERS:
        key = (name, "small")
        row = [ratio(key, other) for other in
               (("floor", name, "small"), ("sed -i", name, "small"), ("unix2dos -i", "", "small"),
                ("sed", name, "small"), ("cat", "", "small"))]
        print(f"{name:8} {median_ms(samples[key]):7.3f}" + "".join(f" {r:8.2f}" for r in row) +
              f" {peak_mib(samples[key]):8.2f}")
        mark(f"{name} small x sed -i", row[1], 1.0)
        mark(f"{name} small x unix2dos in place", row[2], 1.0)
        mark(f"{name} small x sed", row[3], 0.7)
    for kind, keyed in (("floor", "txt2bat"), ("sed -i", "txt2bat"), ("unix2dos -i", ""),
                        ("sed", "txt2bat"), ("cat", "")):
        key = (kind, keyed, "small")
        label = kind + (" (txt2bat)" if keyed else "")
        print(f"{label:20} {median_ms(samples[key]):7.3f}")
    key = ("txt2com", "small")
    print(f"{'txt2com':8} {median_ms(samples[key]):7.3f}")
    key = ("txt2com", "com-max")
    print(f"txt2com on com-max: {median_ms(samples[key]):.3f} ms, "
          f"{ratio(key, ('floor', 'txt2com', 'com-max')):.2f} x floor, "
          f"peak {peak_mib(samples[key]):.2f} MiB")

    print()
    print("instructions a text byte (callgrind, the start included) and read and write calls "
          "(strace -c)")
    print(f"{'':34} {'instr/B':>8} {'calls':>7}")
    counted = [(name, text, ()) for text in LONG_TEXTS for name in LINE_CONVERTERS]
    counted += [(name, text, ("--codepage=852",)) for text in POLISH_TEXTS
                for name in LINE_CONVERTERS]
    counted += [("txt2bat", "prose", ("--exact",)), ("txt2cpp", "prose", ("--exact",))]
    for name, text, options in counted if COUNTS else []:
        c = program(name, text, *options)
        argv = [out if w == "{out}" else w for w in c.argv]
        n = instructions(argv, work)
        calls = read_write_calls(argv, work)
        label = " ".join((name,) + options + (text,))
        print(f"{label:34} {n / size[text] if n else float('nan'):8.2f} "
              f"{calls if calls is not None else '?':>7}")
        if name == "txt2bat" and text == "prose" and not options and n:
            mark("txt2bat prose instructions a byte", n / size[text], 4.0)
        if text == "largest" and calls is not None:
            mark(f"{name} largest read and write calls", calls, 600)
    for kind in ("mawk", "sed", "sed 255", "unix2dos") if COUNTS else []:
        for text in ("prose",) if kind == "sed 255" else ("prose", "largest"):
            c = peer(kind, "txt2bat", text)
            argv = [out if w == "{out}" else w for w in c.argv]
            n = instructions(argv, work)
            print(f"{kind + ' (txt2bat) ' + text:34} "
                  f"{n / size[text] if n else float('nan'):8.2f}")

    print()
    print("marks")
    failed = 0
    for what, value, limit in marks:
        ok = value <= limit
        failed += not ok
        print(f"{'ok  ' if ok else 'MISS'} {what:44} {value:8.2f} (at most {limit})")
    print(f"{len(marks) - failed} of {len(marks)} marks met")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
