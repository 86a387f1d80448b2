/* Baseline for the small-document figures: what this disk allows for replacing 2,000 files of
 * 48 KiB by write + flush + rename, with nothing else done. Each new file is written without a
 * name (O_TMPFILE), made durable, linked under a temporary name, exchanged with the old file, and the
 * old file's name removed. Modes:
 *   each   - every new file flushed (fsync) and the folder flushed after every file;
 *   batch  - batches of 64 files whose writeback is started for all before the first fsync, each
 *            file flushed, the folder flushed once per batch;
 *   syncfs - batches of 64 files made durable together by one syncfs() of the file system (which
 *            reports any write error since the folder was opened), the folder flushed once per batch.
 * Build: cc -O2 flush-baseline.c -o flush-baseline. Usage: flush-baseline each|batch|syncfs FOLDER */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { Files = 2000, Batch = 64, Size = 48 * 1024 };
static char content[Size];

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char **argv)
{
    if (argc != 3 || (strcmp(argv[1], "each") && strcmp(argv[1], "batch") && strcmp(argv[1], "syncfs"))) {
        fprintf(stderr, "usage: %s each|batch|syncfs FOLDER\n", argv[0]);
        return 2;
    }
    const int whole = strcmp(argv[1], "syncfs") == 0;
    const int batch = whole || strcmp(argv[1], "batch") == 0;
    const char *folder = argv[2];
    char name[4096];
    int dir = open(folder, O_RDONLY | O_DIRECTORY);
    if (dir < 0) {
        perror(folder);
        return 1;
    }
    memset(content, 7, Size);
    for (int i = 0; i < Files; i++) {
        snprintf(name, sizeof name, "f%d", i);
        int f = openat(dir, name, O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (f < 0 || write(f, content, Size) != Size)
            return 1;
        close(f);
    }
    sync();
    const double start = now();
    int open_files[Batch];
    for (int first = 0; first < Files; first += Batch) {
        const int n = Files - first < Batch ? Files - first : Batch;
        for (int k = 0; k < n; k++) {
            int f = open(folder, O_TMPFILE | O_RDWR, 0600);
            if (f < 0 || write(f, content, Size) != Size)
                return 1;
            if (batch && !whole)
                sync_file_range(f, 0, 0, SYNC_FILE_RANGE_WRITE);
            else if (!batch && fsync(f) != 0)
                return 1;
            open_files[k] = f;
        }
        if (whole && syncfs(dir) != 0) {
            perror("syncfs");
            return 1;
        }
        if (batch && !whole)
            for (int k = 0; k < n; k++)
                if (fsync(open_files[k]) != 0)
                    return 1;
        for (int k = 0; k < n; k++) {
            char self[64], temporary[64];
            snprintf(self, sizeof self, "/proc/self/fd/%d", open_files[k]);
            snprintf(temporary, sizeof temporary, ".t%d", first + k);
            snprintf(name, sizeof name, "f%d", first + k);
            if (linkat(AT_FDCWD, self, dir, temporary, AT_SYMLINK_FOLLOW) != 0 ||
                renameat2(dir, temporary, dir, name, RENAME_EXCHANGE) != 0 || unlinkat(dir, temporary, 0) != 0)
                return 1;
            close(open_files[k]);
            if (!batch)
                fsync(dir);
        }
        if (batch)
            fsync(dir);
    }
    const double elapsed = now() - start;
    printf("%.3f\n", elapsed);
    for (int i = 0; i < Files; i++) {
        snprintf(name, sizeof name, "f%d", i);
        unlinkat(dir, name, 0);
    }
    return 0;
}
