/*
 * Builds the texts a converter prints about itself: help, version and the answer to a refused
 * command line. Each is composed in a TextBuffer from a ConverterIdentity and returned, so nothing
 * is printed here and the caller picks the stream. Help and refusal share one function for the
 * usage line, so the two cannot drift apart. In the help only the summary sentence is wrapped by
 * code; the fixed paragraphs are broken by hand and must stay within 79 columns.
 */
#include "dialogue/usage.h"

#include <string_view>

namespace txt2 {
namespace {

// The usage text fits a terminal of 80 columns.
constexpr std::size_t kTextWidth = 79;

// A paragraph broken at blanks into lines of at most kTextWidth characters.
void append_wrapped(TextBuffer& text, std::string_view paragraph) {
  // The cut may fall at index 79, since the blank there is dropped and 79 characters stay before
  // it. The test summary of kTwoNameConverter has its last usable blank at index 75, so "ktora",
  // which would reach column 81, starts the next line.
  while (paragraph.size() > kTextWidth) {
    std::size_t cut = paragraph.rfind(' ', kTextWidth);
    // With no blank that early, the first one further on is used: a word is kept whole even if its
    // line grows past kTextWidth.
    if (cut == std::string_view::npos || cut == 0) cut = paragraph.find(' ');
    if (cut == std::string_view::npos) break;
    text.append(std::string_view(paragraph.data(), cut)).append('\n');
    paragraph.remove_prefix(cut + 1);
  }
  text.append(paragraph).append('\n');
}

// "Uzycie: txt2bat [opcje] [plik_tekstowy [plik_BAT]]" and a line end.
void append_usage_line(TextBuffer& text, const ConverterIdentity& identity) {
  text.append("Uzycie: ").append(identity.program).append(" [opcje] [plik_tekstowy [plik_");
  text.append(identity.label);
  if (identity.third_argument.empty()) {
    text.append("]]\n");
  } else {
    text.append(" [").append(identity.third_argument).append("]]]\n");
  }
}

}  // namespace

TextBuffer usage_text(const ConverterIdentity& identity) {
  TextBuffer text;
  append_usage_line(text, identity);
  TextBuffer summary;
  summary.append("Zamienia plik tekstowy na ").append(identity.summary).append('.');
  append_wrapped(text, summary);
  text.append('\n');
  text.append("Nazwy, ktorych brak w wierszu polecen, program pyta na ekranie. Pusta nazwa\n"
              "(\"\" albo pusta odpowiedz) lub - oznacza standardowe wejscie (tekst) lub\n"
              "standardowe wyjscie (wynik); plik o nazwie - to ./-.\n");
  // Written as it stands, so this text must bring its own line ends; when it is empty, only the
  // blank line before the options is left.
  text.append(identity.third_argument_help);
  text.append("\n"
              "Opcje (przed nazwami lub po nich):\n"
              "  --codepage=N  tekst w UTF-8 zapisuje w stronie kodowej DOS N: 852 (Latin II,\n"
              "                polskie litery), 437, 850, 866 i inne jednobajtowe\n"
              "  --exact       plik pokazuje kazda linie tekstu dokladnie, na ile cel pozwala\n"
              "  --compact     txt2com: program COM z tekstem jako danymi, na dluzsze teksty\n"
              "  -h, --help    pokazuje ten opis\n"
              "  --version     pokazuje wersje programu\n"
              "  --            konczy opcje: dalej sa tylko nazwy (takze zaczete od -)\n");
  return text;
}

TextBuffer version_text(const ConverterIdentity& identity) {
  TextBuffer text;
  text.append(identity.program).append(" (txt2) " TXT2_VERSION "\n");
  return text;
}

TextBuffer information_asked(const ConverterIdentity& identity, const Arguments& arguments) {
  if (arguments.request == Request::kHelp) return usage_text(identity);
  if (arguments.request == Request::kVersion) return version_text(identity);
  return TextBuffer();
}

TextBuffer refusal_text(const ConverterIdentity& identity, Refusal refusal,
                        std::string_view refused) {
  TextBuffer text;
  text.append(identity.program).append(": ");
  switch (refusal) {
    case Refusal::kUnknownOption:
      text.append("nieznana opcja ").append(refused);
      break;
    case Refusal::kMissingValue:
      text.append("opcja ").append(refused).append(" wymaga wartosci");
      break;
    case Refusal::kExtraWord:
      // An empty word is shown as a pair of quotes, or the message would name nothing.
      text.append("zbedny argument ").append(refused.empty() ? std::string_view("\"\"") : refused);
      break;
    case Refusal::kUnknownCodePage:
      text.append("nieznana strona kodowa ")
          .append(refused)
          .append(" (znane sa jednobajtowe strony kodowe DOS, np. 852, 437, 850, 866)");
      break;
    case Refusal::kNone:  // nothing refused: nothing to say
      // A fresh buffer, because text already holds the program's name.
      return TextBuffer();
  }
  text.append('\n');
  append_usage_line(text, identity);
  text.append("Wiecej: ").append(identity.program).append(" --help\n");
  return text;
}

}  // namespace txt2
