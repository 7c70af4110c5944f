// The text lines of a default conversion: each read, judged by the target's
// rule and written in one pass over its bytes. Each target instantiates it
// with its own format, so that the rule's scan and the format's sizes are
// compiled into the loop.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lineconv/target_format.h"
#include "platform/error_number.h"
#include "strings/bounded_string.h"
#include "text/line_stops.h"
#include "text/text_input.h"
#include "text/text_output.h"

namespace txt2 {

// A format's prefix and suffix as 16-byte words (every format's fit one):
// each is copied to a line with one load and one store.
// So is the whole line of an empty text line, where the format has one.
struct LineFrame {
  std::uint8_t prefix[kMaxFrameSize] = {};
  std::uint8_t suffix[kMaxFrameSize] = {};
  std::uint8_t empty_line[kMaxFrameSize] = {};
};

constexpr void put_word(std::uint8_t* word, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) word[i] = static_cast<std::uint8_t>(bytes[i]);
}

constexpr LineFrame frame_of(const TargetFormat& format) {
  LineFrame frame;
  put_word(frame.prefix, format.line_prefix);
  put_word(frame.suffix, format.line_suffix);
  if (format.empty_line_form) put_word(frame.empty_line, *format.empty_line_form);
  return frame;
}

// Whether a pointer that may be a constant's address is given. Asked
// through a parameter, so that no compiler takes the question for one that
// always has the same answer (GCC 10 warns of a constant's address).
template <typename T>
constexpr bool given(T* pointer) {
  return pointer != nullptr;
}

// One output line of the format `Format` put together where it is written,
// in the output's block: the text is copied there behind the prefix as it
// is read (the bytes of the prefix's word past the prefix are junk, which
// the text then covers; whatever of them it leaves, the suffix's word
// covers in turn, or lies past the line's end, where nothing reads it).
// Judges the text by the format's rule (none: null) and gives the line's
// length with its CR LF. The format's sizes and words are constants here.
template <const TargetFormat* Format>
struct LineWriter {
  static constexpr const LineRule* Rule = Format->rule;
  static constexpr LineFrame frame = frame_of(*Format);
  static constexpr std::size_t at = Format->line_prefix.size();
  // The text's room; one character more tells whether the text was cut.
  static constexpr std::size_t room = kMaxStringLength - at;
  static constexpr std::size_t suffix_size = Format->line_suffix.size();
  // The most text a line holds whole, with its prefix and suffix.
  static constexpr std::size_t whole_room = kMaxStringLength - at - suffix_size;
  static constexpr bool has_empty_form = Format->empty_line_form.has_value();
  static constexpr std::size_t empty_size = has_empty_form ? Format->empty_line_form->size() : 0;
  // A line's prefix and suffix together.
  static constexpr std::size_t frame_size = at + suffix_size;
  // The most a line's output (with its CR LF) is longer than its text and
  // the line end read: a line end is at least one byte, and none at a 0x1A.
  static constexpr std::size_t growth = std::max(frame_size, empty_size) + 2;
  // How much of a frame's word is stored: 8 bytes where they hold what
  // counts of it, else all 16.
  static constexpr std::size_t word_for(std::size_t size) { return size <= 8 ? 8 : kMaxFrameSize; }
  static constexpr std::size_t prefix_word = word_for(at);
  static constexpr std::size_t suffix_word = word_for(suffix_size);
  static constexpr std::size_t empty_word = word_for(empty_size);

  static_assert(kMaxStringLength + 1 + kCopySlack <= TextOutput::kLineRoom);
  static_assert(kMaxStringLength + kMaxFrameSize <= TextOutput::kLineRoom);

  // The scan of one line's text, text[0..end) of a line deep in its block
  // (copy_marked_deep), into `line` behind the prefix: its stop and its
  // first mark, counted from its first byte.
  static LineScan copy_deep(const std::uint8_t* text, const std::uint8_t* end, std::uint8_t* line) {
    std::memcpy(line, frame.prefix, prefix_word);
    if constexpr (given(Rule)) {
      constexpr auto copy_marked = Rule->marks.copy_deep;
      return copy_marked(text, end, line + at, room + 1);
    } else {
      const std::size_t stop = copy_to_stop_deep(text, end, line + at, room + 1);
      return {stop, stop};
    }
  }

  // Whether the line whose text, `size` characters with the first mark at
  // `mark`, holds no mark, is not cut and has no edge the rule looks at:
  // one the rule passes without a question, which gets its suffix and CR
  // LF at once (plain_end).
  static bool plain(const std::uint8_t* text, std::size_t size, std::size_t mark) {
    if (size > whole_room) return false;
    if constexpr (given(Rule)) {
      if (mark != size) return false;
      if constexpr (Rule->marks.has_edges()) {
        if (size > 0 && Rule->marks.edges_may_be_looked_at(text, size) &&
            Rule->marks.edges_looked_at(text, size)) {
          return false;
        }
      }
    }
    static_cast<void>(text);
    return true;
  }
  // The end of a plain line's output: the suffix (or the empty line's own
  // form) and CR LF, as finish puts them; gives the line's length.
  static std::size_t plain_end(std::uint8_t* line, std::size_t size) {
    return put_line_end(line, put_frame(line, size));
  }

