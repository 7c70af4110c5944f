"""The programs' messages that several suites look for, as the programs
write them."""

# The report that ends a conversion: the lines of the output, and that it
# has completed.
REPORT_DONE = b"Konwersja zostala zakonczona pomyslnie.\r\n"


def report(name, lines):
    """The report of a conversion to NAME, which holds LINES lines."""
    return b"Ilosc lini w pliku %s : %d\r\n" % (name.encode(), lines) + REPORT_DONE


# The label of each line converter whose file may not show a text line as
# it is, in the warnings below the report.
LABELS = {"txt2cpp": "CPP", "txt2pas": "PAS", "txt2bas": "BAS", "txt2bat": "BAT"}


def warning_without_exact(program, count):
    return ("Uwaga: liczba linii, ktorych plik %s nie wyswietli dokladnie: %d (opcja --exact)\r\n"
            % (LABELS[program], count)).encode()


def warning_with_exact(program, count):
    return ("Uwaga: liczba linii, ktorych plik %s nie moze wyswietlic dokladnie: %d\r\n"
            % (LABELS[program], count)).encode()


# The line under a run-time error's own, the error in words, by its number.
RUNTIME_CAUSES = {
    2: b"Nie ma takiego pliku: sprawdz nazwe",
    3: b"Nie ma takiego folderu albo nazwa jest za dluga: sprawdz sciezke",
    5: b"Brak dostepu do pliku",
    6: b"Standardowe wejscie lub wyjscie jest zamkniete (program uruchomiono bez niego)",
    8: b"Brak pamieci",
    13: b"Tekst nie jest w UTF-8: tekst w stronie kodowej DOS konwertuj bez --codepage",
    31: b"Blad systemu, ktory nie ma numeru w DOS",
    32: b"Potok jest zamkniety albo plik jest otwarty przez inny program",
    101: b"Dysk jest pelny (albo plik przekroczyl limit rozmiaru, ulimit -f)",
    150: b"Dysk jest tylko do odczytu",
    152: b"Naped nie jest gotowy",
    162: b"Blad odczytu lub zapisu urzadzenia",
    215: b"Za duzo linii: licznik linii przekroczyl 32767",
}


def runtime_error(number, cause=None):
    """The run-time error line and, under it, its cause: `cause`, or the
    words of its number."""
    return (b"Runtime error %03d at 0000:0000.\r\n" % number +
            (cause if cause is not None else RUNTIME_CAUSES[number]) + b"\r\n")


def not_utf8(line):
    """The cause of 013 with --codepage: the line that is not UTF-8."""
    return (b"Linia %d tekstu nie jest w UTF-8: tekst w stronie kodowej DOS konwertuj bez "
            b"--codepage" % line)


def too_many_lines(label, text_lines, at_least=False):
    """The cause of 215 without --exact: the limit of the target's file and
    the text lines counted."""
    fixed = {"CPP": 8, "PAS": 5, "BAS": 0, "BAT": 1, "KVT": 1, "LOG": 1}[label]
    words = b"Plik %s miesci najwyzej %d linii tekstu" % (label.encode(), 32767 - fixed)
    if fixed:
        words += b" (32767 z liniami stalymi)"
    return words + b", a tekst ma ich " + (b"co najmniej " if at_least else b"") + \
        str(text_lines).encode()


# The line under each failure screen's message: why the open failed.
OPEN_CAUSES = {
    "no file": b"Nie ma takiego pliku: sprawdz nazwe",
    "no folder": b"Nie ma takiego folderu: sprawdz sciezke",
    "folder": b"To jest folder, a nie plik: podaj nazwe pliku",
    "the text": b"To ten sam plik co tekst: zapis zniszczylby tekst; podaj inna nazwe",
    "unreadable": b"Brak uprawnien do czytania pliku",
    "unwritable": b"Brak uprawnien do zapisu pliku",
    "no new file": b"Brak uprawnien do utworzenia pliku w tym folderze",
    "too long": b"Nazwa jest za dluga",
    "full": b"Dysk jest pelny",
    "held": b"Plik jest otwarty przez inny program: zamknij go i sprobuj jeszcze raz",
    "closed handle": RUNTIME_CAUSES[6],
    "read-only disk": b"Dysk jest tylko do odczytu",
}
