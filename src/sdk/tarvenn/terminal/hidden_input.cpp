#include "sdk/tarvenn/terminal/hidden_input.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "sdk/tarvenn/terminal/streams.h"

namespace sdk::tarvenn::terminal {

using sdk::common::Error;
using sdk::common::Result;

namespace {

// The terminal state to put back when a signal ends hidden input. Written
// before the handlers are installed, read only by them.
struct termios savedTerminal;
volatile sig_atomic_t savedTerminalFd = -1;

extern "C" void restoreTerminalAndExit(int) {
  if (savedTerminalFd >= 0) ::tcsetattr(savedTerminalFd, TCSANOW, &savedTerminal);
  ::_exit(2);
}

// While alive, an interrupt or kill restores the terminal and ends the
// process with status 2; the earlier signal dispositions come back after.
class SignalGuard {
 public:
  SignalGuard(int fd, const struct termios& state) {
    savedTerminal = state;
    savedTerminalFd = fd;
    struct sigaction action {};
    action.sa_handler = restoreTerminalAndExit;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &oldInterrupt_);
    ::sigaction(SIGTERM, &action, &oldTerminate_);
  }
  ~SignalGuard() {
    ::sigaction(SIGINT, &oldInterrupt_, nullptr);
    ::sigaction(SIGTERM, &oldTerminate_, nullptr);
    savedTerminalFd = -1;
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  struct sigaction oldInterrupt_ {};
  struct sigaction oldTerminate_ {};
};

}  // namespace

Result<std::string> ReadHiddenLine(InputStream& reader) {
  int fd = reader.Fd();
  struct termios state {};
  if (::tcgetattr(fd, &state) != 0) return std::unexpected(Error(std::strerror(errno)));
  SignalGuard guard(fd, state);
  struct termios silent = state;
  silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  silent.c_lflag |= ICANON | ISIG;
  silent.c_iflag |= ICRNL;
  if (::tcsetattr(fd, TCSANOW, &silent) != 0) return std::unexpected(Error(std::strerror(errno)));

  std::string line;
  std::optional<Error> failure;
  for (;;) {
    char byte = 0;
    auto count = reader.Read(&byte, 1);
    if (!count) {
      failure = std::move(count.error());
      break;
    }
    if (*count == 0) {
      if (line.empty()) failure = Error("EOF");
      break;
    }
    if (byte == '\n') break;
    if (byte == '\r') continue;
    if (byte == '\b') {
      if (!line.empty()) line.pop_back();
      continue;
    }
    line += byte;
  }
  ::tcsetattr(fd, TCSANOW, &state);
  if (failure) return std::unexpected(*failure);
  return line;
}

}  // namespace sdk::tarvenn::terminal
