#include "sdk/tarvenn/terminal/hidden_input.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "sdk/tarvenn/terminal/console_test_support.h"
#include "sdk/tarvenn/terminal/streams.h"

namespace sdk::tarvenn::terminal {
namespace {

using console_test::Pty;

// Types `typed` once the reader on `pty` has switched echo off (or after
// the wait gave up, which also ends a reader that kept echo on) and returns
// what the reader got.
sdk::common::Result<std::string> readTyped(Pty& pty, const std::string& typed) {
  FdInput in(pty.Slave());
  sdk::common::Result<std::string> line = std::unexpected(sdk::common::Error("not read"));
  std::thread reader([&] { line = ReadHiddenLine(in); });
  const bool silent = pty.WaitUntilSilent();
  const ssize_t written = ::write(pty.Master(), typed.data(), typed.size());
  reader.join();
  EXPECT_TRUE(silent);
  EXPECT_EQ(written, static_cast<ssize_t>(typed.size()));
  return line;
}

TEST(HiddenInputTest, ReadsTheBytesAsTypedWithoutEchoAndRestoresTheTerminal) {
  struct Case {
    std::string typed;
    std::string line;
  };
  const Case cases[] = {
      {" pa\xc3\x9f word \r\n", " pa\xc3\x9f word "},  // not trimmed, CR dropped
      {"secrex\bt\n", "secret"},                       // backspace takes back a byte
      {"\b\bok\n", "ok"},                              // nothing to take back
      {"\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Pty pty;
    ASSERT_TRUE(pty.Echoes());
    struct sigaction before {};
    ::sigaction(SIGINT, nullptr, &before);

    sdk::common::Result<std::string> line = readTyped(pty, c.typed);

    ASSERT_TRUE(line.has_value()) << line.error().Message();
    EXPECT_EQ(*line, c.line);
    EXPECT_EQ(pty.Screen(), "");  // the terminal never showed a byte
    EXPECT_TRUE(pty.Echoes());
    struct sigaction after {};
    ::sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);  // no longer listening
  }
}

TEST(HiddenInputTest, EndOfInputBeforeAnyByteIsAnError) {
  Pty pty;
  // The terminal's end-of-file character (Ctrl-D) on an empty line.
  sdk::common::Result<std::string> line = readTyped(pty, "\x04");
  ASSERT_FALSE(line.has_value());
  EXPECT_EQ(line.error().Message(), "EOF");
  EXPECT_TRUE(pty.Echoes());
}

TEST(HiddenInputTest, InputThatIsNoTerminalIsAnError) {
  StringInput notATerminal("secret\n");
  sdk::common::Result<std::string> line = ReadHiddenLine(notATerminal);
  ASSERT_FALSE(line.has_value());
  EXPECT_EQ(notATerminal.Rest(), "secret\n");  // nothing was read
}

TEST(HiddenInputTest, InterruptAndKillRestoreTheTerminalAndExitWithTwo) {
  for (int signalNumber : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signalNumber);
    Pty pty;
    pid_t child = ::fork();
    if (child == 0) {
      FdInput in(pty.Slave());
      (void)ReadHiddenLine(in);
      ::_exit(0);
    }
    EXPECT_TRUE(pty.WaitUntilSilent());
    ASSERT_EQ(::kill(child, signalNumber), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_TRUE(pty.Echoes());
  }
}

}  // namespace
}  // namespace sdk::tarvenn::terminal
