/*
 * Starts a child process with chosen arguments, environment and standard streams, and gathers what
 * it writes and how it ends. The constructor does all setup that may throw or allocate before
 * forking, then keeps only the parent's ends of the streams. ReadLine, Signal and Ended work on
 * the running child, and Finish exchanges the remaining input and output and waits for it. The
 * reaped flag ties these together: once the exit status has been collected, the process id is not
 * waited for or signalled again, since the system may have given it to another process.
 */
#include "support/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace test_support {

namespace {

void closeIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Owns both ends of a pipe. An end is handed over by swapping it with a descriptor variable
// holding -1, which the destructor then skips. Close-on-exec keeps the original descriptors out of
// the executed program.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    closeIfOpen(read);
    closeIfOpen(write);
  }
};

// A pseudo-terminal for standard output: `read` is the controlling side,
// `write` the terminal the child writes to. Output processing is off, so
// the bytes arrive as written (no "\r\n" for "\n").
struct Terminal {
  int read = -1;
  int write = -1;
  Terminal() {
    read = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (read < 0 || grantpt(read) != 0 || unlockpt(read) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    const char* name = ptsname(read);
    if (name == nullptr) throw std::runtime_error("no pseudo-terminal name");
    write = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (write < 0) throw std::runtime_error("cannot open the pseudo-terminal");
    termios settings{};
    tcgetattr(write, &settings);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(write, TCSANOW, &settings);
  }
  ~Terminal() {
    closeIfOpen(read);
    closeIfOpen(write);
  }
};

// Builds the null-terminated array that execve expects. The pointers lead into `texts`, which must
// outlive the result and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const ProcessOptions& options)
    : stdinText_(options.stdinText) {
  std::vector<std::string> argvTexts{options.argv0.empty() ? program : options.argv0};
  argvTexts.insert(argvTexts.end(), options.args.begin(), options.args.end());
  std::vector<std::string> envTexts;
  // A PATH given in the options wins over the inherited one, so the child sees just one.
  if (const char* path = std::getenv("PATH"); path != nullptr && options.env.count("PATH") == 0) {
    envTexts.push_back(std::string("PATH=") + path);
  }
  for (const auto& [name, value] : options.env) envTexts.push_back(name + "=" + value);
  std::vector<char*> argv = pointers(argvTexts);
  std::vector<char*> envp = pointers(envTexts);

  // Checked before forking so that the caller gets an exception; an execve that fails in the child
  // shows up only as exit status 127.
  if (access(program.c_str(), X_OK) != 0) {
    throw std::runtime_error("cannot execute " + program + " (not built?)");
  }
  Pipe in;
  Pipe outPipe;
  std::optional<Terminal> outTerminal;
  if (options.stdoutTerminal) outTerminal.emplace();
  int& outRead = outTerminal ? outTerminal->read : outPipe.read;
  int& outWrite = outTerminal ? outTerminal->write : outPipe.write;
  Pipe err;
  const bool collectErr = options.stderrMode == StandardError::kCollected;
  int fileOut = -1;
  if (options.stdoutMode == StandardOutput::kFile) {
    fileOut = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fileOut < 0) throw std::runtime_error("cannot open " + options.stdoutPath);
  }
  // Closed before the fork, so neither process holds a reading end and the child's writes find no
  // reader.
  if (options.stdoutMode == StandardOutput::kBrokenPipe) closeIfOpen(outRead);
  pid_ = fork();
  if (pid_ < 0) {
    closeIfOpen(fileOut);
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    // An ignored signal stays ignored across exec, so the default is restored in case this process
    // ignores SIGPIPE.
    sigaction(SIGPIPE, &defaultAction, nullptr);
    // The copies made by dup2 do not inherit close-on-exec, so they survive into the program while
    // the originals vanish.
    if (dup2(in.read, 0) < 0 || (collectErr && dup2(err.write, 2) < 0)) _exit(126);
    switch (options.stdoutMode) {
      case StandardOutput::kCollected:
      case StandardOutput::kBrokenPipe:
        if (dup2(outWrite, 1) < 0) _exit(126);
        break;
      case StandardOutput::kClosed:
        close(1);
        break;
      case StandardOutput::kFile:
        if (dup2(fileOut, 1) < 0) _exit(126);
        break;
    }
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
      _exit(126);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  closeIfOpen(fileOut);
  // The members were -1, so the local pipes now hold -1 for these ends. Their destructors close
  // the rest, including this process's copies of the writing ends; with those left open, reading
  // would never reach the end of the output.
  std::swap(in_, in.write);
  std::swap(out_, outRead);
  if (collectErr) std::swap(err_, err.read);
  // A view into the member string, not into the caller's options, which may be gone by the time
  // Finish runs.
  pendingInput_ = stdinText_;
  if (pendingInput_.empty()) {
    closeIfOpen(in_);
  } else {
    // Non-blocking, so a write larger than the pipe's free space takes what fits and lets Finish
    // go back to draining the outputs. Otherwise parent and child could each wait for the other.
    fcntl(in_, F_SETFL, fcntl(in_, F_GETFL) | O_NONBLOCK);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  closeIfOpen(in_);
  closeIfOpen(out_);
  closeIfOpen(err_);
}

std::string ChildProcess::ReadLine() {
  std::string line;
  char c = 0;
  while (out_ >= 0) {
    // One byte at a time, so nothing beyond the line feed is consumed and Finish still gets the
    // rest.
    const ssize_t count = read(out_, &c, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0 || c == '\n') break;
    line += c;
  }
  return line;
}

void ChildProcess::Signal(int signalNumber) {
  if (pid_ > 0 && !reaped_) kill(pid_, signalNumber);
}

void ChildProcess::reap(int waitStatus) {
  reaped_ = true;
  if (WIFEXITED(waitStatus)) {
    result_.status = WEXITSTATUS(waitStatus);
  } else if (WIFSIGNALED(waitStatus)) {
    result_.signal = WTERMSIG(waitStatus);
    // A child killed by SIGKILL, signal 9, gets status 137, as a shell would report it.
    result_.status = 128 + result_.signal;
  }
}

bool ChildProcess::Ended() {
  if (reaped_) return true;
  int waitStatus = 0;
  // With WNOHANG, waitpid returns 0 while the child is still running.
  if (waitpid(pid_, &waitStatus, WNOHANG) != pid_) return false;
  reap(waitStatus);
  return true;
}

ProcessResult ChildProcess::Finish() {
  // Feed standard input while draining both outputs, so that no pipe fills
  // up. Writing to a child that stopped reading must not kill this process.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  // A terminal reports its end, once the child has closed it, as EIO.
  while (out_ >= 0 || err_ >= 0) {
    // poll skips negative descriptors, so streams already closed need no special case.
    pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {in_, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buffer[65536];
    for (int index = 0; index < 2; ++index) {
      if (fds[index].revents == 0) continue;
      int& fd = index == 0 ? out_ : err_;
      const ssize_t count = read(fd, buffer, sizeof buffer);
      if (count > 0) {
        (index == 0 ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        closeIfOpen(fd);
      }
    }
    if (in_ >= 0 && fds[2].revents != 0) {
      const ssize_t count = write(in_, pendingInput_.data(), pendingInput_.size());
      if (count > 0) pendingInput_.remove_prefix(static_cast<std::size_t>(count));
      // EAGAIN and EINTR keep the input open for another round. Other errors, such as EPIPE from a
      // child that closed its input, drop the unsent text.
      if (pendingInput_.empty() || (count < 0 && errno != EINTR && errno != EAGAIN)) {
        closeIfOpen(in_);
      }
    }
  }
  // The outputs can end before all input was taken; closing here lets a child still reading see
  // the end of its input before the wait below.
  closeIfOpen(in_);
  sigaction(SIGPIPE, &previous, nullptr);

  // Ended may already have collected the status, and a second waitpid would find no such child.
  if (!reaped_) {
    int waitStatus = 0;
    while (waitpid(pid_, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    reap(waitStatus);
  }
  return result_;
}

ProcessResult RunProcess(const std::string& program, const ProcessOptions& options) {
  return ChildProcess(program, options).Finish();
}

std::string AutoScalingExecutable() { return AS_EXECUTABLE; }

ProcessResult RunAutoScaling(const ProcessOptions& options) {
  return RunProcess(AutoScalingExecutable(), options);
}

}  // namespace test_support
