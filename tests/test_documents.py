"""The facts the documents state, held to the programs: the version that
--version prints, the code pages that --codepage accepts and the programs
the build makes (the one list in CMakeLists.txt); and the Polish manual
page held to the English one, section for section."""
import os
import re
import subprocess

import pytest

from conftest import PROGRAMS, program
from messages import OPEN_CAUSES, RUNTIME_CAUSES, runtime_error, too_many_lines

ROOT = os.path.join(os.path.dirname(__file__), "..")
ENGLISH_PAGE = "man/txt2.1"
POLISH_PAGE = "man/pl/txt2.1"
# Every document a user or a packager reads.
DOCUMENTS = ["README.md", ENGLISH_PAGE, POLISH_PAGE, "windows/README.txt", "doc/DEVELOPING.md",
             "bench/README.md", "debian/control", "debian/changelog"]


def read(name):
    with open(os.path.join(ROOT, name), encoding="utf-8") as f:
        return f.read()


def plain(text):
    """A document's words: roff's escapes and font changes undone, blanks
    and line breaks as single blanks."""
    text = re.sub(r"\\\[u([0-9A-F]{4})\]", lambda m: chr(int(m.group(1), 16)), text)
    text = re.sub(r"\\f[BIRP]|\\&|\\c", "", text)
    text = text.replace("\\-", "-").replace("\\(dq", '"').replace("\\e", "\\")
    text = re.sub(r"\\[ ~]", " ", text)
    text = re.sub(r"^\.[A-Za-z]+ ?", "", text, flags=re.M)
    return " ".join(text.split())


# --version


@pytest.fixture(scope="module")
def version():
    versions = set()
    for name in PROGRAMS:
        r = subprocess.run([program(name), "--version"], capture_output=True, check=True,
                           start_new_session=True)
        m = re.fullmatch(rb"%s \(txt2\) (\d+(?:\.\d+)+)\r?\n" % name.encode(), r.stdout)
        assert m, r.stdout
        versions.add(m.group(1).decode())
    assert len(versions) == 1, versions
    return versions.pop()


@pytest.mark.parametrize("page", [ENGLISH_PAGE, POLISH_PAGE])
def test_each_manual_page_carries_the_version(version, page):
    th = read(page).split("\n", 1)[0]
    assert re.fullmatch(r'\.TH TXT2 1 "\d{4}-\d\d-\d\d" "txt2 %s" "[^"]+"' % re.escape(version),
                        th), th


def test_the_package_and_the_windows_readme_carry_the_version(version):
    top = read("debian/changelog").split("\n", 1)[0]
    assert re.match(r"txt2 \(%s(-[^)]*)?\) " % re.escape(version), top), top
    assert read("windows/README.txt").split("\n", 1)[0] == f"txt2 {version} for Windows"


@pytest.mark.parametrize("name", DOCUMENTS)
def test_no_document_names_another_version(version, name):
    # txt2 1.0.0, txt2 (1.0.0), txt2_1.0.0_amd64.deb, txt2-1.0.0-win64.zip.
    named = set(re.findall(r"\btxt2[ _-]\(?(\d+(?:\.\d+)+)", plain(read(name))))
    assert named <= {version}, named


def test_both_pages_are_of_one_date():
    dates = {re.search(r'"(\d{4}-\d\d-\d\d)"', read(page)).group(1)
             for page in [ENGLISH_PAGE, POLISH_PAGE]}
    assert len(dates) == 1, dates


# --codepage

# Numbers worth trying beyond the first two thousand: the Windows, Mac, ISO
# and Unicode code pages a user might give.
FAR_CODE_PAGES = [*range(1250, 1259), 10000, 10029, 20127, 20866, 21866,
                  *range(28591, 28606), 65000, 65001]


@pytest.fixture(scope="module")
def accepted_code_pages():
    """Every number below 2000 (and a few beyond) that --codepage takes,
    asked of the program itself."""
    numbers = " ".join(str(n) for n in [*range(2000), *FAR_CODE_PAGES])
    script = ('for n in %s; do "$0" --codepage=$n /dev/null /dev/null </dev/null >/dev/null 2>&1'
              ' && echo $n; done; true' % numbers)
    r = subprocess.run(["sh", "-c", script, program("txt2bat")], capture_output=True, check=True,
                       start_new_session=True, timeout=600)
    pages = [int(n) for n in r.stdout.split()]
    assert 852 in pages
    return pages


def code_page_lists(text):
    """Every run of three or more numbers of 3 to 5 digits joined by commas
    or a word such as "and" or "i": the lists of code pages."""
    number = r"\d{3,5}"
    joint = r"(?:,\s*(?:and\s+|i\s+|or\s+)?|\s+(?:and|i|or|albo|lub)\s+)"
    runs = re.findall(r"\b%s(?:%s%s){2,}\b" % (number, joint, number), text)
    return [[int(n) for n in re.findall(number, run)] for run in runs]


