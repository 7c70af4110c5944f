/*
 * Defines the six line targets as constant data: the texts that name each converter, the fixed
 * lines around the output, and the prefix and suffix put around a text line. Members are given by
 * position, so their order must follow TargetFormat. cpp, pas, bas and bat also carry a check and
 * a writer for the --exact form; kvt and log leave both out.
 */
#include "lineconv/target_format.h"

#include "lineconv/batch_exact.h"
#include "lineconv/cpp_lines.h"
#include "lineconv/source_exact.h"
#include "lineconv/source_marks.h"

namespace txt2 {
namespace {

// The credit has to stay fourth, since convert_lines_test.cpp reads it as header_lines[3].
constexpr std::string_view kCppHeader[] = {
    kCppInclude,
    "main ()",
    kCppTitle,
    kCppCredit,
    "",
    "{",
};
constexpr std::string_view kCppFooter[] = {"", "}"};

constexpr std::string_view kPasHeader[] = {"Program Text_wyswietlany;", "USES Crt,DOS;", "BEGIN"};
constexpr std::string_view kPasFooter[] = {"", "END."};

constexpr std::string_view kEchoOff[] = {"@echo off"};
constexpr std::string_view kKvtFooter[] = {"koniec"};

}  // namespace

// With std::nullopt an empty text line still gets prefix and suffix, here printf ("\n");.
constexpr TargetFormat cpp_format{
    {"Konwerter plikow tekstowych na pliki CPP v 1.0",
     "Podaj nazwe pliku CPP >>", "txt2cpp", "CPP",
     "program w jezyku C z jednym printf na kazda linie tekstu"},
    kCppHeader, "printf (\"", "\\n\");", std::nullopt, kCppFooter,
    cpp_shows_exactly, &cpp_exact_form};
constexpr TargetFormat pas_format{
    {"Konwerter plikow tekstowych na pliki PAS v 1.0",
     "Podaj nazwe pliku PAS >>", "txt2pas", "PAS",
     "program w Pascalu z jednym WRITELN na kazda linie tekstu"},
    kPasHeader, "WRITELN('", "');", std::nullopt, kPasFooter,
    pas_shows_exactly, &pas_exact_form};
constexpr TargetFormat bas_format{
    {"Konwerter plikow tekstowych na pliki BAS v 1.0",
     "Podaj nazwe pliku BAS >>", "txt2bas", "BAS",
     "program w BASIC-u z jednym PRINT na kazda linie tekstu"},
    {}, "PRINT \"", "\"", std::nullopt, {}, bas_shows_exactly, &bas_exact_form};
// An empty text line needs its own form, because echo with nothing behind it shows whether echo is
// on or off instead of an empty line.
constexpr TargetFormat bat_format{
    {"Konwerter plikow tekstowych na pliki BAT v 1.0",
     "Podaj nazwe pliku BAT >>", "txt2bat", "BAT",
     "plik wsadowy DOS z jednym echo na kazda linie tekstu"},
    kEchoOff, "echo ", "", "echo.", {}, bat_shows_exactly, &bat_exact_form};
constexpr TargetFormat kvt_format{
    {"Konwerter plikow tekstowych na pliki KVT v 1.0",
     "Podaj nazwe pliku KVT >>", "txt2kvt", "KVT",
     "skrypt KVT z jednym PiszL na kazda linie tekstu"},
    {}, "PiszL ", "", "Pisz", kKvtFooter};
constexpr TargetFormat log_format{
    {"Konwerter plikow tekstowych na pliki LOG v 1.0",
     "Podaj nazwe pliku LOG >>", "txt2log", "LOG",
     "plik LOG z jedna linia PISZ [ ] na kazda linie tekstu"},
    kEchoOff, "PISZ [", "]", std::nullopt, {}};

// Checked while compiling; a further target needs its own term here.
static_assert(frame_fits(cpp_format) && frame_fits(pas_format) && frame_fits(bas_format) &&
              frame_fits(bat_format) && frame_fits(kvt_format) && frame_fits(log_format));

}  // namespace txt2
