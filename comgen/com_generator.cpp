#include "comgen/com_generator.h"

namespace txt2 {
namespace {

constexpr int kAlarmCycles = 5;
constexpr std::uint16_t kAlarmSilenceUnits = 4;
constexpr std::uint16_t kAlarmToneUnits = 7;
constexpr unsigned kAlarmHz = 60;

// A failed reopen is shown with its number and the alarm; the run goes on.
void report_reopen_failure(Platform& platform, ErrorNumber error) {
  show(platform, kReopenFailure);
  show_line(platform, std::to_string(error));
  sound_alarm(platform);
}

}  // namespace

int read_pause(Platform& platform, const Arguments& arguments, TextInput& keyboard) {
  char answer = '\0';
  if (has_argument(arguments, 3)) {
    if (std::string_view given = argument(arguments, 3); !given.empty()) answer = given[0];
  } else {
    show(platform, kPausePrompt);
    BoundedString first;
    read_text(keyboard, 1, first);
    if (!first.empty()) answer = first.view()[0];
  }
  int pause = answer >= '0' && answer <= '9' ? answer - '0' : 0;
  return pause > kMaxPause ? kMaxPause : pause;
}

std::string make_delay_code(int pause) {
  if (pause == 0) return {};
  return std::string{'\xB4', '\x86', '\xB9', static_cast<char>(pause), '\x00', '\xCD', '\x15'};
}

void wait_units(Platform& platform, std::uint16_t n) {
  platform.speaker.silence(units(n));
}

void sound_alarm(Platform& platform) {
  for (int cycle = 1; cycle <= kAlarmCycles; ++cycle) {
    wait_units(platform, kAlarmSilenceUnits);
    platform.speaker.tone(kAlarmHz, units(kAlarmToneUnits));
  }
}

ErrorNumber generate_com_program(Platform& platform, ConversionFiles& files,
                                 const Arguments& arguments, TextInput& keyboard) {
  std::string delay_code = make_delay_code(read_pause(platform, arguments, keyboard));

  if (ErrorNumber e = open(files.input, platform, files.input_name); e != kOk) {
    report_reopen_failure(platform, e);
  }
  if (ErrorNumber e = create_output(platform, files); e != kOk) {
    report_reopen_failure(platform, e);
  }

  // A record is the character part followed by the delay code.
  char record[13] = {'\xB4', '\x02', '\xB2', 0, '\xCD', '\x21'};
  delay_code.copy(record + 6, delay_code.size());
  std::string_view whole(record, 6 + delay_code.size());
  std::uint8_t previous = 0;
  for (;;) {
    std::uint8_t c;
    if (ErrorNumber e = read_char(files.input, c); e != kOk) return e;
    // A lone LF is typed as CR LF, as DOS ends a line.
    if (c == kLineFeed && previous != kCarriageReturn) {
      record[3] = static_cast<char>(kCarriageReturn);
      if (ErrorNumber e = write_text(files.output, whole); e != kOk) return e;
    }
    previous = c;
    record[3] = static_cast<char>(c);
    if (ErrorNumber e = write_text(files.output, whole); e != kOk) return e;
    bool end;
    if (ErrorNumber e = at_end(files.input, end); e != kOk) return e;
    if (end) break;
  }
  if (ErrorNumber e = write_text(files.output, kEndRecord); e != kOk) return e;
  if (ErrorNumber e = close(files.input); e != kOk) return e;
  return close(files.output);
}

int run_txt2com(Platform& platform, const Arguments& arguments) {
  return run_program(platform, kTxt2ComIdentity, arguments,
                     [&](ConversionFiles& files, TextInput& keyboard) {
                       return generate_com_program(platform, files, arguments, keyboard);
                     });
}

}  // namespace txt2
