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

// Where the help's words of an option begin: the option's spelling, and at
// least two blanks, take the columns before.
constexpr std::size_t kHelpColumn = 16;

// The option as the help spells it: "-h, --help", "--codepage=N"; with the
// Windows spelling first: "/?, /help, -h, --help", "/codepage:N, --codepage=N".
void append_spelling(TextBuffer& text, const OptionSpec& option, bool slash_options) {
  if (slash_options && option.action == OptionAction::kHelp) text.append("/?, ");
  if (slash_options && !option.slash_name.empty()) {
    text.append('/').append(option.slash_name);
    if (!option.value.empty()) text.append(':').append(option.value);
    text.append(", ");
  }
  if (!option.short_name.empty()) text.append(option.short_name).append(", ");
  text.append(option.name);
  if (!option.value.empty()) text.append('=').append(option.value);
}

// "  --exact       plik pokazuje ..." and a line end; a spelling too long
// for its column has its words on the next line, and each further line of
// the words is set in their column.
void append_option(TextBuffer& text, const OptionSpec& option, bool slash_options) {
  const std::size_t start = text.size();
  text.append("  ");
  append_spelling(text, option, slash_options);
  std::size_t used = text.size() - start;
  if (used + 2 > kHelpColumn) {
    text.append('\n');
    used = 0;
  }
  std::string_view help = option.help;
  for (bool first = true; !help.empty() || first; first = false) {
    if (!first) used = 0;
    for (; used < kHelpColumn; ++used) text.append(' ');
    const std::size_t end = help.find('\n');
    const std::size_t size = end == std::string_view::npos ? help.size() : end;
    text.append(std::string_view(help.data(), size)).append('\n');
    help.remove_prefix(end == std::string_view::npos ? size : size + 1);
  }
}

}  // namespace

TextBuffer usage_text(const ConverterIdentity& identity, bool slash_options) {
  TextBuffer text;
  append_usage_line(text, identity);
  TextBuffer summary;
  summary.append("Zamienia plik tekstowy na ").append(identity.summary).append('.');
  append_wrapped(text, summary);
  text.append('\n');
  text.append("Nazwy, ktorych brak w wierszu polecen, program pyta na ekranie. Pusta nazwa\n"
              "(\"\" albo pusta odpowiedz) lub - oznacza standardowe wejscie (tekst) lub\n"
              "standardowe wyjscie (wynik); plik o nazwie - to ./-.\n");
  text.append(identity.third_argument_help);
  text.append("\n"
              "Opcje (przed nazwami lub po nich):\n");
  for (const OptionSpec& option : option_table()) append_option(text, option, slash_options);
  return text;
}

TextBuffer version_text(const ConverterIdentity& identity) {
  TextBuffer text;
  text.append(identity.program).append(" (txt2) " TXT2_VERSION "\n");
  return text;
}

TextBuffer information_asked(const ConverterIdentity& identity, const Arguments& arguments) {
  if (arguments.request == Request::kHelp) return usage_text(identity, arguments.slash_options);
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
      text.append("zbedny argument ").append(refused.empty() ? std::string_view("\"\"") : refused);
      break;
    case Refusal::kUnknownCodePage:
      text.append("nieznana strona kodowa ")
          .append(refused)
          .append(" (znane sa jednobajtowe strony kodowe DOS, np. 852, 667, 437, 866)");
      break;
    case Refusal::kNone:  // nothing refused: nothing to say
      return TextBuffer();
  }
  text.append('\n');
  append_usage_line(text, identity);
  text.append("Wiecej: ").append(identity.program).append(" --help\n");
  return text;
}

}  // namespace txt2
