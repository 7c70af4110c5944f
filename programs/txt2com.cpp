/*
 * Passes the arguments to run_txt2com, whose result becomes the exit code.
 */
#include "comgen/com_generator.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  txt2::PosixPlatform system;
  return txt2::run_txt2com(system.platform(), txt2::arguments_from(argc, argv));
}
