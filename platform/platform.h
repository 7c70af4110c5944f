// Every service the programs need from the system, in one record.
#pragma once

#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sound.h"

namespace txt2 {

struct Platform {
  Console& console;
  Speaker& speaker;
  FileSystem& files;
  Process& process;
};

}  // namespace txt2
