// Preloaded (LD_PRELOAD) into the executable by a process-level test: the
// first fsync, which flushes a file being saved, first raises the signal
// whose number AS_TEST_RAISE_AT_FSYNC holds, as a user pressing Ctrl-C or a
// system shutting down at that moment would. Without the variable, fsync is
// the system's.
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>

extern "C" int fsync(int fd) {
  static bool raised = false;
  if (!raised) {
    raised = true;
    if (const char* number = getenv("AS_TEST_RAISE_AT_FSYNC")) {
      const int signal = atoi(number);
      // As in a terminal: the signal ends the process unless it is handled.
      struct sigaction byDefault {};
      byDefault.sa_handler = SIG_DFL;
      sigaction(signal, &byDefault, nullptr);
      raise(signal);
    }
  }
  using Fsync = int (*)(int);
  static const Fsync next = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  return next(fd);
}
