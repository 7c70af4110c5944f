// The running system on Windows.
#include <windows.h>
#include <shellapi.h>

#include "platform/system.h"
#include "platform/win32_platform.h"
#include "platform/win32_text.h"

namespace txt2 {

Platform& system_platform() {
  static Win32Platform system;
  return system.platform();
}

// The words come from the UTF-16 command line, split by the system's rules
// (blanks separate, double quotes group), so that a name with letters
// beyond the code page arrives whole. The narrow `argv` is not used.
CommandLine::CommandLine(int, char**) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; i < count; ++i) words_.push_back(utf8_from_wide(words[i]));
  LocalFree(words);
  for (const std::string& word : words_) pointers_.push_back(word.c_str());
}

}  // namespace txt2
