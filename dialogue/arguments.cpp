#include "dialogue/arguments.h"

namespace txt2 {
namespace {

constexpr std::string_view kCodePageOption = "--codepage";
constexpr unsigned kMaxCodePage = 65535;

// Mazovia, the code page of Polish DOS before 852, by its name in any case.
constexpr std::string_view kMazoviaName = "mazovia";
constexpr unsigned kMazovia = 667;

bool is_mazovia(std::string_view value) {
  if (value.size() != kMazoviaName.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kMazoviaName[i]) return false;
  }
  return true;
}

// A code page number: 1 to 65535 in decimal digits, or Mazovia's name; 0
// for anything else.
unsigned code_page_number(std::string_view value) {
  if (is_mazovia(value)) return kMazovia;
  if (value.empty() || value.size() > 5) return 0;
  unsigned number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number <= kMaxCodePage ? number : 0;
}

void refuse(Arguments& arguments, Refusal refusal, std::string_view word) {
  arguments.request = Request::kRefused;
  arguments.refusal = refusal;
  arguments.refused = word;
}

void take_code_page(Arguments& arguments, std::string_view value) {
  if (value.empty()) return refuse(arguments, Refusal::kMissingValue, kCodePageOption);
  unsigned number = code_page_number(value);
  if (number == 0) return refuse(arguments, Refusal::kUnknownCodePage, value);
  arguments.code_page = number;
}

std::string_view word_at(const char* const* argv, int i) {
  return argv[i] != nullptr ? argv[i] : "";
}

constexpr OptionSpec kOptions[] = {
    {kCodePageOption, "", "codepage", "N",
     "tekst w UTF-8 zapisuje w stronie kodowej DOS N: 852 (Latin II,\n"
     "polskie litery), 667 lub mazovia (Mazovia), 437, 866 i inne",
     OptionAction::kCodePage},
    {"--exact", "", "exact", "", "plik pokazuje kazda linie tekstu dokladnie, na ile cel pozwala",
     OptionAction::kExact},
    {"--compact", "", "compact", "",
     "txt2com: program COM z tekstem jako danymi, na dluzsze teksty", OptionAction::kCompact},
    {"--help", "-h", "help", "", "pokazuje ten opis", OptionAction::kHelp},
    {"--version", "", "version", "", "pokazuje wersje programu", OptionAction::kVersion},
    {"--", "", "", "", "konczy opcje: dalej sa tylko nazwy (takze zaczete od -)",
     OptionAction::kEndOfOptions},
};

// Does what `option` does; `value` is its value, for an option that takes one.
void act(Arguments& arguments, const OptionSpec& option, std::string_view value) {
  switch (option.action) {
    case OptionAction::kHelp:
      arguments.request = Request::kHelp;
      break;
    case OptionAction::kVersion:
      arguments.request = Request::kVersion;
      break;
    case OptionAction::kExact:
      arguments.exact = true;
      break;
    case OptionAction::kCompact:
      arguments.compact = true;
      break;
    case OptionAction::kCodePage:
      take_code_page(arguments, value);
      break;
    case OptionAction::kEndOfOptions:  // the caller's: it ends the loop
      break;
  }
}

// Takes `option` at `i`, with its value from the next word when it takes
// one, moving `i` past what it took.
void take_option(Arguments& arguments, const OptionSpec& option, int argc, const char* const* argv,
                 int& i) {
  if (option.value.empty()) {
    act(arguments, option, {});
  } else if (i + 1 < argc && argv[i + 1] != nullptr) {
    act(arguments, option, argv[++i]);
  } else {
    refuse(arguments, Refusal::kMissingValue, option.name);
  }
  ++i;
}

// Takes the word at `i` when it is a known option (and the value that
// follows an option that takes one), moving `i` past what it took. False
// for any other word, which is left as it is, and for "--".
bool take_known_option(Arguments& arguments, int argc, const char* const* argv, int& i) {
  std::string_view word = word_at(argv, i);
  for (const OptionSpec& option : kOptions) {
    if (option.action == OptionAction::kEndOfOptions) continue;
    if (word == option.name || (!option.short_name.empty() && word == option.short_name)) {
      take_option(arguments, option, argc, argv, i);
      return true;
    }
    const std::size_t size = option.name.size();
    if (!option.value.empty() && word.size() > size &&
        std::string_view(word.data(), size) == option.name && word[size] == '=') {
      act(arguments, option, std::string_view(word.data() + size + 1, word.size() - size - 1));
      ++i;
      return true;
    }
  }
  return false;
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

// Takes the word at `i` when it spells a known option the Windows way, or
// is "/?" (the help, as Windows' own programs take it), moving `i` past
// what it took. False for any other word, which is left as it is.
bool take_slash_option(Arguments& arguments, int argc, const char* const* argv, int& i) {
  std::string_view word = word_at(argv, i);
  if (word.size() < 2 || word[0] != '/') return false;
  if (word == "/?") {
    arguments.request = Request::kHelp;
    ++i;
    return true;
  }
  std::size_t end = word.find_first_of(":=");
  std::string_view name(word.data() + 1, (end == std::string_view::npos ? word.size() : end) - 1);
  for (const OptionSpec& option : kOptions) {
    if (option.slash_name.empty() || !same_letters(name, option.slash_name)) continue;
    if (end == std::string_view::npos) {
      take_option(arguments, option, argc, argv, i);
      return true;
    }
    // Only an option that takes a value has one; any other word with one is a name.
    if (option.value.empty()) return false;
    act(arguments, option, std::string_view(word.data() + end + 1, word.size() - end - 1));
    ++i;
    return true;
  }
  return false;
}

// Whether "/?", Windows' own way to ask for help, is any of the words.
bool asks_for_help_anywhere(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (word_at(argv, i) == "/?") return true;
  }
  return false;
}

}  // namespace

Arguments arguments_from(int argc, const char* const* argv, bool slash_options) {
  Arguments arguments;
  arguments.slash_options = slash_options;
  int i = 1;
  while (i < argc && arguments.request == Request::kConvert) {
    std::string_view word = word_at(argv, i);
    if (word == "--") {
      for (++i; i < argc; ++i) arguments.words.add(word_at(argv, i));
      break;
    }
    if (take_known_option(arguments, argc, argv, i)) continue;
    if (slash_options && take_slash_option(arguments, argc, argv, i)) continue;
    if (arguments.words.empty() && word.size() >= 2 && word[0] == '-') {
      refuse(arguments, Refusal::kUnknownOption, word);
      break;
    }
    arguments.words.add(word);
    ++i;
  }
  if (slash_options && asks_for_help_anywhere(argc, argv)) {
    arguments.request = Request::kHelp;
    arguments.refusal = Refusal::kNone;
    arguments.refused = {};
  }
  if (arguments.request != Request::kConvert) arguments.words = Words();
  return arguments;
}

std::span<const OptionSpec> option_table() {
  return kOptions;
}

void refuse_extra_words(Arguments& arguments, std::size_t taken) {
  if (arguments.request != Request::kConvert || arguments.words.size() <= taken ||
      taken >= Words::kKept) {
    return;
  }
  refuse(arguments, Refusal::kExtraWord, arguments.words.kept[taken]);
}

std::string_view argument(const Arguments& arguments, std::size_t n) {
  if (!has_argument(arguments, n) || n > Words::kKept) return {};
  return arguments.words.kept[n - 1];
}

}  // namespace txt2
