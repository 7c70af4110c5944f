#include "comgen/txt2com.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  txt2::CommandLine line(argc, argv);
  return txt2::run_txt2com(txt2::system_platform(), line.argc(), line.argv(), line.slash_options());
}
