#include "comgen/testing/dos_machine.h"

#include <array>

namespace txt2 {
namespace {

constexpr std::size_t kSegment = 0x10000;
constexpr std::uint16_t kOrigin = 0x100;
// DOSBox reads no more of a COM file than this.
constexpr std::size_t kLoadedAtMost = 65279;
constexpr std::uint16_t kStackTop = 0xFFFE;
constexpr std::uint16_t kStackUsed = 24;

enum Reg16 { kAX, kCX, kDX, kBX, kSP, kBP, kSI, kDI };

struct Cpu {
  std::array<std::uint8_t, kSegment> memory{};
  std::array<std::uint16_t, 8> regs{};
  std::uint16_t ip = kOrigin;
  bool zero = false;
  bool carry = false;
  bool down = false;  // the direction flag

  std::uint8_t fetch() { return memory[ip++]; }
  std::uint16_t fetch_word() {
    std::uint16_t low = fetch();
    return static_cast<std::uint16_t>(low | fetch() << 8);
  }
  // AL, CL, DL, BL, AH, CH, DH, BH.
  std::uint8_t reg8(int r) const {
    std::uint16_t word = regs[static_cast<std::size_t>(r & 3)];
    return static_cast<std::uint8_t>(r < 4 ? word : word >> 8);
  }
  void set_reg8(int r, std::uint8_t value) {
    std::uint16_t& word = regs[static_cast<std::size_t>(r & 3)];
    word = r < 4 ? static_cast<std::uint16_t>((word & 0xFF00) | value)
                 : static_cast<std::uint16_t>((word & 0x00FF) | value << 8);
  }
  void jump_if(bool taken) {
    auto offset = static_cast<std::int8_t>(fetch());
    if (taken) ip = static_cast<std::uint16_t>(ip + offset);
  }
  void compare(std::uint16_t a, std::uint16_t b) {
    zero = a == b;
    carry = a < b;
  }
};

// The register of a ModR/M byte that names two registers; false for a memory
// operand, which no image uses.
bool registers_of(std::uint8_t modrm, int& rm, int& reg) {
  rm = modrm & 7;
  reg = (modrm >> 3) & 7;
  return (modrm >> 6) == 3;
}

// The DOS or BIOS service of an interrupt; false when it stops the machine.
bool service(Cpu& cpu, std::uint8_t number, MachineRun& run) {
  // The handler's use of the program's stack.
  for (std::uint16_t i = 0; i < kStackUsed; ++i) cpu.memory[kStackTop - kStackUsed + i] = 0xCC;
  std::uint8_t function = cpu.reg8(4);
  if (number == 0x21 && function == 0x02) {
    char c = static_cast<char>(cpu.reg8(2));
    run.typed += c;
    run.calls += 'T';
    cpu.set_reg8(0, static_cast<std::uint8_t>(c));  // DOS leaves the character in AL
    return true;
  }
  if (number == 0x21 && function == 0x4C) {
    run.ended = true;
    run.return_code = cpu.reg8(0);
    return false;
  }
  if (number == 0x15 && function == 0x86) {
    run.waits.push_back({cpu.regs[kCX], cpu.regs[kDX]});
    run.calls += 'W';
    cpu.carry = false;
    return true;
  }
  run.fault = "INT " + std::to_string(number) + " function " + std::to_string(function);
  return false;
}

// Runs one instruction; false when the machine stops.
bool step(Cpu& cpu, MachineRun& run) {
  const std::uint16_t at = cpu.ip;
  const std::uint8_t op = cpu.fetch();
  int rm = 0, reg = 0;
  if (op >= 0xB0 && op <= 0xB7) {  // MOV r8,imm8
    cpu.set_reg8(op - 0xB0, cpu.fetch());
  } else if (op >= 0xB8 && op <= 0xBF) {  // MOV r16,imm16
    cpu.regs[op - 0xB8u] = cpu.fetch_word();
  } else if (op == 0x88 && registers_of(cpu.fetch(), rm, reg)) {  // MOV r/m8,r8
    cpu.set_reg8(rm, cpu.reg8(reg));
  } else if (op == 0x8A && registers_of(cpu.fetch(), rm, reg)) {  // MOV r8,r/m8
    cpu.set_reg8(reg, cpu.reg8(rm));
  } else if (op == 0x39 && registers_of(cpu.fetch(), rm, reg)) {  // CMP r/m16,r16
    cpu.compare(cpu.regs[static_cast<std::size_t>(rm)], cpu.regs[static_cast<std::size_t>(reg)]);
  } else if (op == 0x81 && registers_of(cpu.memory[cpu.ip], rm, reg) && reg == 7) {
    cpu.fetch();  // CMP r/m16,imm16
    cpu.compare(cpu.regs[static_cast<std::size_t>(rm)], cpu.fetch_word());
  } else if (op == 0xAC) {  // LODSB
    std::uint16_t& si = cpu.regs[kSI];
    cpu.set_reg8(0, cpu.memory[si]);
    si = static_cast<std::uint16_t>(cpu.down ? si - 1 : si + 1);
  } else if (op == 0xFC || op == 0xFD) {  // CLD, STD
    cpu.down = op == 0xFD;
  } else if (op == 0x74 || op == 0x75) {  // JE, JNE
    cpu.jump_if(cpu.zero == (op == 0x74));
  } else if (op == 0xE3) {  // JCXZ
    cpu.jump_if(cpu.regs[kCX] == 0);
  } else if (op == 0xE2) {  // LOOP
    cpu.regs[kCX] = static_cast<std::uint16_t>(cpu.regs[kCX] - 1);
    cpu.jump_if(cpu.regs[kCX] != 0);
  } else if (op == 0xEB) {  // JMP rel8
    cpu.jump_if(true);
  } else if (op == 0x90) {  // NOP
  } else if (op == 0xCD) {  // INT imm8
    return service(cpu, cpu.fetch(), run);
  } else {
    run.fault = "instruction " + std::to_string(op) + " at " + std::to_string(at);
    return false;
  }
  return true;
}

}  // namespace

MachineRun run_com_image(const std::string& image, const MachineStart& start,
                         std::uint64_t step_limit) {
  MachineRun run;
  if (image.size() > kLoadedAtMost) {
    run.fault = "larger than DOS loads";
    return run;
  }
  static Cpu cpu;
  cpu = Cpu{};
  for (std::size_t i = 0; i < image.size(); ++i) {
    cpu.memory[kOrigin + i] = static_cast<std::uint8_t>(image[i]);
  }
  cpu.regs = {start.ax, start.cx, start.dx, start.bx, kStackTop, start.bp, start.si, start.di};
  while (run.steps < step_limit) {
    ++run.steps;
    if (!step(cpu, run)) return run;
  }
  run.fault = "no end after " + std::to_string(step_limit) + " instructions";
  return run;
}

}  // namespace txt2
