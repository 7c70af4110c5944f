/*
 * Builds the Polish texts that a converter prints about itself, filled in from its
 * ConverterIdentity. information_asked picks the help or version text for a request, and
 * refusal_text explains a rejected command line. Both the help and the refusal contain usage_line,
 * so a change there shows in both. Nothing is printed here: the functions only return strings.
 */
#include "frontend/usage.h"

#include <string_view>

#ifndef TXT2_VERSION
// Must be a string literal, also when the build defines it, because version_text joins it to its
// neighbours by placing them side by side.
#define TXT2_VERSION "1.0.0"
#endif

namespace txt2 {
namespace {

// The usage text fits a terminal of 80 columns.
constexpr std::size_t kTextWidth = 79;

// A paragraph broken at blanks into lines of at most kTextWidth characters.
std::string wrapped(std::string_view paragraph) {
  std::string text;
  while (paragraph.size() > kTextWidth) {
    // The search starts at index 79, one past the last column, because the blank itself is
    // dropped: a blank there leaves a line of exactly 79 characters.
    std::size_t cut = paragraph.rfind(' ', kTextWidth);
    // A first word too long for the line is not split; it runs on to the next blank, wherever that
    // is.
    if (cut == std::string_view::npos || cut == 0) cut = paragraph.find(' ');
    // With no blank left, the rest goes out whole below.
    if (cut == std::string_view::npos) break;
    text.append(paragraph.substr(0, cut)).append("\n");
    paragraph.remove_prefix(cut + 1);
  }
  return text.append(paragraph).append("\n");
}

}  // namespace

std::string usage_line(const ConverterIdentity& identity) {
  // The brackets nest, so a third argument adds one more to close: "[plik_COM [opoznienie]]]"
  // against "[plik_BAT]]" without it.
  std::string third(identity.third_argument);
  return "Uzycie: " + std::string(identity.program) + " [opcje] [plik_tekstowy [plik_" +
         std::string(identity.label) + (third.empty() ? "]]\n" : " [" + third + "]]]\n");
}

std::string usage_text(const ConverterIdentity& identity) {
  std::string text = usage_line(identity);
  text += wrapped("Zamienia plik tekstowy na " + std::string(identity.summary) + ".") + "\n";
  text +=
      "Nazwy, ktorych brak w wierszu polecen, program pyta na ekranie. Pusta nazwa\n"
      "(\"\" albo pusta odpowiedz) lub - oznacza standardowe wejscie (tekst) lub\n"
      "standardowe wyjscie (wynik); plik o nazwie - to ./-.\n";
  // Added as it stands, without wrapping, so it must bring its own line breaks.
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
  // For kMissingValue and the word "--codepage", a program named txt2bat gives "txt2bat: opcja
  // --codepage wymaga wartosci", then the usage line and the hint about --help.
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
      // kNone shares this text, so each listed value yields a complete message.
      text += "nieznana strona kodowa " + word +
              " (znane sa jednobajtowe strony kodowe DOS, np. 852, 437, 850, 866)";
      break;
  }
  return text + "\n" + usage_line(identity) + "Wiecej: " + program + " --help\n";
}

}  // namespace txt2
