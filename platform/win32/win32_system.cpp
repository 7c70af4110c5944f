// The running system on Windows.
#include <windows.h>
// Needs windows.h first.
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace txt2 {

Platform& system_platform() {
  static Win32Platform system;
  return system.platform();
}

// The words come from the UTF-16 command line, split by the system's rules
// (blanks separate, double quotes group), so that a name with letters
// beyond the code page arrives whole. The narrow `argv` is not used.
// They are kept for the whole run.
CommandLine::CommandLine(int, char**) {
  static std::vector<std::string> words;
  static std::vector<const char*> pointers;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; i < count; ++i) words.push_back(utf8_from_wide(wide[i]));
  LocalFree(wide);
  for (const std::string& word : words) pointers.push_back(word.c_str());
  argc_ = static_cast<int>(pointers.size());
  argv_ = pointers.data();
  slash_options_ = true;
}

}  // namespace txt2
