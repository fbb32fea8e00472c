// The lock that nuvik's writers take (an exclusive F_OFD_SETLK write lock
// over the whole file), held or probed by hand, so that the set-up and the
// lock waits can be measured without the product. Times are CLOCK_REALTIME,
// which every guest reads from the same host clock.
//
//   ofdlock hold PATH SECONDS [MARKER]   takes the lock at once (exit 1 when
//       refused), creates MARKER, holds it SECONDS, closes; prints
//       "held T" and "released T" (T after the close has returned)
//   ofdlock probe PATH SECONDS           tries every 2 ms, as nuvik does, for
//       at most SECONDS; prints "granted T denials N" (exit 0) or
//       "timeout T denials N" (exit 1); any reason but EAGAIN/EACCES: exit 3
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void Sleep(double seconds) {
  struct timespec t = {(time_t)seconds, (long)((seconds - (double)(time_t)seconds) * 1e9)};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

static int TryLock(int fd) {
  struct flock region;
  memset(&region, 0, sizeof region);
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &region) == 0 ? 0 : errno;
}

int main(int argc, char** argv) {
  if (argc < 4 || (strcmp(argv[1], "hold") != 0 && strcmp(argv[1], "probe") != 0)) {
    fprintf(stderr, "usage: ofdlock hold PATH SECONDS [MARKER] | ofdlock probe PATH SECONDS\n");
    return 2;
  }
  int fd = open(argv[2], O_RDWR | O_CREAT, 0666);
  if (fd < 0) {
    printf("error open %s\n", strerror(errno));
    return 3;
  }
  double seconds = atof(argv[3]);
  if (strcmp(argv[1], "hold") == 0) {
    int error = TryLock(fd);
    if (error != 0) {
      printf("refused %.6f %s\n", Now(), strerror(error));
      return 1;
    }
    printf("held %.6f\n", Now());
    fflush(stdout);
    if (argc > 4) close(open(argv[4], O_WRONLY | O_CREAT | O_TRUNC, 0644));
    Sleep(seconds);
    close(fd);
    printf("released %.6f\n", Now());
    return 0;
  }
  double end = Now() + seconds;
  long denials = 0;
  for (;;) {
    int error = TryLock(fd);
    if (error == 0) {
      printf("granted %.6f denials %ld\n", Now(), denials);
      close(fd);
      return 0;
    }
    if (error != EAGAIN && error != EACCES) {
      printf("error %.6f %s denials %ld\n", Now(), strerror(error), denials);
      return 3;
    }
    ++denials;
    if (Now() >= end) {
      printf("timeout %.6f denials %ld\n", Now(), denials);
      return 1;
    }
    Sleep(0.002);
  }
}