  // Puts CR LF behind the `length` bytes of a line and gives its length
  // with them.
  static std::size_t put_line_end(std::uint8_t* line, std::size_t length) {
    if constexpr (std::endian::native == std::endian::little) {
      const std::uint16_t line_end = kCarriageReturn | kLineFeed << 8;
      std::memcpy(line + length, &line_end, 2);
    } else {
      line[length] = kCarriageReturn;
      line[length + 1] = kLineFeed;
    }
    return length + 2;
  }

  // Puts the suffix behind the line's text of `size` characters, or the
  // line of an empty text line in its place, and gives the line's length
  // without its CR LF.
  static std::size_t put_frame(std::uint8_t* line, std::size_t size) {
    if (size > 0 || !has_empty_form) {
      // The suffix goes in as a whole word straight behind the text, up to
      // 16 bytes past it (room the static_assert above keeps); only its own
      // bytes count. Prefix, text and suffix are cut to 255 characters, as
      // compose_pieces cuts them: what lies past the cut is under the CR LF
      // below or past the line's end.
      if constexpr (suffix_size > 0) std::memcpy(line + at + size, frame.suffix, suffix_word);
      return std::min(at + size + suffix_size, kMaxStringLength);
    }
    // An empty text line whose format has a line of its own for it, a whole
    // word too.
    std::memcpy(line, frame.empty_line, empty_word);
    return empty_size;
  }

  // Whether the line whose text, `size` characters with the first mark at
  // `mark`, stands in `line` may stop the whole program: the rule reads the
  // output line as written, so its frame is put in first (and again by the
  // caller, to the same bytes).
  static bool stops(std::uint8_t* line, std::size_t size, std::size_t mark) {
    const std::string_view text(reinterpret_cast<const char*>(line + at), size);
    const std::size_t length = put_frame(line, size);
    return Rule->stops(text, mark, std::string_view(reinterpret_cast<const char*>(line), length));
  }

  // The rest of the line whose text, `size` characters read (of which the
  // first mark is at `mark`, `size` when none), stands in `line`: the
  // rule's questions, their answers counted in `counts`, the suffix, the
  // CR LF. Gives the line's length.
  static std::size_t finish(std::uint8_t* line, std::size_t size, std::size_t mark,
                            LineCounts& counts) {
    const bool cut = size > whole_room;
    size = std::min(size, room);
    if constexpr (given(Rule)) {
      mark = std::min(mark, size);
      const std::string_view text(reinterpret_cast<const char*>(line + at), size);
      // A line without marks is asked about only when its edges are ones
      // the rule looks at. A line cut is not shown as it is.
      const bool shown = !cut && ((mark == size && !Rule->marks.edges_looked_at(line + at, size)) ||
                                  Rule->shows(text, mark));
      if (!shown) [[unlikely]] {
        ++counts.not_shown;
        counts.cut += cut;
        // Only a line not shown as it is can stop the whole program. -1
        // stands for this line until it is counted.
        if constexpr (given(Rule->stops)) {
          if (counts.first_stop == 0 && stops(line, size, mark)) counts.first_stop = -1;
        }
      }
    } else if (cut) [[unlikely]] {
      ++counts.cut;
    }
    return put_line_end(line, put_frame(line, size));
  }
};

// How far before the input's block's end a line must start for its copy to
// test no end of the block (deep_copy_reach): its room (at most 256 bytes)
// in whole words and two bytes more, so that a line that ends within its
// room has its line end in the block (a CR and the LF behind it) and
// another byte waiting behind it.
constexpr std::size_t kDeepLineReach = kMaxStringLength + 3;
static_assert(deep_copy_reach(kMaxStringLength + 1) + 2 <= kDeepLineReach);

