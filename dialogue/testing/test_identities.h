// Two converters that exist only in the dialogue's tests, so that the tests
// show what the dialogue does with any identity it is given: one that takes
// two names, one that takes a third argument as well.
#pragma once

#include "dialogue/converter_identity.h"

namespace txt2 {

inline constexpr ConverterIdentity kTwoNameConverter{
    "Konwerter plikow tekstowych na pliki TST v 1.0", "Podaj nazwe pliku TST >>", "txt2tst", "TST",
    "plik testowy z jedna linia na kazda linie tekstu, ktora przepisuje slowo w slowo"};

inline constexpr ConverterIdentity kThreeArgumentConverter{
    "Konwerter plikow TXT na TS3 z trzecim argumentem",
    "Podaj nazwe pliku TS3 >>",
    "txt2ts3",
    "TS3",
    "plik testowy z trzecim argumentem",
    "opoznienie",
    "Opoznienie po kazdym znaku: od 1 do 5 (0 - brak).\n"};

}  // namespace txt2
