// The text lines of a default conversion: each read, judged by the target's
// rule and written in one pass over its bytes. Each target instantiates it
// with its own rule, so that the rule's scan is compiled into the loop.
#pragma once

#include <algorithm>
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

inline LineFrame frame_of(const TargetFormat& format) {
  LineFrame frame;
  std::memcpy(frame.prefix, format.line_prefix.data(), format.line_prefix.size());
  std::memcpy(frame.suffix, format.line_suffix.data(), format.line_suffix.size());
  if (format.empty_line_form) {
    std::memcpy(frame.empty_line, format.empty_line_form->data(), format.empty_line_form->size());
  }
  return frame;
}

// One output line put together where it is written, in the output's block:
// the text is copied there behind the prefix as it is read (the bytes of the
// prefix's word past the prefix are junk, which the text then covers;
// whatever of them it leaves, the suffix's word covers in turn, or lies past
// the line's end, where nothing reads it). Judges the text by the rule
// `Rule` (none: null) and gives the line's length with its CR LF.
// Whether a pointer that may be a constant's address is given. Asked
// through a parameter, so that no compiler takes the question for one that
// always has the same answer (GCC 10 warns of a constant's address).
template <typename T>
constexpr bool given(T* pointer) {
  return pointer != nullptr;
}

template <const LineRule* Rule>
struct LineWriter {
  const TargetFormat& format;
  // The frame's words, held apart from the numbers below so that those
  // stay in registers: the compiler takes a store of a line's bytes to be
  // one to any memory, the words' too.
  const LineFrame& frame;
  std::size_t at = format.line_prefix.size();
  // The text's room; one character more tells whether the text was cut.
  std::size_t room = kMaxStringLength - at;
  std::size_t suffix_size = format.line_suffix.size();
  // The most text a line holds whole, with its prefix and suffix.
  std::size_t whole_room = kMaxStringLength - at - suffix_size;
  bool has_empty_form = format.empty_line_form.has_value();
  std::size_t empty_size = has_empty_form ? format.empty_line_form->size() : 0;

  static_assert(kMaxStringLength + 1 + kCopySlack <= TextOutput::kLineRoom);
  static_assert(kMaxStringLength + kMaxFrameSize <= TextOutput::kLineRoom);

  // The scan of one line's text from bytes[from..end) into `line` behind
  // the prefix: its stop and its first mark.
  LineScan copy(const std::uint8_t* bytes, std::size_t from, std::size_t end,
                std::uint8_t* line) const {
    std::memcpy(line, frame.prefix, kMaxFrameSize);
    if constexpr (given(Rule)) {
      constexpr auto copy_marked = Rule->marks.copy;
      return copy_marked(bytes, from, end, line + at, room + 1);
    } else {
      const std::size_t stop = copy_to_stop(bytes, from, end, line + at, room + 1);
      return {stop, stop};
    }
  }

  // Puts the suffix behind the line's text of `size` characters, or the
  // line of an empty text line in its place, and gives the line's length
  // without its CR LF.
  std::size_t put_frame(std::uint8_t* line, std::size_t size) const {
    if (size > 0 || !has_empty_form) {
      // The suffix goes in as a whole word straight behind the text, up to
      // 16 bytes past it (room the static_assert above keeps); only its own
      // bytes count. Prefix, text and suffix are cut to 255 characters, as
      // compose_pieces cuts them: what lies past the cut is under the CR LF
      // below or past the line's end.
      std::memcpy(line + at + size, frame.suffix, kMaxFrameSize);
      return std::min(at + size + suffix_size, kMaxStringLength);
    }
    // An empty text line whose format has a line of its own for it, a whole
    // word too.
    std::memcpy(line, frame.empty_line, kMaxFrameSize);
    return empty_size;
  }

  // Whether the line whose text, `size` characters with the first mark at
  // `mark`, stands in `line` may stop the whole program: the rule reads the
  // output line as written, so its frame is put in first (and again by the
  // caller, to the same bytes).
  bool stops(std::uint8_t* line, std::size_t size, std::size_t mark) const {
    const std::string_view text(reinterpret_cast<const char*>(line + at), size);
    const std::size_t length = put_frame(line, size);
    return Rule->stops(text, mark, std::string_view(reinterpret_cast<const char*>(line), length));
  }