// Converts the text lines from the input's next byte to its end, one output
// line each, and counts them (215, kArithmeticOverflow, past 32767). The
// first line of each run of lines goes the general way, through the files'
// own operations, and so do a line across the input's blocks, one that
// starts near the input's block's end and one that fills the output's
// block. The others go in one loop over the two blocks, with their places
// held apart from the files' records, which are brought up to date when it
// ends: a line there is copied, its end found and (with a rule) its marks
// and edges looked for in one pass; a plain line (LineWriter::plain) ends
// there at once, any other goes through the rule's questions.
template <const TargetFormat* Format>
ErrorNumber convert_text_lines(TextInput& input, TextOutput& output, const TargetFormat& format,
                               LineCounts& result) {
  using Writer = LineWriter<Format>;
  constexpr const LineRule* Rule = Writer::Rule;
  static_cast<void>(format);  // Format's constants stand for it
  // The counts kept apart from the caller's record while the lines go, the
  // lines written apart from the others.
  LineCounts counts = result;
  int lines = counts.lines;
  auto done = [&](ErrorNumber e) {
    counts.lines = static_cast<std::int16_t>(lines);
    result = counts;
    return e;
  };
  // The first line that may stop the program: -1 stands for the line just
  // written, until it is counted.
  auto note_stop = [&] {
    if constexpr (given(Rule) && given(Rule->stops)) {
      if (counts.first_stop < 0) counts.first_stop = lines + 1;
    }
  };
  // The count of a line written.
  auto count_line = [&] {
    note_stop();
    if (lines == kMaxLineCount) return false;
    ++lines;
    return true;
  };
  for (;;) {
    // The general way, for one line.
    {
      std::uint8_t* const line = output.line_room();
      std::memcpy(line, Writer::frame.prefix, Writer::prefix_word);
      std::size_t size = 0;
      std::size_t mark = 0;
      if constexpr (given(Rule)) {
        if (ErrorNumber e =
                input.read_line(Writer::room + 1, line + Writer::at, size, Rule->marks, mark);
            e != kOk) {
          return done(e);
        }
      } else {
        if (ErrorNumber e = input.read_line(Writer::room + 1, line + Writer::at, size); e != kOk) {
          return done(e);
        }
        mark = size;
      }
      if (ErrorNumber e = output.write_in_place(Writer::finish(line, size, mark, counts)); e != kOk)
        return done(e);
      if (!count_line()) return done(kArithmeticOverflow);
      bool end = false;
      if (ErrorNumber e = input.at_end(end); e != kOk) return done(e);
      if (end) return done(kOk);
    }
    // A byte waits that is not 0x1A, and a line was written before it: the
    // loop below takes the lines that lie deep in the input's block while
    // the output's block has room for another line. A line there that
    // begins with 0x1A ends the text (a 0x1A that ends a line is left for
    // the next).
    if (!input.is_open || !output.is_open || output.is_device) continue;
    const std::size_t valid = input.valid;
    const std::size_t capacity = output.capacity();
    if (valid < kDeepLineReach || capacity <= kMaxStringLength + 2) continue;
    const std::uint8_t* const bytes = input.bytes();
    const std::uint8_t* const in_end = bytes + valid;
    const std::uint8_t* const deep_end = in_end - kDeepLineReach;
    const std::uint8_t* in = bytes + input.position;
    std::uint8_t* const block = output.bytes();
    // The last place a line of 255 characters and CR LF may start and leave
    // the block short of full.
    std::uint8_t* const out_end = block + (capacity - (kMaxStringLength + 2));
    std::uint8_t* out = block + output.fill;
    bool general = false;  // the next line goes the general way
    while (!general) {
      // A run of lines, each starting at most at `last`: deep in the
      // input's block, and near enough that neither the output's block nor
      // the count can fill up before it ends, which each line would
      // otherwise test. Each line moves `in` on by at least one byte and
      // `out` by at most `growth` bytes more than `in`.
      if (in > deep_end || out >= out_end || lines == kMaxLineCount) break;
      const std::size_t out_room = static_cast<std::size_t>(out_end - out) - 1;
      const std::size_t reach = std::min(out_room / (Writer::growth + 1),
                                         static_cast<std::size_t>(kMaxLineCount - lines - 1));
      const std::uint8_t* const last = std::min(deep_end, in + reach);
      do {
        const LineScan scan = Writer::copy_deep(in, in_end, out);
        const std::size_t size = scan.stop;
        // Only a line longer than its room may end past the block.
        if (size > Writer::whole_room && size + 1 >= static_cast<std::size_t>(in_end - in)) {
          general = true;
          break;
        }
        const std::uint8_t stop = in[size];
        // A CR takes one LF behind it along: CR LF is one line end. 0x1A
        // stays; one that begins a line ends the text.
        std::size_t next = size + 1;
        if (stop != kLineFeed) [[unlikely]] {
          if (stop == kEndOfText) {
            if (size == 0) {
              general = true;
              break;
            }
            next = size;
          } else {
            next += in[next] == kLineFeed;
          }
        }
        if (Writer::plain(in, size, scan.mark)) [[likely]] {
          // Its line end lies within its room: another byte waits behind it.
          out += Writer::plain_end(out, size);
          in += next;
          ++lines;
        } else {
          out += Writer::finish(out, size, scan.mark, counts);
          in += next;
          note_stop();
          ++lines;
          // Past the block's end only at the end of a line longer than its
          // room.
          if (in == in_end) {
            general = true;
            break;
          }
        }
      } while (in <= last);
    }
    input.position = static_cast<std::size_t>(in - bytes);
    output.fill = static_cast<std::size_t>(out - block);
    // The text ends at a 0x1A that begins a line, or goes on in the next
    // block.
    bool end = false;
    if (in < in_end) {
      end = *in == kEndOfText;
    } else if (ErrorNumber e = input.at_end(end); e != kOk) {
      return done(e);
    }
    if (end) return done(kOk);
  }
}

}  // namespace txt2
