/*
 * Tests the plugin's outer layer: the metadata it reports, the exit status made from an error, and
 * the table that maps a command name to an action. The fixture joins a UI to in-memory streams, so
 * the tests read normal output from out_ and failures from err_. Colours and language are fixed
 * before each test because the expected texts are plain English.
 */
#include "as/plugin/auto_scaling_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "as/plugin/command_table.h"
#include "as/plugin/handle_error.h"
#include "as/plugin/i18n/i18n.h"
#include "cli/command_invocation.h"
#include "sdk/i18n/i18n.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/ui.h"
#include "support/temp_dir.h"

namespace as::plugin {
namespace {

using sdk::tarvenn::terminal::StringInput;
using sdk::tarvenn::terminal::StringOutput;

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    sdk::tarvenn::terminal::SetColorEnabled(false);
    // The SDK and the plugin each have their own translations, so both are set here; the
    // destructor resets the plugin's again.
    sdk::i18n::ResetT();
    i18n::InitT([] { return std::string("en_US"); });
  }
  ~ShellTest() override { i18n::ResetT(); }

  // The three streams must stay declared before ui_: members are initialised in that order, and
  // ui_ is built from them.
  StringInput in_{""};
  StringOutput out_;
  StringOutput err_;
  sdk::tarvenn::terminal::UI ui_ = sdk::tarvenn::terminal::NewUI(in_, out_, err_);
};

TEST_F(ShellTest, GetMetadataBuildsEqualRecordsEachCall) {
  AutoScalingPlugin plugin;
  const sdk::plugin::PluginMetadata first = plugin.GetMetadata();
  EXPECT_EQ(first, plugin.GetMetadata());
  EXPECT_EQ(first.Name, "auto-scaling");
  EXPECT_EQ(first.Version.String(), "0.2.8");
  EXPECT_EQ(first.SDKVersion.String(), "0.0.0");  // stamped only when sent
  ASSERT_TRUE(first.Commands.has_value());
  std::vector<std::string> names;
  for (const auto& command : *first.Commands) names.push_back(command.Name);
  // The vectors compare element by element, so a reordered command fails here as well as a missing
  // one.
  EXPECT_EQ(names, (std::vector<std::string>{"policy-show", "policy-attach", "policy-create",
                                             "policy-detach", "policy-enable", "policy-disable",
                                             "history-show"}));
}

TEST_F(ShellTest, HandleErrorPrintsTheTextUnchangedAndGivesStatusOne) {
  const auto invocation = cli::ParseInvocation("policy-show", {}, {});
  ASSERT_TRUE(invocation.has_value());

  EXPECT_EQ(handleError(std::nullopt, ui_, *invocation), 0);
  EXPECT_EQ(err_.Text(), "");

  // The percent signs and the backslash followed by n must come out as typed, which shows that the
  // message is not used as a format string.
  EXPECT_EQ(handleError(sdk::common::Error("100% sure: %s %d\\n"), ui_, *invocation), 1);
  EXPECT_EQ(err_.Text(), "FAILED\n100% sure: %s %d\\n\n\n");
  EXPECT_EQ(out_.Text(), "");
}

TEST_F(ShellTest, TheTableActionRunsTheRowsCommand) {
  test_support::TempDir config;
  auto context = sdk::plugin::NewPluginContextForConfigDir(config.Path(), "auto-scaling",
                                                           [](const sdk::common::Error&) {});
  const std::vector<cli::Command> table = NewCommandTable(ui_, *context);
  const auto create = std::find_if(table.begin(), table.end(), [](const cli::Command& command) {
    return command.name == "policy-create";
  });
  // This must be a fatal check, since the iterator is dereferenced below.
  ASSERT_NE(create, table.end());
  const auto invocation = cli::ParseInvocation("policy-create", {}, {});
  ASSERT_TRUE(invocation.has_value());
  // The dialogue starts, and the empty input ends it with a failure.
  EXPECT_EQ(create->action(*invocation), 1);
  EXPECT_TRUE(out_.Text().starts_with("Creating a policy file from a series of Q&A...\n"))
      << out_.Text();
  EXPECT_EQ(err_.Text(), "FAILED\nCould not read from input: EOF\n\n");
}

}  // namespace
}  // namespace as::plugin
