#include "frontend/usage.h"

#ifndef TXT2_VERSION
#define TXT2_VERSION "1.0.0"
#endif

namespace txt2 {

std::string usage_text(const ConverterIdentity& identity) {
  std::string program(identity.program);
  std::string label(identity.label);
  bool com = identity.label == "COM";
  std::string text = "Uzycie: " + program + " [plik_tekstowy [plik_" + label +
                     (com ? " [opoznienie]]]\n" : "]]\n");
  text += "Zamienia plik tekstowy na " + std::string(identity.summary) + ".\n\n";
  text +=
      "Nazwy, ktorych brak w wierszu polecen, program pyta na ekranie. Pusta\n"
      "odpowiedz oznacza standardowe wejscie (tekst) lub standardowe wyjscie (wynik).\n";
  if (com) {
    text +=
        "Opoznienie po kazdym znaku: od 1 do 5 (0 - brak); bez trzeciego argumentu\n"
        "program pyta o nie.\n";
  }
  text +=
      "\n"
      "  --help     pokazuje ten opis\n"
      "  --version  pokazuje wersje programu\n";
  return text;
}

std::string version_text(const ConverterIdentity& identity) {
  return std::string(identity.program) + " (txt2) " TXT2_VERSION "\n";
}

std::string information_asked(const ConverterIdentity& identity, const Arguments& arguments) {
  if (arguments.words.size() != 1) return {};
  if (arguments.words[0] == "--help") return usage_text(identity);
  if (arguments.words[0] == "--version") return version_text(identity);
  return {};
}

}  // namespace txt2
