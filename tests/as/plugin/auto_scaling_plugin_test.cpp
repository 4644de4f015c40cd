#include "as/plugin/auto_scaling_plugin.h"

#include <gtest/gtest.h>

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

TEST_F(ShellTest, CommandTableDescribesTheCommandsAsTheMetadataDoes) {
  test_support::TempDir config;
  auto context = sdk::plugin::NewPluginContextForConfigDir(config.Path(), "auto-scaling",
                                                           [](const sdk::common::Error&) {});
  const std::vector<cli::Command> table = NewCommandTable(ui_, *context);
  const sdk::plugin::PluginMetadata metadata = AutoScalingPlugin().GetMetadata();
  ASSERT_EQ(table.size(), metadata.Commands->size());
  for (std::size_t index = 0; index < table.size(); ++index) {
    const cli::Command& row = table[index];
    const sdk::plugin::Command& described = (*metadata.Commands)[index];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.name, described.Name);
    EXPECT_EQ(row.usage, described.Usage);
    EXPECT_EQ(row.description, described.Description);
    EXPECT_TRUE(row.aliases.empty());
    ASSERT_EQ(row.flags.size(), described.Flags ? described.Flags->size() : 0);
    for (std::size_t flag = 0; flag < row.flags.size(); ++flag) {
      EXPECT_EQ(row.flags[flag].name, (*described.Flags)[flag].Name);
      EXPECT_EQ(row.flags[flag].usage, (*described.Flags)[flag].Description);
      const bool takesValue = row.flags[flag].name != "json";
      EXPECT_EQ(row.flags[flag].kind, takesValue ? cli::FlagKind::kString : cli::FlagKind::kBool);
    }
    EXPECT_TRUE(static_cast<bool>(row.action));
  }
}

}  // namespace
}  // namespace as::plugin
