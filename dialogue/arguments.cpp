#include "dialogue/arguments.h"

namespace txt2 {
namespace {

constexpr std::string_view kCodePageOption = "--codepage";
constexpr unsigned kMaxCodePage = 65535;

// A code page number: 1 to 65535 in decimal digits; 0 for anything else.
unsigned code_page_number(std::string_view value) {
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

// Takes the word at `i` when it is a known option (and the value that
// follows "--codepage"), moving `i` past what it took. False for any other
// word, which is left as it is.
bool take_known_option(Arguments& arguments, int argc, const char* const* argv, int& i) {
  std::string_view word = word_at(argv, i);
  if (word == "--help" || word == "-h") {
    arguments.request = Request::kHelp;
  } else if (word == "--version") {
    arguments.request = Request::kVersion;
  } else if (word == "--exact") {
    arguments.exact = true;
  } else if (word == "--compact") {
    arguments.compact = true;
  } else if (word.size() > kCodePageOption.size() &&
             std::string_view(word.data(), kCodePageOption.size()) == kCodePageOption &&
             word[kCodePageOption.size()] == '=') {
    take_code_page(arguments, std::string_view(word.data() + kCodePageOption.size() + 1,
                                               word.size() - kCodePageOption.size() - 1));
  } else if (word == kCodePageOption) {
    if (i + 1 < argc && argv[i + 1] != nullptr) {
      take_code_page(arguments, argv[++i]);
    } else {
      refuse(arguments, Refusal::kMissingValue, word);
    }
  } else {
    return false;
  }
  ++i;
  return true;
}

// The options a Windows user may spell with '/', in any case: each stands
// for the option it names. An option that wants a value takes it after ':'
// or '=' ("/codepage:852"), or as the next word.
struct SlashOption {
  std::string_view name;
  std::string_view option;
};
constexpr SlashOption kSlashOptions[] = {
    {"exact", "--exact"}, {"compact", "--compact"}, {"codepage", kCodePageOption},
    {"help", "--help"},   {"version", "--version"},
};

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
  for (const SlashOption& slash : kSlashOptions) {
    if (!same_letters(name, slash.name)) continue;
    if (end != std::string_view::npos) {
      // Only the code page takes a value; any other word with one is a name.
      if (slash.option != kCodePageOption) return false;
      take_code_page(arguments, std::string_view(word.data() + end + 1, word.size() - end - 1));
      ++i;
      return true;
    }
    // The option as it is spelled with "--", with the word after it.
    const char* spelled[] = {nullptr, slash.option.data(), i + 1 < argc ? argv[i + 1] : nullptr};
    int at = 1;
    take_known_option(arguments, i + 1 < argc ? 3 : 2, spelled, at);
    i += at - 1;
    return true;
  }
  return false;
}

}  // namespace

Arguments arguments_from(int argc, const char* const* argv, bool slash_options) {
  Arguments arguments;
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
  if (arguments.request != Request::kConvert) arguments.words = Words();
  return arguments;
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
