/* The least a run can do under the programs' file rules: open the text and
 * create the output the way the programs do, read the whole text in
 * 128-byte calls, write the output's length in 128-byte calls, close both.
 *
 *     floor TEXT OUTPUT TEXT_BYTES OUTPUT_BYTES [reopen]
 *
 * A line converter streams: it writes an output block as soon as it is
 * full, so the output's blocks are written between the reads, each as soon
 * as as much of the text has been read as the output's share of it (the
 * output in proportion to the text). With "reopen" (txt2com) both files are
 * opened a second time before the reading, and the whole output is written
 * after the text has ended, as txt2com does.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kBlock = 128 };

static int open_text(const char *name) { return open(name, O_RDONLY | O_CLOEXEC); }

static int create_output(const char *name) {
  return open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int main(int argc, char **argv) {
  if (argc != 5 && argc != 6) return 2;
  int reopen = argc == 6 && strcmp(argv[5], "reopen") == 0;
  int in = open_text(argv[1]);
  int out = create_output(argv[2]);
  if (reopen) {
    close(in);
    in = open_text(argv[1]);
    close(out);
    out = create_output(argv[2]);
  }
  if (in < 0 || out < 0) return 1;
  long long text = atoll(argv[3]), output = atoll(argv[4]), read_so_far = 0, written = 0;
  char block[kBlock] = {0};
  ssize_t n;
  while ((n = read(in, block, sizeof block)) > 0) {
    read_so_far += n;
    if (reopen || text <= 0) continue;
    /* Whole blocks only: the last, short one goes when the text has ended. */
    long long due = output / text * read_so_far + output % text * read_so_far / text;
    for (; written + kBlock <= due; written += kBlock) {
      if (write(out, block, kBlock) < 0) return 1;
    }
  }
  for (; written < output; written += kBlock) {
    long long left = output - written;
    if (write(out, block, left < kBlock ? (size_t)left : kBlock) < 0) return 1;
  }
  return close(in) != 0 || close(out) != 0;
}
