/* Starts programs over and over, interleaved, and prints each one's median
   wall-clock time from spawn to exit in microseconds. Every run's exit
   status must be 0. A launcher of its own, since an interpreter's process
   start-up would be larger than what is measured.
   Usage: launch ROUNDS COMMAND... [-- COMMAND...]...   (output to /dev/null) */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <sys/wait.h>

extern char** environ;

enum { MaxCommands = 8, MaxRounds = 1000 };

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int compare(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double times[MaxCommands][MaxRounds];

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: launch ROUNDS COMMAND... [-- COMMAND...]...\n");
        return 2;
    }
    const int rounds = atoi(argv[1]);
    if (rounds < 1 || rounds > MaxRounds) return 2;
    char** commands[MaxCommands];
    int count = 0;
    commands[count++] = &argv[2];
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            argv[i] = NULL;
            if (count == MaxCommands) return 2;
            commands[count++] = &argv[i + 1];
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (int round = -1; round < rounds; ++round) { /* round -1 warms up */
        for (int c = 0; c < count; ++c) {
            pid_t pid;
            const double start = now();
            if (posix_spawn(&pid, commands[c][0], &actions, NULL, commands[c], environ) != 0) {
                perror(commands[c][0]);
                return 1;
            }
            int status;
            if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                fprintf(stderr, "%s did not exit with status 0\n", commands[c][0]);
                return 1;
            }
            if (round >= 0) times[c][round] = now() - start;
        }
    }
    for (int c = 0; c < count; ++c) {
        qsort(times[c], (size_t)rounds, sizeof times[c][0], compare);
        printf("%.1f", times[c][rounds / 2] * 1e6);
        printf(c + 1 < count ? " " : "\n");
    }
    return 0;
}
