// Feeds the key decoder a stream of keys as a terminal sends them, with
// pauses and breaks between the keys, and checks that every key sent gives
// exactly the one key expected: an escape sequence (whole, or cut short by a
// pause) one ignored key and never a character from its bytes, a character
// its whole bytes. A second mode feeds arbitrary bytes with arbitrary pauses
// and checks that every key is well formed and that a character key is the
// very bytes it consumed.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <initializer_list>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/key_decoder.h"

namespace {

using txt2::Key;
using txt2::KeyBytes;
using txt2::KeyKind;

constexpr int kPause = -10;  // an event: the wait runs out
constexpr int kBreakEvent = KeyBytes::kBreak;
constexpr int kProbe = INT_MIN;  // a wait that only asks whether a byte is held

void check(bool ok) {
  if (!ok) std::abort();
}

// Bytes and events in the order they arrive. A pause ends a wait with a time
// limit; a wait without one sleeps through it.
class Stream : public KeyBytes {
 public:
  explicit Stream(std::vector<int> events) : events_(std::move(events)) {}

  bool used_up() const { return next_ >= events_.size(); }
  std::size_t bytes_fetched() const { return fetched_; }
  const std::vector<int>& fetched() const { return fetched_bytes_; }

  // The byte the decoder gave back, if any, left in place.
  bool holds_byte() {
    probed_ = false;
    int b = next(kProbe);
    if (probed_) return false;
    put_back(b);
    return true;
  }

 protected:
  int fetch(int timeout_ms) override {
    if (timeout_ms == kProbe) {
      probed_ = true;
      return kNone;
    }
    while (next_ < events_.size()) {
      int e = events_[next_++];
      if (e == kPause) {
        if (timeout_ms < 0) continue;
        return kNone;
      }
      if (e >= 0) {
        ++fetched_;
        fetched_bytes_.push_back(e);
      }
      return e;
    }
    return kNone;
  }

