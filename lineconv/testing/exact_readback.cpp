/*
 * Reads generated print statements back into the bytes they print, and works out how a terminal
 * lays out tabs. The printed_by functions share one scheme: cut_frame takes off a statement's
 * fixed head and tail, the body is decoded from left to right, and one line feed is added after
 * the last line. A departure from the expected form gives false at once and leaves in the output
 * what was decoded so far. pascal_statements checks a whole program, walking its lines with one
 * index that only moves forward.
 */
#include "lineconv/testing/exact_readback.h"

#include <string_view>

namespace txt2 {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The size test keeps head and tail from sharing characters: PRINT " alone starts with the BASIC
// head and ends with its tail on the same quote, but its 7 characters are fewer than the 8 needed.
bool cut_frame(const std::string& line, std::string_view head, std::string_view tail,
               std::string& body) {
  if (line.size() < head.size() + tail.size() || !line.starts_with(head) || !line.ends_with(tail)) {
    return false;
  }
  body = line.substr(head.size(), line.size() - head.size() - tail.size());
  return true;
}

}  // namespace

bool printed_by_c(const std::vector<std::string>& lines, std::string& out) {
  out.clear();
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    // A zero byte would end printf's format string, so it comes as a %c argument. This line lacks
    // the usual tail and must be matched before cut_frame.
    if (line == R"(printf ("%c", 0);)") {
      out += '\0';
      continue;
    }
    std::string body;
    bool last = n + 1 == lines.size();
    // The \n belongs to the last statement alone; in an earlier one it would stay in the body and
    // be refused as an unknown escape.
    if (!cut_frame(line, "printf (\"", last ? "\\n\");" : "\");", body)) return false;
    for (std::size_t i = 0; i < body.size(); ++i) {
      char c = body[i];
      if (c == '"' || (c == '?' && i + 1 < body.size() && body[i + 1] == '?')) return false;
      if (c == '%') {
        if (++i == body.size() || body[i] != '%') return false;
      } else if (c == '\\') {
        if (++i == body.size()) return false;
        char e = body[i];
        if (is_digit(e)) {
          // Three digits are required, so a digit of the text behind the escape stays text: \1011
          // is byte 1 * 64 + 0 * 8 + 1 = 65, then the character 1.
          if (i + 2 >= body.size() || !is_digit(body[i + 1]) || !is_digit(body[i + 2])) {
            return false;
          }
          c = static_cast<char>((e - '0') * 64 + (body[i + 1] - '0') * 8 + (body[i + 2] - '0'));
          i += 2;
        } else if (e == '\\' || e == '"' || e == '?') {
          c = e;
        } else {
          return false;
        }
      }
      out += c;
    }
  }
  out += '\n';
  return true;
}

bool printed_by_pascal(const std::vector<std::string>& lines, std::string& out) {
  out.clear();
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string body;
    if (!cut_frame(lines[n], n + 1 < lines.size() ? "WRITE(" : "WRITELN(", ");", body)) {
      return false;
    }
    if (body.empty()) return false;
    for (std::size_t i = 0; i < body.size();) {
      if (body[i] == '#') {
        int value = 0;
        std::size_t digits = 0;
        for (++i; i < body.size() && is_digit(body[i]); ++i, ++digits) {
          value = value * 10 + body[i] - '0';
        }
        if (digits == 0 || value > 255) return false;
        out += static_cast<char>(value);
        continue;
      }
      if (body[i] != '\'') return false;
      // A quoted run up to its closing apostrophe; a doubled one is one.
      for (++i;; ++i) {
        if (i == body.size()) return false;
        if (body[i] == '\'') {
          if (i + 1 < body.size() && body[i + 1] == '\'') {
            out += '\'';
            ++i;
            continue;
          }
          break;
        }
        out += body[i];
      }
      ++i;
    }
  }
  out += '\n';
  return true;
}

bool printed_by_basic(const std::vector<std::string>& lines, std::string& out) {
  out.clear();
  const std::string_view chr = "; CHR$(";
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string body;
    if (!cut_frame(lines[n], "PRINT \"", n + 1 < lines.size() ? "\";" : "\"", body)) return false;
    // Strings joined by "; CHR$(n); ".
    for (std::size_t i = 0; i < body.size();) {
      // The frame took the opening quote, so the body starts inside a string: a"; CHR$(34); "b
      // gives a, byte 34 and b, the final step of 4 characters opening the next string.
      if (body[i] != '"') {
        out += body[i++];
        continue;
      }
      if (body.compare(i + 1, chr.size(), chr) != 0) return false;
      i += 1 + chr.size();
      int value = 0;
      std::size_t digits = 0;
      for (; i < body.size() && is_digit(body[i]); ++i, ++digits) {
        value = value * 10 + body[i] - '0';
      }
      if (digits == 0 || value > 255 || body.compare(i, 4, "); \"") != 0) return false;
      out += static_cast<char>(value);
      i += 4;
    }
  }
  out += '\n';
  return true;
}

std::string tabs_expanded(std::string_view text, bool single_byte) {
  std::string shown;
  std::size_t column = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\t') {
      // From column 3 a tab gives 5 blanks, from column 8 a full 8.
      shown.append(8 - column % 8, ' ');
      column += 8 - column % 8;
      continue;
    }
    shown += text[i];
    if (byte == 0x08) {
      if (column > 0) --column;
    } else if (byte >= 0x20 && byte != 0x7F) {
      ++column;
    }
    if (single_byte || byte < 0xC2 || byte > 0xF4) continue;
    // The continuation bytes of the character it begins take no column.
    for (int more = byte >= 0xF0   ? 3
                    : byte >= 0xE0 ? 2
                                   : 1;
         more > 0 && i + 1 < text.size(); --more) {
      // A sequence broken off early ends here, so the byte behind it, perhaps a tab, is handled on
      // its own.
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next < 0x80 || next >= 0xC0) break;
      shown += text[++i];
    }
  }
  return shown;
}

bool pascal_statements(const std::vector<std::string>& file, std::size_t part_size,
                       std::vector<std::string>& statements) {
  statements.clear();
  if (file.size() < 2 || file[0] != "Program Text_wyswietlany;" || file[1] != "USES Crt,DOS;") {
    return false;
  }
  std::size_t at = 2;
  std::size_t parts = 0;
  while (at < file.size() && file[at] == "PROCEDURE Czesc" + std::to_string(parts + 1) + ";") {
    // Only when another procedure follows is it known that the one before was not the last and so
    // had to be full: 5 statements with a part_size of 2 lie as 2, 2 and 1.
    if (parts > 0 && statements.size() != parts * part_size) return false;
    ++parts;
    if (++at == file.size() || file[at++] != "BEGIN") return false;
    std::size_t in_part = 0;
    for (; at < file.size() && file[at] != "END;"; ++at, ++in_part) {
      statements.push_back(file[at]);
    }
    if (at++ == file.size() || in_part == 0 || in_part > part_size) return false;
  }
  if (parts == 0 || at + 2 > file.size() || file[at++] != "" || file[at++] != "BEGIN") {
    return false;
  }
  for (std::size_t part = 1; part <= parts; ++part) {
    if (at == file.size() || file[at++] != "Czesc" + std::to_string(part) + ";") return false;
  }
  return at + 1 == file.size() && file[at] == "END.";
}

}  // namespace txt2
