/*
 * Checks how a plug-in describes itself: the names a command or namespace goes by, a version as
 * text, and the JSON of the whole record. The JSON is compared as one string, which pins key
 * order, the lack of spaces, and the difference between null and an empty list.
 */
#include "sdk/plugin/plugin_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sdk::plugin {
namespace {

using Names = std::vector<std::string>;

TEST(PluginMetadataTest, NameAndAliases) {
  Command command{.Name = "show", .Alias = "x"};
  EXPECT_EQ(command.NameAndAliases(), (Names{"show", "x"}));
  command.Aliases = Names{};
  EXPECT_EQ(command.NameAndAliases(), (Names{"show", "x"}));  // an empty list counts as none
  command.Aliases = Names{"s", "sh"};
  EXPECT_EQ(command.NameAndAliases(), (Names{"show", "s", "sh"}));  // Alias ignored
  // With Aliases absent again the single Alias would count, but it is empty and must not add an
  // empty name.
  command.Alias.clear();
  command.Aliases.reset();
  EXPECT_EQ(command.NameAndAliases(), (Names{"show"}));

  EXPECT_EQ((Namespace{.Name = "as", .Aliases = Names{"a"}}).NameAndAliases(), (Names{"as", "a"}));
  EXPECT_EQ((PluginMetadata{.Name = "p"}).NameAndAliases(), (Names{"p"}));
}

TEST(PluginMetadataTest, VersionTextIsDottedAlsoForZero) {
  EXPECT_EQ((VersionType{0, 0, 0}).String(), "0.0.0");
  EXPECT_EQ((VersionType{0, 2, 8}).String(), "0.2.8");
  // Each part is printed as a plain number: the sign stays and nothing is padded or cut.
  EXPECT_EQ((VersionType{-1, 10, 300}).String(), "-1.10.300");
}

TEST(PluginMetadataTest, EncodesCompactlyWithNullForAbsentLists) {
  PluginMetadata metadata;
  metadata.Name = "a<b>&\"c\"";
  // Flags is present but empty and encodes as [], whereas Aliases is left unset and encodes as
  // null.
  metadata.Commands = std::vector<Command>{{.Namespace = "as",
                                            .Name = "x",
                                            .Usage = "x <APP>",
                                            .Flags = std::vector<Flag>{},
                                            .Stage = "deprecated"}};
  metadata.DelegateBashCompletion = true;
  EXPECT_EQ(EncodeMetadata(metadata),
            R"({"Name":"a\u003cb\u003e\u0026\"c\"","Aliases":null,)"
            R"("Version":{"Major":0,"Minor":0,"Build":0},)"
            R"("MinCliVersion":{"Major":0,"Minor":0,"Build":0},"Namespaces":null,)"
            R"("Commands":[{"Namespace":"as","Name":"x","Alias":"","Aliases":null,)"
            R"("Description":"","Usage":"x \u003cAPP\u003e","Flags":[],"Hidden":false,)"
            R"("Stage":"deprecated"}],"SDKVersion":{"Major":0,"Minor":0,"Build":0},)"
            R"("DelegateBashCompletion":true})");
}

}  // namespace
}  // namespace sdk::plugin
