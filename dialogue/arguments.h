// The command line: options and names, each word whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace txt2 {

// What the command line asks of the program.
enum class Request : std::uint8_t {
  kConvert,  // the run: names, prompts, conversion
  kHelp,     // --help
  kVersion,  // --version
  kRefused,  // an option that the program does not take; see `refusal`
};

enum class Refusal : std::uint8_t {
  kNone,
  kUnknownOption,    // `refused` is the word
  kMissingValue,     // `refused` is the option that wants a value
  kUnknownCodePage,  // `refused` is the value given
  kExtraWord,        // `refused` is the first word past those the program takes
};

// The words that are no options: names and txt2com's pause, empty ones
// included. They are views of the command line, which lasts the whole run;
// the programs take three words at most, and one more is kept to be named
// when it is refused; more are counted but not kept.
struct Words {
  static constexpr std::size_t kKept = 4;

  Words() = default;
  Words(std::initializer_list<std::string_view> words) {
    for (std::string_view word : words) add(word);
  }
  void add(std::string_view word) {
    if (count < kKept) kept[count] = word;
    ++count;
  }
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }

  std::array<std::string_view, kKept> kept = {};
  std::size_t count = 0;
};

struct Arguments {
  Words words;
  Request request = Request::kConvert;
  // --codepage=N: the text is UTF-8, to be written in DOS code page N; 0
  // when the text's bytes pass unchanged.
  unsigned code_page = 0;
  // --exact: the file shows every text line as it is, as far as its target can.
  bool exact = false;
  // --compact: txt2com writes a short loop with the text behind it as data,
  // which holds six times as long a text; the line converters take it and
  // write what they write without it.
  bool compact = false;
  Refusal refusal = Refusal::kNone;
  // A view of the command line, as the words are.
  std::string_view refused = {};
};

// The shell has already split and unquoted the words. Before the names, a
// word that begins with '-' is an option, except "-" alone (a name: the
// standard input or output); after the first name only the known options
// are, as GNU tools take them, and any other word is a name. "--" ends the
// options. The first --help, --version or refused option decides the
// request; the rest is not looked at. With `slash_options` (Windows), "/?"
// anywhere before "--" asks for the help, and a known option may be spelled
// the Windows way, with '/' and any case: "/exact", "/compact",
// "/codepage:852" (or
// "/codepage=852"), "/help", "/version"; any other word that begins with
// '/' is a name.
Arguments arguments_from(int argc, const char* const* argv, bool slash_options = false);

// Refuses the first word past the `taken` ones a program uses (a word past
// the last name would otherwise be dropped without a word, whatever it
// meant), unless the command line asks for something else already.
void refuse_extra_words(Arguments& arguments, std::size_t taken);

// Argument n, counted from 1; empty when it does not exist or is empty.
std::string_view argument(const Arguments& arguments, std::size_t n);

// Whether argument n was given (possibly empty).
inline bool has_argument(const Arguments& arguments, std::size_t n) {
  return n >= 1 && n <= arguments.words.size();
}

}  // namespace txt2
