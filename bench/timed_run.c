/* Runs a list of commands in interleaved rounds and prints, for every run,
 * the command's number, its wall time in nanoseconds (fork to reaped exit),
 * its peak resident size in KiB, its exit status and the processor time it
 * used (user and system) in nanoseconds.
 *
 *     timed_run ROUNDS PLAN
 *
 * The rounds go through the list forwards and backwards by turns.
 *
 * PLAN holds the commands as words ended by NUL bytes, each command ended
 * by an empty word: the output file, how the command meets it, then the
 * argument vector. "named": the command names the output itself (its
 * standard output is the null device); "stdout": the output is its standard
 * output; "inplace=FILE": the command rewrites the output in place, which
 * holds a copy of FILE before each run. Every output is made ready before
 * each run, outside the timed span and the same way for every command: it
 * exists, emptied (or holding its copy), so that no command pays for
 * truncating a large file or for the one before it; a standard output is
 * opened then too, as a shell opens it before it starts a command. Standard
 * input and error are the null device and every command starts in a
 * session of its own.
 *
 * The runner keeps to the processor it starts on, and so does every command
 * it starts: a run moved between processors, or one beside another on a
 * processor that is slower at the time, would measure the machine.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxCommands = 256, kMaxWords = 40 };

struct command {
  char* output;
  int to_stdout;
  char* copy_of; /* the file an in-place command's output starts as */
  char* argv[kMaxWords + 1];
};

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* The output as every run starts with it: empty, or a copy of the file an
 * in-place command rewrites. */
static void ready_output(const struct command* c) {
  int out = open(c->output, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) {
    perror(c->output);
    exit(1);
  }
  if (c->copy_of != NULL) {
    int in = open(c->copy_of, O_RDONLY);
    static char block[1 << 16];
    ssize_t n;
    while (in >= 0 && (n = read(in, block, sizeof block)) > 0) {
      if (write(out, block, (size_t)n) != n) in = -1;
    }
    if (in < 0 || close(in) != 0) {
      perror(c->copy_of);
      exit(1);
    }
  }
  if (close(out) != 0) {
    perror(c->output);
    exit(1);
  }
}

static void run(int number, const struct command* c) {
  ready_output(c);
  int null = open("/dev/null", O_RDWR);
  int out = c->to_stdout ? open(c->output, O_WRONLY) : null;
  if (null < 0 || out < 0) {
    perror(c->output);
    exit(1);
  }
  long long start = now_ns();
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(null, 0);
    dup2(out, 1);
    dup2(null, 2);
    execv(c->argv[0], c->argv);
    _exit(127);
  }
  int status;
  struct rusage usage;
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
    perror("fork");
    exit(1);
  }
  long long took = now_ns() - start;
  if (out != null) close(out);
  close(null);
  long long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000000LL +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1000LL;
  printf("%d %lld %ld %d %lld\n", number, took, usage.ru_maxrss,
         WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), cpu);
}

static void keep_to_this_processor(void) {
  int cpu = sched_getcpu();
  cpu_set_t set;
  CPU_ZERO(&set);
  if (cpu >= 0) CPU_SET(cpu, &set);
  if (cpu < 0 || sched_setaffinity(0, sizeof set, &set) != 0) {
    fprintf(stderr, "timed_run: runs are not kept to one processor\n");
  }
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  keep_to_this_processor();
  int rounds = atoi(argv[1]);
  FILE* plan = fopen(argv[2], "r");
  if (plan == NULL) return 1;
  static struct command commands[kMaxCommands];
  int count = 0;
  struct command* c = NULL;
  int n = 0;
  char* word = NULL;
  size_t size = 0;
  while (getdelim(&word, &size, '\0', plan) > 0) {
    if (word[0] == '\0') { /* the empty word ends a command */
      c = NULL;
    } else if (c == NULL) {
      if (count == kMaxCommands) return 1;
      c = &commands[count++];
      c->output = strdup(word);
      n = -1;
    } else if (n < 0) {
      c->to_stdout = strcmp(word, "stdout") == 0;
      c->copy_of = strncmp(word, "inplace=", 8) == 0 ? strdup(word + 8) : NULL;
      n = 0;
    } else if (n < kMaxWords) {
      c->argv[n++] = strdup(word);
      c->argv[n] = NULL;
    }
  }
  /* Every other round runs backwards, so that no command always follows the
   * same one (a large run leaves the caches to the next). */
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < count; ++k) {
      int i = r % 2 == 0 ? k : count - 1 - k;
      run(i, &commands[i]);
    }
  }
  return 0;
}