 private:
  std::vector<int> events_;
  std::size_t next_ = 0;
  std::size_t fetched_ = 0;
  std::vector<int> fetched_bytes_;
  bool probed_ = false;
};

struct Expected {
  KeyKind kind;
  std::vector<int> bytes;  // of a character key
};

int pick(FuzzedDataProvider& in, int low, int high) {
  return in.ConsumeIntegralInRange(low, high);
}

// The bytes of one UTF-8 character of 2 to 4 bytes.
std::vector<int> utf8_character(FuzzedDataProvider& in) {
  switch (pick(in, 2, 4)) {
    case 2: {
      int c = pick(in, 0x80, 0x7FF);
      return {0xC0 | c >> 6, 0x80 | (c & 0x3F)};
    }
    case 3: {
      int c = pick(in, 0x800, 0xFFFF);
      return {0xE0 | c >> 12, 0x80 | (c >> 6 & 0x3F), 0x80 | (c & 0x3F)};
    }
    default: {
      int c = pick(in, 0x10000, 0x10FFFF);
      return {0xF0 | c >> 18, 0x80 | (c >> 12 & 0x3F), 0x80 | (c >> 6 & 0x3F), 0x80 | (c & 0x3F)};
    }
  }
}

// Appends one key as a terminal sends it and the keys the decoder must make
// of it.
void add_key(FuzzedDataProvider& in, const txt2::KeyDecoding& how, std::vector<int>& events,
             std::vector<Expected>& expected) {
  auto send = [&](std::initializer_list<int> bytes) { events.insert(events.end(), bytes); };
  switch (pick(in, 0, 10)) {
    case 0: {  // a printable ASCII character
      int c = pick(in, 0x20, 0x7E);
      send({c});
      expected.push_back({KeyKind::kCharacter, {c}});
      break;
    }
    case 1: {  // a character above ASCII
      if (how.utf8) {
        std::vector<int> c = utf8_character(in);
        events.insert(events.end(), c.begin(), c.end());
        expected.push_back({KeyKind::kCharacter, c});
      } else {
        int c = pick(in, 0x80, 0xFF);
        send({c});
        expected.push_back({KeyKind::kCharacter, {c}});
      }
      break;
    }
    case 2:  // Enter as LF
      send({'\n'});
      expected.push_back({KeyKind::kEnter, {}});
      break;
    case 3:  // Enter as CR, with nothing right after it
      send({'\r', kPause});
      expected.push_back({how.terminal ? KeyKind::kEnter : KeyKind::kIgnored, {}});
      break;
    case 4:  // Enter as CR LF arriving together
      send({'\r', '\n'});
      // A terminal's Enter is the CR, and its LF an ignored key read with
      // the next one; answers piped in ignore the CR and end at the LF.
      expected.push_back({how.terminal ? KeyKind::kEnter : KeyKind::kIgnored, {}});
      expected.push_back({how.terminal ? KeyKind::kIgnored : KeyKind::kEnter, {}});
      break;
    case 5:
      send({in.ConsumeBool() ? 0x08 : 0x7F});
      expected.push_back({KeyKind::kBackspace, {}});
      break;
    case 6: {  // another control byte
      int c = pick(in, 0x00, 0x1F);
      if (c == '\r' || c == '\n' || c == 0x08 || c == 0x1B) c = 0x01;
      send({c});
      expected.push_back({KeyKind::kIgnored, {}});
      break;
    }
    case 7:  // Esc on its own
      send({0x1B, kPause});
      expected.push_back({KeyKind::kEscape, {}});
      break;
    case 8: {  // Alt and a byte
      int c = pick(in, 0x00, 0xFF);
      if (c == '[' || c == 'O') c = 'a';
      send({0x1B, c});
      expected.push_back({KeyKind::kIgnored, {}});
      break;
    }
    case 9: {  // CSI: parameters, intermediates, a final byte
      send({0x1B, '['});
      int parameters = pick(in, 0, 6);
      int intermediates = pick(in, 0, 2);
      for (int i = 0; i < parameters; ++i) send({pick(in, 0x30, 0x3F)});
      for (int i = 0; i < intermediates; ++i) send({pick(in, 0x20, 0x2F)});
      int final_byte = pick(in, 0x40, 0x7E);
      // ESC [ [ opens the Linux console's form.
      if (parameters + intermediates == 0 && final_byte == '[') final_byte = '~';
      if (in.ConsumeBool()) {
        send({final_byte});
      } else {
        send({kPause});  // cut short by a pause
      }
      expected.push_back({KeyKind::kIgnored, {}});
      break;
    }
    default: {  // the Linux console's ESC [ [ letter, or SS3
      if (in.ConsumeBool()) {
        send({0x1B, '[', '[', pick(in, 'A', 'E')});
      } else {
        send({0x1B, 'O'});
        for (int i = pick(in, 0, 3); i > 0; --i)
          send({in.ConsumeBool() ? ';' : pick(in, '0', '9')});
        send({pick(in, 0x40, 0x7E)});
      }
      expected.push_back({KeyKind::kIgnored, {}});
      break;
    }
  }
}

void keys_as_sent(FuzzedDataProvider& in, const txt2::KeyDecoding& how) {
  std::vector<int> events;
  std::vector<Expected> expected;
  while (in.remaining_bytes() > 0 && expected.size() < 512) {
    switch (pick(in, 0, 7)) {
      case 0:
        events.push_back(kPause);
        break;
      case 1:
        events.push_back(kBreakEvent);
        expected.push_back({KeyKind::kBreak, {}});
        break;
      default:
        add_key(in, how, events, expected);
    }
  }
  // A stream that ends gives a key of its own; the run stops before that.
  while (!events.empty() && events.back() == kPause) events.pop_back();
  Stream stream(events);
  std::size_t done = 0;
  while (!stream.used_up() || stream.holds_byte()) {
    check(done < expected.size());
    Key key = txt2::decode_key(stream, how);
    const Expected& want = expected[done++];
    check(key.kind == want.kind);
    if (key.kind == KeyKind::kCharacter) {
      check(key.size == want.bytes.size());
      for (std::size_t i = 0; i < key.size; ++i) check(key.bytes[i] == want.bytes[i]);
    }
  }
  check(done == expected.size());
}

void any_bytes(FuzzedDataProvider& in, const txt2::KeyDecoding& how) {
  std::vector<int> events;
  while (in.remaining_bytes() > 0 && events.size() < 4096) {
    int e = in.ConsumeIntegral<std::uint8_t>();
    // 0xFE and 0xFF also stand for a pause and a break, now and then.
    if (e == 0xFE && in.ConsumeBool()) e = kPause;
    if (e == 0xFF && in.ConsumeBool()) e = kBreakEvent;
    events.push_back(e);
  }
  Stream stream(events);
  std::size_t consumed = 0;  // bytes the keys so far took
  while (!stream.used_up() || stream.holds_byte()) {
    Key key = txt2::decode_key(stream, how);
    std::size_t now = stream.bytes_fetched() - (stream.holds_byte() ? 1 : 0);
    check(now >= consumed);
    if (key.kind == KeyKind::kCharacter) {
      // A character key is exactly the bytes it took: one at least 0x20,
      // or, on a UTF-8 terminal, a lead byte and its continuation bytes.
      check(key.size >= 1 && key.size <= 4 && now - consumed == key.size);
      check(key.bytes[0] >= 0x20 && key.bytes[0] != 0x7F);
      check(how.utf8 || key.size == 1);
      for (std::size_t i = 0; i < key.size; ++i) {
        check(key.bytes[i] == stream.fetched()[consumed + i]);
        if (i > 0) check(key.bytes[i] >= 0x80 && key.bytes[i] <= 0xBF);
      }
    } else {
      check(key.size == 0);
    }
    consumed = now;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  txt2::KeyDecoding how{in.ConsumeBool(), in.ConsumeBool()};
  if (in.ConsumeBool()) {
    keys_as_sent(in, how);
  } else {
    any_bytes(in, how);
  }
  return 0;
}
