#pragma once

// Helpers for the console tests: pipes and pseudo-terminals that close
// themselves, and a child process whose standard output is a chosen file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace console_test {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A pipe already holding `input`, its writing end closed: reading it gives
// `input` and then the end of the input.
class InputPipe {
 public:
  explicit InputPipe(const std::string& input) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    read_ = std::make_unique<Fd>(ends[0]);
    Fd writeEnd(ends[1]);
    EXPECT_EQ(::write(writeEnd.Get(), input.data(), input.size()),
              static_cast<ssize_t>(input.size()));
  }
  int Get() const { return read_->Get(); }

  // Whatever is still unread.
  std::string Rest() {
    std::string rest;
    char buffer[256];
    ssize_t count;
    while ((count = ::read(Get(), buffer, sizeof buffer)) > 0)
      rest.append(buffer, static_cast<std::size_t>(count));
    return rest;
  }

 private:
  std::unique_ptr<Fd> read_;
};

// A pipe with both ends open.
class Pipe {
 public:
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    read_ = std::make_unique<Fd>(ends[0]);
    write_ = std::make_unique<Fd>(ends[1]);
  }
  Fd& Read() { return *read_; }
  Fd& Write() { return *write_; }

 private:
  std::unique_ptr<Fd> read_;
  std::unique_ptr<Fd> write_;
};

// A pseudo-terminal pair.
class Pty {
 public:
  Pty() {
    int master = -1;
    int slave = -1;
    EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    master_ = std::make_unique<Fd>(master);
    slave_ = std::make_unique<Fd>(slave);
  }
  int Master() const { return master_->Get(); }
  int Slave() const { return slave_->Get(); }
  bool Echoes() const {
    struct termios state {};
    EXPECT_EQ(::tcgetattr(Slave(), &state), 0);
    return (state.c_lflag & ECHO) != 0;
  }
  // Waits until a reader of the terminal has switched echo off: typing
  // earlier would be echoed before the reader could prevent it. False when
  // echo is still on after `limit`, so a reader that never gets there fails
  // the test instead of hanging it.
  bool WaitUntilSilent(std::chrono::milliseconds limit = std::chrono::seconds(30)) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Echoes()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Everything the terminal shows now (no blocking read).
  std::string Screen() const {
    int flags = ::fcntl(Master(), F_GETFL);
    ::fcntl(Master(), F_SETFL, flags | O_NONBLOCK);
    std::string screen;
    char buffer[256];
    ssize_t count;
    while ((count = ::read(Master(), buffer, sizeof buffer)) > 0)
      screen.append(buffer, static_cast<std::size_t>(count));
    ::fcntl(Master(), F_SETFL, flags);
    return screen;
  }

 private:
  std::unique_ptr<Fd> master_;
  std::unique_ptr<Fd> slave_;
};

// Runs `body` in a child process and returns its exit status (or -1 when it
// did not exit normally). The child never returns into the test runner.
inline int RunInChild(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace console_test
