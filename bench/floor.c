/* The least a run can do under the programs' file rules: open the text and
 * create the output the way the programs do, read the whole text in
 * 128-byte calls, write the output's length in 128-byte calls, close both.
 *
 *     floor TEXT OUTPUT OUTPUT_BYTES
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 4) return 2;
  int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (in < 0 || out < 0) return 1;
  char block[128] = {0};
  while (read(in, block, sizeof block) > 0) {
  }
  for (long long left = atoll(argv[3]); left > 0; left -= sizeof block) {
    if (write(out, block, left < 128 ? (size_t)left : sizeof block) < 0) return 1;
  }
  return close(in) != 0 || close(out) != 0;
}
