// For the tests and fuzzers of txt2com: a tiny 8086 that runs a COM image
// as DOS would, with just the instructions the images use and the DOS and
// BIOS services they call, recording what the program asks of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace txt2 {

// One call of BIOS function 86h (INT 15h): the wait CX:DX microseconds.
struct MachineWait {
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  bool operator==(const MachineWait&) const = default;
};

struct MachineRun {
  std::string typed;               // the characters of DOS function 02h, in order
  std::vector<MachineWait> waits;  // one for each INT 15h
  std::string calls;               // 'T' for each character typed, 'W' for each wait
  bool ended = false;              // by DOS function 4Ch
  std::uint8_t return_code = 0;    // AL at that call
  std::string fault;               // what stopped the machine otherwise; empty when ended
  std::uint64_t steps = 0;         // the instructions run
};

// What DOS leaves in the registers of a COM program it starts (DOSBox sets
// them so), besides the segment registers, IP = 100h and SP = FFFEh.
struct MachineStart {
  std::uint16_t ax = 0, bx = 0, cx = 0x00FF, dx = 0x1234, si = 0x0100, di = 0xFFFE, bp = 0x091C;
};

// Loads `image` at offset 100h of a 64 KiB segment (a program larger than
// the segment can hold past its prefix is a fault) and runs it for at most
// `step_limit` instructions. Each interrupt writes over the top 24 bytes of
// the segment, as DOS's use of the program's stack does.
MachineRun run_com_image(const std::string& image, const MachineStart& start = {},
                         std::uint64_t step_limit = 20'000'000);

}  // namespace txt2