@pytest.mark.parametrize("name", DOCUMENTS)
def test_every_code_page_list_is_the_one_the_program_takes(accepted_code_pages, name):
    lists = code_page_lists(plain(read(name)))
    for listed in lists:
        assert listed == accepted_code_pages
    if name in ["README.md", ENGLISH_PAGE, POLISH_PAGE, "windows/README.txt"]:
        assert lists, f"{name} lists no code pages"


def test_a_list_with_a_page_too_many_is_seen():
    # The test above would pass on a document it cannot read.
    assert code_page_lists(plain("pages 437, 852 and 1250 work")) == [[437, 852, 1250]]
    assert code_page_lists(plain("strony 437, 850\n  i 852;")) == [[437, 850, 852]]


# The program list


@pytest.mark.parametrize("name", ["README.md", ENGLISH_PAGE, POLISH_PAGE, "windows/README.txt",
                                  "debian/control", "debian/changelog"])
def test_each_document_names_the_programs_the_build_makes(name):
    named = set(re.findall(r"\btxt2[a-z]+\b", read(name)))
    assert named == set(PROGRAMS)


@pytest.mark.parametrize("page", [ENGLISH_PAGE, POLISH_PAGE])
def test_each_page_names_every_program_in_its_name_line(page):
    names = re.search(r"^\.SH \S+\n(.+?) \\- ", read(page), flags=re.M).group(1)
    assert names.split(", ") == PROGRAMS


# The Debian packages: scripts/packages is the one list, which scripts/test
# and .ci/run read; the README names each of its groups.

def package_groups():
    groups = {}
    for line in read("scripts/packages").splitlines():
        if line and not line.startswith("#"):
            name, *packages = line.split()
            groups[name] = packages
    return groups


def test_the_readme_names_the_packages_of_each_group():
    text = read("README.md").split("## Building and testing\n", 1)[1].split("\n## ", 1)[0]
    bullets = re.findall(r"^- (.*?)(?=^- |^$)", text, flags=re.M | re.S)
    named = [[word for word in re.findall(r"`([^`]+)`", bullet)
              if re.fullmatch(r"[a-z0-9][a-z0-9+.-]+", word)] for bullet in bullets]
    assert named == list(package_groups().values())


# The Polish page against the English one

def headings(text):
    return [(level, title.strip('"'))
            for level, title in re.findall(r"^\.(SH|SS) (.+)$", text, flags=re.M)]


# Each heading of the English page and its Polish one, in the order of the
# pages.
POLISH_HEADINGS = {
    "NAME": "NAZWA", "SYNOPSIS": "SKŁADNIA", "DESCRIPTION": "OPIS", "Text and lines": "Tekst i linie",
    "Dialogue": "Dialog", "txt2com": "txt2com", "The file written": "Zapisywany plik",
    "At a terminal and without one": "Przy terminalu i bez niego", "Windows": "Windows",
    "OPTIONS": "OPCJE", "EXIT STATUS": "KOD WYJŚCIA", "ENVIRONMENT": "ŚRODOWISKO",
    "FILES": "PLIKI", "EXAMPLES": "PRZYKŁADY", "SEE ALSO": "ZOBACZ TAKŻE",
}


def test_the_polish_page_has_the_english_sections_in_their_order():
    # Each section of one page is the same section of the other, under its
    # own language's heading.
    english = headings(read(ENGLISH_PAGE))
    assert sorted({title for _, title in english}) == sorted(POLISH_HEADINGS)
    assert headings(read(POLISH_PAGE)) == [(level, POLISH_HEADINGS[title])
                                          for level, title in english]


@pytest.mark.parametrize("page,word,phrase", [(ENGLISH_PAGE, "see", "under"),
                                              (POLISH_PAGE, "zob.", "w części")])
def test_every_reference_names_a_heading_of_its_own_page(page, word, phrase):
    # "(see EXIT STATUS)", "(zob. KOD WYJŚCIA)": the bold word or words
    # after it, on the next line, are a heading of the page.
    text = read(page)
    titles = {title for _, title in headings(text)}
    references = re.findall(r"\b" + re.escape(word) + r"\n\.BR? (\"[^\"]+\"|\S+)", text)
    assert references
    for reference in references:
        assert reference.strip('"') in titles, reference
    # Where a section is named inside a sentence ("w części OPIS").
    for reference in re.findall(r"^" + phrase + r"\n\.BR? ([A-Z\"][A-Za-z ]*)$", text,
                                flags=re.M):
        assert reference.strip('"') in titles, reference


def section(text, title):
    return re.split(r"^\.SH .*$", text.split(f'.SH "{title}"\n', 1)[1], maxsplit=1,
                    flags=re.M)[0]


