#include "as/plugin/auto_scaling_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "as/plugin/command_rows.h"
#include "as/plugin/command_table.h"
#include "as/plugin/commands/attach_command.h"
#include "as/plugin/commands/create/create_command.h"
#include "as/plugin/commands/detach_command.h"
#include "as/plugin/commands/history_command.h"
#include "as/plugin/commands/show_command.h"
#include "as/plugin/commands/status_command.h"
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
    sdk::i18n::ResetT();
    i18n::InitT([] { return std::string("en_US"); });
  }
  ~ShellTest() override { i18n::ResetT(); }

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
  EXPECT_EQ(names, (std::vector<std::string>{"policy-show", "policy-attach", "policy-create",
                                             "policy-detach", "policy-enable", "policy-disable",
                                             "history-show"}));
}

TEST_F(ShellTest, HandleErrorPrintsTheTextUnchangedAndGivesStatusOne) {
  const auto invocation = cli::ParseInvocation("policy-show", {}, {});
  ASSERT_TRUE(invocation.has_value());

  EXPECT_EQ(handleError(std::nullopt, ui_, *invocation), 0);
  EXPECT_EQ(err_.Text(), "");

  EXPECT_EQ(handleError(sdk::common::Error("100% sure: %s %d\\n"), ui_, *invocation), 1);
  EXPECT_EQ(err_.Text(), "FAILED\n100% sure: %s %d\\n\n\n");
  EXPECT_EQ(out_.Text(), "");
}

TEST_F(ShellTest, EachCommandHasItsFlagsAndRunsItsClass) {
  using Flags = std::vector<std::pair<std::string, cli::FlagKind>>;
  constexpr cli::FlagKind kText = cli::FlagKind::kString;
  constexpr cli::FlagKind kBool = cli::FlagKind::kBool;
  struct Expected {
    std::string name;
    ActionFactory action;
    Flags flags;
  };
  const Expected expected[] = {
      {"policy-show", &RunCommand<commands::ShowCommand>, {{"json", kBool}}},
      {"policy-attach", &RunCommand<commands::AttachCommand>, {{"p", kText}}},
      {"policy-create", &RunCommand<commands::create::CreateCommand>, {}},
      {"policy-detach", &RunCommand<commands::DetachCommand>, {}},
      {"policy-enable", &RunCommand<commands::EnableCommand>, {}},
      {"policy-disable", &RunCommand<commands::DisableCommand>, {}},
      {"history-show",
       &RunCommand<commands::HistoryShowCommand>,
       {{"start-time", kText}, {"end-time", kText}, {"json", kBool}}},
  };
  test_support::TempDir config;
  auto context = sdk::plugin::NewPluginContextForConfigDir(config.Path(), "auto-scaling",
                                                           [](const sdk::common::Error&) {});
  const std::vector<cli::Command> table = NewCommandTable(ui_, *context);
  ASSERT_EQ(CommandRows().size(), std::size(expected));
  ASSERT_EQ(table.size(), std::size(expected));
  for (std::size_t index = 0; index < table.size(); ++index) {
    const Expected& wanted = expected[index];
    SCOPED_TRACE(wanted.name);
    EXPECT_EQ(CommandRows()[index].name, wanted.name);
    EXPECT_EQ(CommandRows()[index].action, wanted.action);
    EXPECT_EQ(table[index].name, wanted.name);
    EXPECT_TRUE(table[index].aliases.empty());
    Flags flags;
    for (const cli::Flag& flag : table[index].flags) flags.emplace_back(flag.name, flag.kind);
    EXPECT_EQ(flags, wanted.flags);
  }
}

TEST_F(ShellTest, TheTableActionRunsTheRowsCommand) {
  test_support::TempDir config;
  auto context = sdk::plugin::NewPluginContextForConfigDir(config.Path(), "auto-scaling",
                                                           [](const sdk::common::Error&) {});
  const std::vector<cli::Command> table = NewCommandTable(ui_, *context);
  const auto create = std::find_if(table.begin(), table.end(), [](const cli::Command& command) {
    return command.name == "policy-create";
  });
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
