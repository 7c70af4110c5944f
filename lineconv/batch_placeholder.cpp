// A stand-in for the batch file's --exact form: the default form's lines,
// each text line in pieces of at most 250 characters, and the default
// form's classification of what echo shows as it is.
#include "lineconv/batch_exact.h"
#include "lineconv/source_marks.h"

namespace txt2 {
namespace {

constexpr std::string_view kHeader[] = {"@echo off"};
constexpr std::string_view kEcho = "echo ";
constexpr std::size_t kRoom = kMaxStringLength - kEcho.size();

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

ErrorNumber write_bat(TextOutput& output, std::string_view chunk, bool, ExactLine& line) {
  line.first = false;
  if (chunk.empty()) {
    ++line.lines;
    return output.write_line("echo.");
  }
  while (!chunk.empty()) {
    std::string_view piece = chunk.substr(0, kRoom);
    chunk.remove_prefix(piece.size());
    if (!bat_shows_exactly(piece)) line.exact = false;
    const std::string_view pieces[] = {kEcho, piece};
    ++line.lines;
    if (ErrorNumber e = output.write_line(pieces); e != kOk) return e;
  }
  return kOk;
}

}  // namespace

bool bat_shows_exactly(std::string_view text) {
  if (text.empty()) return true;
  for (char c : text) {
    auto byte = static_cast<std::uint8_t>(c);
    if (std::string_view("%<>|&^").find(c) != std::string_view::npos) return false;
    if (is_control_byte(byte) && byte != 0x09) return false;
  }
  if (is_blank(text.back())) return false;
  std::string_view word = text;
  while (!word.empty() && is_blank(word.front())) word.remove_prefix(1);
  return !word.empty() && !same_letters(word, "on") && !same_letters(word, "off") &&
         word != "/?";
}

const ExactForm bat_exact_form{kHeader, {}, write_bat};

}  // namespace txt2
