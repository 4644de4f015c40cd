// Process entry of the auto-scaling plug-in and its top-level recovery
// handler.
#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "as/plugin/auto_scaling_plugin.h"
#include "as/plugin/i18n/i18n.h"
#include "cli/program.h"
#include "sdk/common/error.h"
#include "sdk/i18n/i18n.h"
#include "sdk/plugin/start.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/ui.h"
#include "sdk/tarvenn/trace/logger.h"

namespace {

// Standard streams the parent closed would be taken by the next file or
// socket opened, and output would land there. Each gets /dev/null opened
// for reading: input reads as ended, and output fails (and is reported where
// it matters) instead of going astray.
void guardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor is `fd`: those below it are open.
      (void)open("/dev/null", O_RDONLY);
    }
  }
}

// The process-wide values, each after those it depends on: the program
// path, the console's colour decision (the environment settings are
// constants), the discarding trace printer, the SDK's English T, then the
// plug-in's T from the host's locale or the operating system's.
void initProcess(const char* programPath) {
  guardStandardStreams();
  // A write to a closed pipe, or beyond the file-size limit, fails like any
  // other write instead of killing the process in the middle of its work
  // (after the service was changed, before a policy is saved, leaving a
  // temporary file behind). A closed pipe on standard output still ends the
  // run as the signal would, once the work is done (endOfRun).
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  cli::SetProgramPath(programPath != nullptr ? programPath : "");
  sdk::tarvenn::terminal::InitColorSupport();
  sdk::tarvenn::trace::SetLogger(nullptr);
  sdk::i18n::ResetT();
  as::plugin::i18n::InitT();
}

// The status a run ends with. When the reader of standard output went away
// and the run had nothing else to report, it ends as a program killed by
// SIGPIPE (as git and the core utilities do when piped into head): quietly,
// and a shell sees status 141. Every file the run wrote is complete by now.
// A run that failed for another reason keeps its status: its message went to
// standard error.
int endOfRun(int status) {
  if (status != 0 || !sdk::tarvenn::terminal::StdoutWriter().ReaderGone()) return status;
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &brokenPipe, nullptr);
  std::raise(SIGPIPE);
  return 128 + SIGPIPE;  // only should the signal not end the process
}

int run(int argc, char* argv[]) {
  initProcess(argc > 0 ? argv[0] : nullptr);
  as::plugin::AutoScalingPlugin plugin;
  return sdk::plugin::Start(plugin, argc, argv);
}

// An abort whose text is a decimal integer (an optional sign, then digits)
// ends the process with that number, of which the parent sees the low eight
// bits; any other text is printed on standard output and the status is 1.
int handleAbort(const sdk::common::Abort& abort) {
  const std::string_view text = abort.Text();
  const bool hasSign = !text.empty() && (text.front() == '+' || text.front() == '-');
  const std::string_view digits = text.substr(hasSign ? 1 : 0);
  if (!digits.empty() &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // from_chars takes a minus sign but not a plus sign.
    const std::string_view number = text.front() == '+' ? digits : text;
    std::int64_t status = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), status);
    if (error == std::errc() && end == number.data() + number.size()) {
      return static_cast<int>(status & 0xff);
    }
  }
  sdk::tarvenn::terminal::StdoutWriter().Write(std::string(text) + "\n");
  return 1;
}

// Memory ran out (a huge answer or file despite the size limits, a tight
// ulimit): the run fails like any other command, never with an abort. The
// memory of the failed work is free again by now.
int handleOutOfMemory() {
  sdk::tarvenn::terminal::UI ui = sdk::tarvenn::terminal::NewStdUI();
  ui.Failed(std::string_view("out of memory"));
  return 1;
}

}  // namespace

// Aborts and a lack of memory end the run here, wherever they were raised.
// The only other catches in the program are libcurl's callbacks in
// curl_transport.cpp, which carry std::bad_alloc across libcurl's C frames
// and throw it again once the transfer has returned.
int main(int argc, char* argv[]) {
  try {
    return endOfRun(run(argc, argv));
  } catch (const sdk::common::Abort& abort) {
    return handleAbort(abort);
  } catch (const std::bad_alloc&) {
    return handleOutOfMemory();
  }
}
