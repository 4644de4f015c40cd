/*
 * Checks the colour functions, the removal of colour sequences and the decision whether to colour
 * at all. Colour is one switch for the whole process, set directly by SetColorEnabled() or decided
 * by InitColorSupport() from the environment and standard output. The decision tests run in a
 * child process, so redirecting streams and changing variables there leaves the test runner alone.
 */
#include "sdk/tarvenn/terminal/color.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "sdk/tarvenn/terminal/console_test_support.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace sdk::tarvenn::terminal {
namespace {

using console_test::Pipe;
using console_test::Pty;
using console_test::RunInChild;

TEST(ColorTest, EachColourWritesItsAttributesAndAReset) {
  SetColorEnabled(true);
  struct Case {
    std::string (*color)(std::string_view);
    std::string expected;
  };
  const Case cases[] = {
      {HeaderColor, "\x1b[1mx\x1b[0m"},
      {CommandColor, "\x1b[33;1mx\x1b[0m"},
      {FailureColor, "\x1b[31;1mx\x1b[0m"},
      {SuccessColor, "\x1b[32;1mx\x1b[0m"},
      {EntityNameColor, "\x1b[36;1mx\x1b[0m"},
      {PromptColor, "\x1b[36;1mx\x1b[0m"},
      {TableContentHeaderColor, "\x1b[36;1mx\x1b[0m"},
      {WarningColor, "\x1b[35;1mx\x1b[0m"},
  };
  for (const Case& c : cases) {
    // The previous case ended with colour off.
    SetColorEnabled(true);
    EXPECT_EQ(c.color("x"), c.expected);
    EXPECT_EQ(Decolorize(c.expected), "x");
    SetColorEnabled(false);
    EXPECT_EQ(c.color("x"), "x");
  }
  // Puts the switch back to what the environment decides, for the tests that follow.
  InitColorSupport();
}

TEST(ColorTest, DecolorizeRemovesOnlyColourSequences) {
  // Sequences ending in "m" or "K" go, with or without numbers. What stays is the plain text and
  // its blanks.
  EXPECT_EQ(Decolorize("\x1b[1ma\x1b[0m b \x1b[36;1mc\x1b[K \x1b[mx"), "a b c x");
  // A three-digit number, or a missing ESC, keeps a sequence from being recognised.
  EXPECT_EQ(Decolorize("\x1b[123m stays, [1m stays"), "\x1b[123m stays, [1m stays");
  // Other bytes pass through untouched, even 0xff, which is not valid UTF-8.
  EXPECT_EQ(Decolorize("caf\xc3\xa9 \xff"), "caf\xc3\xa9 \xff");
}

// The colour decision taken in a child whose standard output is `stdoutFd`,
// with the two colour variables set as given (nullopt: unset).
bool colorsInChild(int stdoutFd, std::optional<std::string> current,
                   std::optional<std::string> older) {
  int status = RunInChild([&] {
    ::dup2(stdoutFd, STDOUT_FILENO);
    auto set = [](const char* name, const std::optional<std::string>& value) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    };
    set("ORVANECLOUD_COLOR", current);
    set("TARVENN_COLOR", older);
    ::unsetenv("NO_COLOR");  // the runner's own request must not decide
    // Has to follow the redirection and the variables, since it reads both.
    InitColorSupport();
    return IsColorEnabled() ? 10 : 20;
  });
  // Any other status means the child did not reach its answer.
  EXPECT_TRUE(status == 10 || status == 20) << status;
  return status == 10;
}

TEST(ColorDecisionTest, FollowsTheSettingElseWhetherStandardOutputIsATerminal) {
  Pty pty;
  Pipe pipe;
  struct Case {
    const char* name;
    bool terminal;
    std::optional<std::string> current;
    std::optional<std::string> older;
    bool on;
  };
  // Values that must not count are paired with the stream whose default would expose them: if
  // "TRUE" were accepted, the pipe would turn colour on, and "False" would turn it off on the
  // terminal.
  const Case cases[] = {
      {"terminal, nothing set", true, std::nullopt, std::nullopt, true},
      {"pipe, nothing set", false, std::nullopt, std::nullopt, false},
      {"terminal, false", true, "false", std::nullopt, false},
      {"pipe, older twin true", false, std::nullopt, "true", true},
      {"pipe, empty current, older true", false, "", "true", true},
      {"current true beats older false", false, "true", "false", true},
      {"current false beats older true", true, "false", "true", false},
      {"case matters: TRUE on a pipe", false, "TRUE", std::nullopt, false},
      {"case matters: False on a terminal", true, "False", std::nullopt, true},
      {"other values count as unset", false, "yes", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(colorsInChild(c.terminal ? pty.Slave() : pipe.Write().Get(), c.current, c.older),
              c.on);
  }
}

TEST(ColorDecisionTest, OneDecisionColoursBothStreams) {
  // Standard output a terminal, standard error a pipe: the FAILED line in
  // the pipe still carries the escape sequences.
  Pty pty;
  Pipe pipe;
  int status = RunInChild([&] {
    ::dup2(pty.Slave(), STDOUT_FILENO);
    ::dup2(pipe.Write().Get(), STDERR_FILENO);
    ::unsetenv("ORVANECLOUD_COLOR");
    ::unsetenv("TARVENN_COLOR");
    ::unsetenv("NO_COLOR");
    InitColorSupport();
    NewStdUI().Failed("boom");
    return 0;
  });
  ASSERT_EQ(status, 0);
  // Closes the parent's writing end, so that read() reports the end of the pipe if the child wrote
  // nothing, instead of waiting forever.
  pipe.Write().Reset();
  char buffer[256];
  ssize_t count = ::read(pipe.Read().Get(), buffer, sizeof buffer);
  ASSERT_GT(count, 0);
  // read() adds no terminating zero, so the length has to come from count.
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)),
            "\x1b[31;1mFAILED\x1b[0m\nboom\n\n");
}

}  // namespace
}  // namespace sdk::tarvenn::terminal
