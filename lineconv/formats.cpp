#include "lineconv/target_format.h"

namespace txt2 {
namespace {

constexpr std::string_view kCppHeader[] = {
    "#include <stdio.h>",
    "main ()",
    "/* Ten plik zostal zrobiony przy pomocy konwertera plikow TXT na CPP v 1.0 */",
    "/* Autorami konwerterow plikow txt2 sa tworcy projektu txt2 */",
    "",
    "{",
};
constexpr std::string_view kCppFooter[] = {"", "}"};

constexpr std::string_view kPasHeader[] = {"Program Text_wyswietlany;", "USES Crt,DOS;", "BEGIN"};
constexpr std::string_view kPasFooter[] = {"", "END."};

constexpr std::string_view kEchoOff[] = {"@echo off"};
constexpr std::string_view kKvtFooter[] = {"koniec"};

}  // namespace

const TargetFormat cpp_format{kCppHeader, "printf (\"", "\\n\");", std::nullopt, kCppFooter, 8};
const TargetFormat pas_format{kPasHeader, "WRITELN('", "');", std::nullopt, kPasFooter, 5};
const TargetFormat bas_format{{}, "PRINT \"", "\"", std::nullopt, {}, 0};
const TargetFormat bat_format{kEchoOff, "echo ", "", "echo.", {}, 1};
const TargetFormat kvt_format{{}, "PiszL ", "", "Pisz", kKvtFooter, 1};
const TargetFormat log_format{kEchoOff, "PISZ [", "]", std::nullopt, {}, 1};

}  // namespace txt2
