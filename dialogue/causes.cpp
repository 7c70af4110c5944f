/*
 * Turns an error number into a short Polish sentence for the user, spelled in plain ASCII letters.
 * A failed open first goes through a switch that uses what is known of the name to pick a narrower
 * cause; whatever the switch leaves undecided falls back to the table by number. The returned
 * views point at string literals, so they stay valid for the whole run.
 */
#include "dialogue/causes.h"

namespace txt2 {
namespace {

struct Cause {
  ErrorNumber error;
  std::string_view words;
};

// The error numbers a run can meet, each in words. An open that fails
// with 3, 5 or 32 is told apart further by open_failure_cause.
constexpr Cause kCauses[] = {
    {kFileNotFound, "Nie ma takiego pliku: sprawdz nazwe"},
    {kPathNotFound, "Nie ma takiego folderu albo nazwa jest za dluga: sprawdz sciezke"},
    {kTooManyOpenFiles, "Za duzo otwartych plikow"},
    {kAccessDenied, "Brak dostepu do pliku"},
    {kInvalidHandle, "Standardowe wejscie lub wyjscie jest zamkniete (program uruchomiono bez "
                     "niego)"},
    {kInsufficientMemory, "Brak pamieci"},
    {kInvalidData, "Tekst nie jest w UTF-8: tekst w stronie kodowej DOS konwertuj bez --codepage"},
    {kUnknownFailure, "Blad systemu, ktory nie ma numeru w DOS"},
    {kClosedPipe, "Potok jest zamkniety albo plik jest otwarty przez inny program"},
    {kDiskWriteError, "Dysk jest pelny (albo plik przekroczyl limit rozmiaru, ulimit -f)"},
    {kFileNotOpen, "Plik nie jest otwarty"},
    {kNotOpenForInput, "Plik nie jest otwarty do czytania"},
    {kNotOpenForOutput, "Plik nie jest otwarty do zapisu"},
    {kWriteProtected, "Dysk jest tylko do odczytu"},
    {kDriveNotReady, "Naped nie jest gotowy"},
    {kGeneralFailure, "Blad odczytu lub zapisu urzadzenia"},
    {kArithmeticOverflow, "Za duzo linii: licznik linii przekroczyl 32767"},
};

// The answer for a number without a row in the table, so a caller gets some words for any error.
constexpr std::string_view kNoNumber = "Blad systemu";

}  // namespace

// Searches from the top, so the first row with the number wins.
std::string_view error_cause(ErrorNumber error) {
  for (const Cause& cause : kCauses) {
    if (cause.error == error) return cause.words;
  }
  return kNoNumber;
}

std::string_view open_failure_cause(const OpenFailure& failure) {
  switch (failure.error) {
    case kPathNotFound:
      // Other kinds leave the switch for the table's row, which names both a missing folder and an
      // overlong name.
      if (failure.kind == NameKind::kTooLong) return "Nazwa jest za dluga";
      if (failure.kind == NameKind::kNoFolder || failure.kind == NameKind::kNothing) {
        return "Nie ma takiego folderu: sprawdz sciezke";
      }
      break;
    case kAccessDenied:
      // Checked before the permission cases, whose advice would mislead when the output is the
      // text itself.
      if (failure.same_as_text) {
        return "To ten sam plik co tekst: zapis zniszczylby tekst; podaj inna nazwe";
      }
      // Applies to the text and the output alike, so it precedes the test of creating.
      if (failure.kind == NameKind::kFolder) return "To jest folder, a nie plik: podaj nazwe pliku";
      if (!failure.creating) return "Brak uprawnien do czytania pliku";
      // Nothing has that name yet, so the folder refused the new file; otherwise an existing file
      // refused writing.
      if (failure.kind == NameKind::kNothing) {
        return "Brak uprawnien do utworzenia pliku w tym folderze";
      }
      return "Brak uprawnien do zapisu pliku";
    case kSharingViolation:  // when a file is opened, no pipe has closed
      return "Plik jest otwarty przez inny program: zamknij go i sprobuj jeszcze raz";
    case kDiskWriteError:
      return "Dysk jest pelny";
    default:
      break;
  }
  return error_cause(failure.error);
}

}  // namespace txt2
