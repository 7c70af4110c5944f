#include "frontend/usage.h"

#ifndef TXT2_VERSION
#define TXT2_VERSION "1.0.0"
#endif

namespace txt2 {

std::string usage_line(const ConverterIdentity& identity) {
  std::string third(identity.third_argument);
  return "Uzycie: " + std::string(identity.program) + " [opcje] [plik_tekstowy [plik_" +
         std::string(identity.label) + (third.empty() ? "]]\n" : " [" + third + "]]]\n");
}

std::string usage_text(const ConverterIdentity& identity) {
  std::string text = usage_line(identity);
  text += "Zamienia plik tekstowy na " + std::string(identity.summary) + ".\n\n";
  text +=
      "Nazwy, ktorych brak w wierszu polecen, program pyta na ekranie. Pusta nazwa\n"
      "(\"\" albo pusta odpowiedz) lub - oznacza standardowe wejscie (tekst) lub\n"
      "standardowe wyjscie (wynik); plik o nazwie - to ./-.\n";
  text += identity.third_argument_help;
  text +=
      "\n"
      "Opcje (przed nazwami):\n"
      "  --codepage=N  tekst w UTF-8 zapisuje w stronie kodowej DOS N: 852 (Latin II,\n"
      "                polskie litery), 437, 850, 866 i inne jednobajtowe\n"
      "  --help        pokazuje ten opis\n"
      "  --version     pokazuje wersje programu\n"
      "  --            konczy opcje: dalej sa tylko nazwy (takze zaczete od -)\n";
  return text;
}

std::string version_text(const ConverterIdentity& identity) {
  return std::string(identity.program) + " (txt2) " TXT2_VERSION "\n";
}

std::string information_asked(const ConverterIdentity& identity, const Arguments& arguments) {
  if (arguments.request == Request::kHelp) return usage_text(identity);
  if (arguments.request == Request::kVersion) return version_text(identity);
  return {};
}

std::string refusal_text(const ConverterIdentity& identity, Refusal refusal,
                         std::string_view refused) {
  std::string program(identity.program);
  std::string word(refused);
  std::string text = program + ": ";
  switch (refusal) {
    case Refusal::kUnknownOption:
      text += "nieznana opcja " + word;
      break;
    case Refusal::kMissingValue:
      text += "opcja " + word + " wymaga wartosci";
      break;
    case Refusal::kUnknownCodePage:
    case Refusal::kNone:
      text += "nieznana strona kodowa " + word +
              " (znane sa jednobajtowe strony kodowe DOS, np. 852, 437, 850, 866)";
      break;
  }
  return text + "\n" + usage_line(identity) + "Wiecej: " + program + " --help\n";
}

}  // namespace txt2