def numbers(text):
    """The numbers of a text, thousands written 32,760 or 32 760 alike."""
    text = re.sub(r"(\d)[, ](\d{3})\b", r"\1\2", plain(text))
    return set(re.findall(r"\d+", text))


def test_the_polish_exit_status_has_every_code_and_limit_of_the_english():
    english = section(read(ENGLISH_PAGE), "EXIT STATUS")
    polish = section(read(POLISH_PAGE), "KOD WYJŚCIA")
    codes = [re.findall(r"^\.TP\n(.+)$", text, flags=re.M) for text in (english, polish)]
    assert [code for code in codes[0] if code.startswith(".B ")] == \
        [code for code in codes[1] if code.startswith(".B ")]
    assert numbers(polish) == numbers(english)


def test_the_polish_page_states_the_numbers_of_the_english():
    # Examples aside, whose file names differ, every number of one page is
    # in the other: a limit, a code, a size, a count.
    english = read(ENGLISH_PAGE).split(".SH EXAMPLES", 1)[0]
    polish = read(POLISH_PAGE).split(".SH PRZYKŁADY", 1)[0]
    assert numbers(polish) ^ numbers(english) == set()


def first_counts_ending_with_215(page, title):
    """The first count of text lines that ends with 215, for each program, as
    the page's exit status 215 gives it: a number, then the programs it is
    for."""
    entry = section(read(page), title).split(".B 215\n", 1)[1].split(".TP", 1)[0]
    counts, number = {}, None
    for word in re.findall(r"txt2\w+|\d+", re.sub(r"(\d)[, ](\d{3})\b", r"\1\2", plain(entry))):
        if word.startswith("txt2"):
            counts.setdefault(word, number)
        elif int(word) >= 32000:
            number = int(word)
    return counts


@pytest.mark.parametrize("page,title", [(ENGLISH_PAGE, "EXIT STATUS"), (POLISH_PAGE, "KOD WYJŚCIA")])
def test_the_215_counts_are_where_the_programs_stop(tmp_path, page, title):
    # One text line fewer converts; the count the page gives ends with 215,
    # and the line under the error line names the target's limit and the count.
    counts = first_counts_ending_with_215(page, title)
    assert sorted(counts) == sorted(name for name in PROGRAMS if name != "txt2com")
    assert counts["txt2cpp"] == 32760
    for name, count in counts.items():
        label = name[-3:].upper()
        fewer = subprocess.run([program(name), "-", "out"], input=b"\n" * (count - 1), cwd=tmp_path,
                               capture_output=True, start_new_session=True, timeout=60)
        assert fewer.returncode == 0, name
        stopped = subprocess.run([program(name), "-", "out"], input=b"\n" * count, cwd=tmp_path,
                                 capture_output=True, start_new_session=True, timeout=60)
        assert stopped.returncode == 215, name
        assert stopped.stdout == runtime_error(215, too_many_lines(label, count, label == "BAS"))


def roff_text(text):
    """The page's text with the arguments of its font macros as they print:
    quotes taken away, joined without blanks where the fonts alternate."""
    def words(m):
        args = re.findall(r'"([^"]*)"|(\S+)', m.group(2))
        args = [quoted or bare for quoted, bare in args]
        return ("" if len(m.group(1)) == 2 else " ").join(args)
    return plain(re.sub(r"^\.(B|I|BI|BR|IB|RB|IR|RI) (.*)$", words, text, flags=re.M))


@pytest.mark.parametrize("page", [ENGLISH_PAGE, POLISH_PAGE])
def test_each_page_lists_the_lines_that_say_why(page):
    text = roff_text(read(page))
    for cause in list(RUNTIME_CAUSES.values()) + list(OPEN_CAUSES.values()):
        if cause in (RUNTIME_CAUSES[13], RUNTIME_CAUSES[215]):
            continue  # each said with its line or count, below
        assert cause.decode() in text, cause
    for line in ["Linia N tekstu nie jest w UTF-8: tekst w stronie kodowej DOS konwertuj bez "
                 "--codepage",
                 "Plik CPP miesci najwyzej 32759 linii tekstu (32767 z liniami stalymi), a tekst "
                 "ma ich N",
                 "Plik CPP z opcja --exact miesci najwyzej 32767 linii, a linia 32768 przypadla "
                 "na linie tekstu N",
                 "Uwaga: liczba linii, ktorych plik",
                 " nie pomiesci w calosci (255 znakow): N (opcja --exact)",
                 "Uwaga: pierwsza linia, ktora moze wykonac polecenie w pliku BAT: N (opcja --exact)",
                 "Uwaga: tekst ma litery w UTF-8, ktorych DOS nie pokaze (opcja --codepage=852)",
                 "Koniec linii (CR LF, takze samo LF) to dwa znaki programu COM",
                 "Program COM nie trafi na terminal: podaj nazwe pliku COM albo uzyj > PLIK.COM"]:
        assert line in text, line
