// The KVT and LOG scripts: one line for each text line, with no rule a text
// could break and no --exact form of their own.
#include "lineconv/target_format.h"
#include "lineconv/text_lines.h"

namespace txt2 {
namespace {

constexpr std::string_view kKvtFooter[] = {"koniec"};
constexpr std::string_view kEchoOff[] = {"@echo off"};

}  // namespace

constexpr TargetFormat kvt_format{
    {"Konwerter plikow tekstowych na pliki KVT v 1.0", "Podaj nazwe pliku KVT >>", "txt2kvt", "KVT",
     "skrypt KVT z jednym PiszL na kazda linie tekstu"},
    {},
    "PiszL ",
    "",
    "Pisz",
    kKvtFooter,
    nullptr,
    nullptr,
    &convert_text_lines<&kvt_format>};
constexpr TargetFormat log_format{
    {"Konwerter plikow tekstowych na pliki LOG v 1.0", "Podaj nazwe pliku LOG >>", "txt2log", "LOG",
     "plik LOG z jedna linia PISZ [ ] na kazda linie tekstu"},
    kEchoOff,
    "PISZ [",
    "]",
    std::nullopt,
    {},
    nullptr,
    nullptr,
    &convert_text_lines<&log_format>};
static_assert(frame_fits(kvt_format) && frame_fits(log_format));

}  // namespace txt2
