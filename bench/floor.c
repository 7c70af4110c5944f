/* The least a run can do under the programs' file rules: open the text and
 * create the output the way the programs do, read the whole text in
 * 128-byte calls, write the output's length in 128-byte calls, close both.
 * With "reopen" (txt2com) both files are opened a second time before the
 * reading, as txt2com does.
 *
 *     floor TEXT OUTPUT OUTPUT_BYTES [reopen]
 */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int open_text(const char *name) { return open(name, O_RDONLY | O_CLOEXEC); }

static int create_output(const char *name) {
  return open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int main(int argc, char **argv) {
  if (argc != 4 && argc != 5) return 2;
  int in = open_text(argv[1]);
  int out = create_output(argv[2]);
  if (argc == 5 && strcmp(argv[4], "reopen") == 0) {
    close(in);
    in = open_text(argv[1]);
    close(out);
    out = create_output(argv[2]);
  }
  if (in < 0 || out < 0) return 1;
  char block[128] = {0};
  while (read(in, block, sizeof block) > 0) {
  }
  for (long long left = atoll(argv[3]); left > 0; left -= sizeof block) {
    if (write(out, block, left < 128 ? (size_t)left : sizeof block) < 0) return 1;
  }
  return close(in) != 0 || close(out) != 0;
}
