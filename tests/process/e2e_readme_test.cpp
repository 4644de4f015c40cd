// The README against the sandbox: its quick start, followed literally, and
// its policy-create example, whose file of answers makes exactly its sample
// policy file, without AS_SERVER, and the file attaches.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_sandbox.h"

namespace {

std::string readme() {
  std::ifstream file(std::string(AS_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The body of the first code block that opens with `fence` after `marker`;
// empty when there is none.
std::string codeBlockAfter(const std::string& text, const std::string& marker,
                           const std::string& fence) {
  std::size_t at = text.find(marker);
  if (at == std::string::npos) return "";
  at = text.find(fence + "\n", at);
  if (at == std::string::npos) return "";
  at += fence.size() + 1;
  const std::size_t end = text.find("```", at);
  return end == std::string::npos ? "" : text.substr(at, end - at);
}

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The words of a command line.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> found;
  for (std::string word; in >> word;) found.push_back(word);
  return found;
}

using E2eReadmeTest = e2e::E2eTest;

// A newcomer reads what the plug-in is, the set-up, then tries it against
// the sandbox, before the commands, the sandbox's details and, last, the
// host protocol, building and testing.
TEST_F(E2eReadmeTest, TheFirstFiveMinutesComeFirst) {
  const std::string text = readme();
  std::size_t previous = 0;
  for (const std::string heading :
       {"## Two commands", "## Try it in one minute", "## The tour", "## The commands",
        "## The sandbox platform", "## Using the executable", "## Building and installing",
        "## Tests"}) {
    SCOPED_TRACE(heading);
    const std::size_t at = text.find("\n" + heading + "\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, previous);
    previous = at;
  }
}

// The quick start as a user follows it on a fresh clone after the set-up:
// the sandbox started with the README's line (on a free port, with a
// temporary directory for /tmp/as-config), the export line it prints is the
// README's, and the README's commands, pasted into a shell in a checkout
// whose build/ holds the programs, all succeed.
TEST_F(E2eReadmeTest, TheQuickStartWorksAsWritten) {
  const std::string text = readme();
  const std::string start = codeBlockAfter(text, "## Try it in one minute", "```");
  const std::string session = codeBlockAfter(text, "Paste the `export` line", "```");
  ASSERT_FALSE(start.empty());
  ASSERT_FALSE(session.empty());
  const std::string readmeDirectory = "/tmp/as-config";

  std::vector<std::string> args = words(replaced(start, readmeDirectory, config_.Path()));
  ASSERT_GE(args.size(), 2u);
  EXPECT_EQ(args.front(), "build/as-sandbox");
  EXPECT_EQ(args.back(), "&");
  args = std::vector<std::string>(args.begin() + 1, args.end() - 1);
  // The test's sandbox takes a free port.
  if (const auto port = std::find(args.begin(), args.end(), "--port"); port != args.end()) {
    ASSERT_NE(port + 1, args.end());
    args.erase(port, port + 2);
  }
  e2e::SandboxProcess sandbox(args);
  ASSERT_FALSE(sandbox.Url().empty()) << "as-sandbox did not start";
  std::string exportLine;
  for (int line = 0; line < 8 && exportLine.empty(); ++line) {
    const std::string printed = sandbox.ReadLine();
    if (printed.starts_with("  export ")) exportLine = printed.substr(2);
  }
  const std::string commands = replaced(session, readmeDirectory, config_.Path());
  EXPECT_EQ(commands.substr(0, commands.find('\n')), exportLine);

  // A checkout whose build/ holds the programs, as the set-up leaves it.
  std::filesystem::create_directory_symlink(
      std::filesystem::path(test_support::AutoScalingExecutable()).parent_path(),
      work_.Join("build"));
  test_support::ProcessOptions options;
  options.args = {"-c", "set -eo pipefail\n" + commands};
  options.env = {{"HOME", work_.Path()}, {"TZ", "UTC"}};
  options.workingDirectory = work_.Path();
  const test_support::ProcessResult result = test_support::RunProcess("/bin/bash", options);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.out.starts_with("The auto-scaling policy is now ENABLED.\n")) << result.out;
  EXPECT_NE(result.out.find("\nStatus "), std::string::npos) << result.out;
  EXPECT_TRUE(
      result.out.ends_with("OK\nSuccessfully set auto-scaling policy of application 'myapp'.\n"))
      << result.out;
}

TEST_F(E2eReadmeTest, AnswerFileMakesTheSamplePolicyWhichAttaches) {
  StartSandbox();
  const std::string text = readme();
  const std::string answers = codeBlockAfter(text, "These answers make", "```");
  const std::string policy = codeBlockAfter(text, "### A policy file", "```json");
  ASSERT_FALSE(answers.empty());
  ASSERT_FALSE(policy.empty());

  // The service's address comes from the login the sandbox wrote.
  const test_support::ProcessResult created = Run({"policy-create"}, answers, {{"AS_SERVER", ""}});
  EXPECT_EQ(created.err, "");
  ASSERT_EQ(created.status, 0) << created.out;
  EXPECT_EQ(work_.ReadFile("policy.json") + "\n", policy);

  const test_support::ProcessResult attached =
      Run({"policy-attach", "myapp", "-p", "policy.json"}, "", {{"AS_SERVER", ""}});
  EXPECT_EQ(attached.err, "");
  EXPECT_EQ(attached.status, 0);
  EXPECT_EQ(attached.out, "OK\nSuccessfully set auto-scaling policy of application 'myapp'.\n");
}

}  // namespace
