/* The least a run can do under the programs' file rules: open the text,
 * make the new file that replaces the output beside it (a hidden name in
 * the output's folder, created exclusively), read the whole text in calls
 * of BLOCK bytes, write the output's length in calls of BLOCK bytes, close
 * both and rename the new file over the output's name.
 *
 *     floor TEXT OUTPUT TEXT_BYTES OUTPUT_BYTES BLOCK [reopen]
 *
 * A line converter streams: it writes an output block as soon as it is
 * full, so the output's blocks are written between the reads, each as soon
 * as as much of the text has been read as the output's share of it (the
 * output in proportion to the text). With "reopen" (txt2com) both files are
 * opened a second time before the reading, and the whole output is written
 * after the text has ended, as txt2com does.
 */
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int open_text(const char* name) {
  return open(name, O_RDONLY | O_CLOEXEC);
}

/* The new file's name: the output's folder, a dot, its name and ".new". */
static void new_name(const char* output, char* name) {
  const char* slash = strrchr(output, '/');
  int folder = slash == NULL ? 0 : (int)(slash - output + 1);
  snprintf(name, PATH_MAX, "%.*s.%s.new", folder, output, output + folder);
}

static int create_new(const char* name) {
  unlink(name);
  return open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) return 2;
  int reopen = argc == 7 && strcmp(argv[6], "reopen") == 0;
  long long block_size = atoll(argv[5]);
  if (block_size <= 0) return 2;
  char temp[PATH_MAX];
  new_name(argv[2], temp);
  int in = open_text(argv[1]);
  int out = create_new(temp);
  if (reopen) {
    close(in);
    in = open_text(argv[1]);
    close(out);
    out = create_new(temp);
  }
  if (in < 0 || out < 0) return 1;
  long long text = atoll(argv[3]), output = atoll(argv[4]), read_so_far = 0, written = 0;
  char* block = calloc(1, (size_t)block_size);
  if (block == NULL) return 1;
  ssize_t n;
  while ((n = read(in, block, (size_t)block_size)) > 0) {
    read_so_far += n;
    if (reopen || text <= 0) continue;
    /* Whole blocks only: the last, short one goes when the text has ended. */
    long long due = output / text * read_so_far + output % text * read_so_far / text;
    for (; written + block_size <= due; written += block_size) {
      if (write(out, block, (size_t)block_size) < 0) return 1;
    }
  }
  for (; written < output; written += block_size) {
    long long left = output - written;
    if (write(out, block, (size_t)(left < block_size ? left : block_size)) < 0) return 1;
  }
  if (close(in) != 0 || close(out) != 0) return 1;
  return rename(temp, argv[2]) != 0;
}
