// The command line: options and names, each word whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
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
  // The options may be spelled with '/' (Windows): the help names them so.
  bool slash_options = false;
};

// What a known option does.
enum class OptionAction : std::uint8_t {
  kHelp,
  kVersion,
  kExact,
  kCompact,
  kCodePage,
  kEndOfOptions,
};

// One known option: the parser, the Windows spelling and the help all read
// it from the one table, option_table().
struct OptionSpec {
  std::string_view name;        // "--codepage"
  std::string_view short_name;  // "-h", or empty
  // The Windows spelling after '/', taken in any case ("/codepage"); empty
  // for none.
  std::string_view slash_name;
  // The value's placeholder in the help ("N"): the option takes a value,
  // after '=' ("--codepage=852", on Windows also ':') or as the next word.
  // Empty for an option without one.
  std::string_view value;
  // The help's words, lines after the first beginning with '\n'.
  std::string_view help;
  OptionAction action;
};

// Every known option, in the order the help lists them.
std::span<const OptionSpec> option_table();

// The shell has already split and unquoted the words. Before the names, a
// word that begins with '-' is an option, except "-" alone (a name: the
// standard input or output); after the first name only the known options
// are, as GNU tools take them, and any other word is a name. "--" ends the
// options. The first --help, --version or refused option decides the
// request; the rest is not looked at. With `slash_options` (Windows), "/?"
// anywhere, after "--" or another request too, asks for the help, and a
// known option may be spelled the Windows way, with '/' and any case:
// "/exact", "/compact", "/codepage:852" (or "/codepage=852"), "/help",
// "/version"; any other word that begins with '/' is a name.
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
