// Holds the in-place mark of the file its argument names for reading, as anyone who may
// read the file can take it, until it is ended: says "held" once it holds it. For the tests
// of what a writer in place does while another user's reader holds the file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "base/fs/in_place_mark.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  while (quorix::fs::TryReadMark(fd) != quorix::fs::ReadMark::kTaken) ::usleep(10000);
  std::printf("held\n");
  std::fflush(stdout);
  for (;;) ::pause();
}
