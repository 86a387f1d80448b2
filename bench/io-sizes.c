// What the system's cache and the disk make of reads and writes of each size, for the sizes the
// compaction reads and writes in and for the cost of its flush:
//   io-sizes read FILE ROUNDS      FILE read front to back in pieces of 10 KiB .. 8 MiB (from the
//                                  cache: the caller reads it once before), median seconds
//   io-sizes write DIR ROUNDS      a new file of 183 MB (the fragmented benchmark document's new
//                                  file) written in pieces of 10 KiB .. 8 MiB, in order and in a
//                                  shuffled order, then flushed (fdatasync): write and flush seconds
//   io-sizes flush DIR ROUNDS      the same file in 1 MiB pieces, its write-back started and waited
//                                  for (sync_file_range) before the flush: what the flush costs
//                                  once no page of it is waiting to be written
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { MaxRounds = 31 };
static const size_t sizes[] = {10240, 32768, 65536, 262144, 1 << 20, 2 << 20, 4 << 20, 8 << 20};
static const size_t fileSize = 183021056;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int compare(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double median(double* values, int n) {
    qsort(values, (size_t)n, sizeof *values, compare);
    return values[n / 2];
}

static void fail(const char* what) {
    perror(what);
    exit(1);
}

static double readAll(const char* name, char* buffer, size_t piece) {
    const int fd = open(name, O_RDONLY);
    if (fd < 0)
        fail(name);
    const double start = now();
    off_t offset = 0;
    ssize_t n;
    while ((n = pread(fd, buffer, piece, offset)) > 0)
        offset += n;
    const double seconds = now() - start;
    close(fd);
    return seconds;
}

// Writes the file in pieces (shuffled when asked), then flushes it, with its write-back waited for
// first when asked; times[0] the writes, times[1] the flush.
static void writeAll(const char* dir, const char* buffer, size_t piece, int shuffled, int waitWriteback,
                     double times[2]) {
    char name[4096];
    snprintf(name, sizeof name, "%s/io-sizes.tmp", dir);
    const int fd = open(name, O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        fail(name);
    const size_t count = (fileSize + piece - 1) / piece;
    size_t* order = malloc(count * sizeof *order);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    if (shuffled) {
        srand(7);
        for (size_t i = count - 1; i > 0; --i) {
            const size_t j = (size_t)rand() % (i + 1), t = order[i];
            order[i] = order[j];
            order[j] = t;
        }
    }
    double start = now();
    for (size_t i = 0; i < count; ++i) {
        const size_t at = order[i] * piece, length = at + piece > fileSize ? fileSize - at : piece;
        if (pwrite(fd, buffer, length, (off_t)at) != (ssize_t)length)
            fail("pwrite");
    }
    times[0] = now() - start;
    if (waitWriteback)
        sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    start = now();
    if (fdatasync(fd) != 0)
        fail("fdatasync");
    times[1] = now() - start;
    close(fd);
    unlink(name);
    free(order);
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: io-sizes read FILE ROUNDS | write DIR ROUNDS | flush DIR ROUNDS\n");
        return 2;
    }
    int rounds = atoi(argv[3]);
    rounds = rounds < 1 ? 1 : rounds > MaxRounds ? MaxRounds : rounds;
    char* buffer = aligned_alloc(4096, 8 << 20);
    if (!buffer)
        fail("memory");
    memset(buffer, 7, 8 << 20);
    const size_t sizeCount = sizeof sizes / sizeof *sizes;
    if (strcmp(argv[1], "read") == 0) {
        for (size_t s = 0; s < sizeCount; ++s) {
            double seconds[MaxRounds];
            for (int r = 0; r < rounds; ++r)
                seconds[r] = readAll(argv[2], buffer, sizes[s]);
            printf("read in pieces of %7zu bytes: %.3f s\n", sizes[s], median(seconds, rounds));
        }
    } else if (strcmp(argv[1], "write") == 0) {
        for (int shuffled = 0; shuffled <= 1; ++shuffled)
            for (size_t s = 0; s < sizeCount; ++s) {
                double writes[MaxRounds], flushes[MaxRounds], times[2];
                for (int r = 0; r < rounds; ++r) {
                    writeAll(argv[2], buffer, sizes[s], shuffled, 0, times);
                    writes[r] = times[0];
                    flushes[r] = times[1];
                }
                printf("written in %s pieces of %7zu bytes: writes %.3f s, then the flush %.3f s\n",
                       shuffled ? "shuffled" : "ordered ", sizes[s], median(writes, rounds), median(flushes, rounds));
            }
    } else if (strcmp(argv[1], "flush") == 0) {
        for (int wait = 0; wait <= 1; ++wait) {
            double flushes[MaxRounds], times[2];
            for (int r = 0; r < rounds; ++r) {
                writeAll(argv[2], buffer, 1 << 20, 0, wait, times);
                flushes[r] = times[1];
            }
            printf("the flush of 183 MB written in 1 MiB pieces, %s: %.3f s\n",
                   wait ? "its write-back waited for first" : "right after the writes", median(flushes, rounds));
        }
    } else {
        fprintf(stderr, "unknown mode %s\n", argv[1]);
        return 2;
    }
    free(buffer);
    return 0;
}