  // The rest of the line whose text, `size` characters read (of which the
  // first mark is at `mark`, `size` when none), stands in `line`: the
  // rule's questions, their answers counted in `counts`, the suffix, the
  // CR LF. Gives the line's length.
  std::size_t finish(std::uint8_t* line, std::size_t size, std::size_t mark,
                     LineCounts& counts) const {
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
    std::size_t length = put_frame(line, size);
    line[length++] = kCarriageReturn;
    line[length++] = kLineFeed;
    return length;
  }
};

// Converts the text lines from the input's next byte to its end, one output
// line each, and counts them (215, kArithmeticOverflow, past 32767). The
// lines that lie whole in the input's block, while the output's block has
// room for another line, go in one loop with both blocks' places held
// apart from the files' records, which are brought up to date after each
// line; a line across the input's blocks, or one that fills the output's
// block, goes the general way, through the files' own operations.
template <const LineRule* Rule>
ErrorNumber convert_text_lines(TextInput& input, TextOutput& output, const TargetFormat& format,
                               LineCounts& result) {
  // The counts kept apart from the caller's record while the lines go.
  LineCounts counts = result;
  auto done = [&](ErrorNumber e) {
    result = counts;
    return e;
  };
  const LineFrame frame = frame_of(format);
  const LineWriter<Rule> writer{format, frame};
  // The count of a line written, and the first line that may stop the program.
  auto count_line = [&] {
    if constexpr (given(Rule) && given(Rule->stops)) {
      if (counts.first_stop < 0) counts.first_stop = counts.lines + 1;
    }
    if (counts.lines == kMaxLineCount) return false;
    ++counts.lines;
    return true;
  };
  for (bool end = false; !end;) {
    if (input.is_open && output.is_open && !output.is_device) {
      const std::uint8_t* const bytes = input.bytes();
      const std::size_t valid = input.valid;
      std::uint8_t* const block = output.bytes();
      const std::size_t capacity = output.capacity();
      std::size_t position = input.position;
      std::size_t fill = output.fill;
      bool ask_end = false;  // a line ended at the block's end: the next block tells the rest
      bool ended = false;    // a line ended at the 0x1A that ends the text
      while (position + 1 < valid && fill + kMaxStringLength + 2 < capacity) {
        std::uint8_t* const line = block + fill;
        const std::size_t from = position;
        const LineScan scan = writer.copy(bytes, from, valid, line);
        // The line's end and the byte behind it must be in the block.
        if (scan.stop + 1 >= valid) break;
        const std::uint8_t stop = bytes[scan.stop];
        // A CR takes one LF behind it along: CR LF is one line end. 0x1A stays.
        position =
            stop == kEndOfText
                ? scan.stop
                : scan.stop + 1 + (stop == kCarriageReturn && bytes[scan.stop + 1] == kLineFeed);
        fill += writer.finish(line, scan.stop - from, scan.mark - from, counts);
        output.fill = fill;
        if (!count_line()) {
          input.position = position;
          return done(kArithmeticOverflow);
        }
        if (position == valid) {
          ask_end = true;
          break;
        }
        if (bytes[position] == kEndOfText) {
          ended = true;
          break;
        }
      }
      input.position = position;
      if (ended) return done(kOk);
      if (ask_end) {
        if (ErrorNumber e = input.at_end(end); e != kOk) return done(e);
        continue;
      }
    }
    // The general way, for one line.
    std::uint8_t* const line = output.line_room();
    std::memcpy(line, frame.prefix, kMaxFrameSize);
    std::size_t size = 0;
    std::size_t mark = 0;
    if constexpr (given(Rule)) {
      if (ErrorNumber e =
              input.read_line(writer.room + 1, line + writer.at, size, Rule->marks, mark);
          e != kOk) {
        return done(e);
      }
    } else {
      if (ErrorNumber e = input.read_line(writer.room + 1, line + writer.at, size); e != kOk) {
        return done(e);
      }
      mark = size;
    }
    if (ErrorNumber e = output.write_in_place(writer.finish(line, size, mark, counts)); e != kOk)
      return done(e);
    if (!count_line()) return done(kArithmeticOverflow);
    if (ErrorNumber e = input.at_end(end); e != kOk) return done(e);
  }
  return done(kOk);
}

}  // namespace txt2
