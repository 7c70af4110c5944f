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

}  // namespace

Arguments arguments_from(int argc, const char* const* argv) {
  Arguments arguments;
  int i = 1;
  // The options, up to "--", the first name or the first word that decides.
  for (; i < argc && arguments.request == Request::kConvert; ++i) {
    std::string_view word = argv[i] != nullptr ? argv[i] : "";
    if (word.size() < 2 || word[0] != '-') break;
    if (word == "--") {
      ++i;
      break;
    }
    if (word == "--help") {
      arguments.request = Request::kHelp;
    } else if (word == "--version") {
      arguments.request = Request::kVersion;
    } else if (word.starts_with(kCodePageOption) && word.size() > kCodePageOption.size() &&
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
      refuse(arguments, Refusal::kUnknownOption, word);
    }
  }
  if (arguments.request != Request::kConvert) return arguments;
  for (; i < argc; ++i) arguments.words.add(argv[i] != nullptr ? argv[i] : "");
  return arguments;
}

std::string_view argument(const Arguments& arguments, std::size_t n) {
  if (!has_argument(arguments, n) || n > Words::kKept) return {};
  return arguments.words.kept[n - 1];
}

}  // namespace txt2
