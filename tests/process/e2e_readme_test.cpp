// The README's policy-create example against the sandbox: its file of
// answers makes exactly its sample policy file, without AS_SERVER, and the
// file attaches.

#include <fstream>
#include <sstream>
#include <string>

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

using E2eReadmeTest = e2e::E2eTest;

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
