/*
 * Runs the plug-in's key-value store against a real config.json in a temporary directory. A test
 * states the file as text, opens a store over a DiskPersistor on the same path, and then either
 * reads typed values back or changes them and compares the file's exact bytes. Results carry a
 * value or an error, so the tests look at both sides: what a loose conversion yields and which
 * message a hopeless one gives.
 */
#include "sdk/plugin/plugin_config.h"

#include <gtest/gtest.h>

#include "sdk/tarvenn/configuration/config_dir_fixture.h"
#include "sdk/tarvenn/configuration/persistor.h"

namespace sdk::plugin {
namespace {

using common::json::Value;
using tarvenn::configuration::testing::PermissionBits;
using tarvenn::configuration::testing::ReadText;
using tarvenn::configuration::testing::TempDir;
using tarvenn::configuration::testing::WriteText;

// Reduces a result of whatever value type to a plain Status, so that getters with different return
// types fit in one table. Success becomes nullopt.
template <class T>
common::Status errorOf(const common::Result<T>& result) {
  if (result) return std::nullopt;
  return result.error();
}

class PluginConfigTest : public ::testing::Test {
 protected:
  // The returned reference points into config_, which the next Open replaces, so a reference from
  // an earlier Open must not be used after that.
  PluginConfig& Open(const std::string& content) {
    WriteText(Path(), content);
    config_ = std::make_unique<PluginConfig>(
        std::make_unique<tarvenn::configuration::DiskPersistor>(Path()));
    return *config_;
  }
  std::string Path() const { return dir_.Path("plugins/auto-scaling/config.json"); }

  TempDir dir_;
  std::unique_ptr<PluginConfig> config_;
};

TEST_F(PluginConfigTest, MissingOrMalformedFileBecomesTheEmptyObject) {
  // Built without Open, so neither the file nor its directory exists beforehand; both have to be
  // there once Exists has returned.
  PluginConfig store(std::make_unique<tarvenn::configuration::DiskPersistor>(Path()));
  EXPECT_FALSE(store.Exists("anything"));
  EXPECT_EQ(ReadText(Path()), "{}");
  EXPECT_EQ(PermissionBits(Path()), 0600u);

  // The second text is valid JSON but not an object, and it is replaced on disk in the same way as
  // text that does not parse.
  for (const char* bad : {"not json", "[1, 2]"}) {
    SCOPED_TRACE(bad);
    PluginConfig& config = Open(bad);
    EXPECT_FALSE(config.Exists("x"));
    EXPECT_EQ(ReadText(Path()), "{}");
  }
}

TEST_F(PluginConfigTest, TypedGettersConvert) {
  PluginConfig& config = Open(R"({
    "fraction": 3.9, "hex": "0x10", "octal": "010", "negative": "-42", "word": "abc",
    "big": 1e21, "flag": "T", "no": "False", "yes": true, "pi": "3.25", "null": null,
    "mixed": [7, "x", null], "objects": [{}], "ints": [1.9, "0x2"], "map": {"a": 1, "b": "c"},
    "nested": {"a": {}}
  })");
  // Numbers are cut toward zero, 3.9 to 3. Strings follow their base prefix: "0x10" is 16 and the
  // leading zero makes "010" octal, so 8.
  EXPECT_EQ(config.GetInt("fraction").value(), 3);
  EXPECT_EQ(config.GetInt("hex").value(), 16);
  EXPECT_EQ(config.GetInt("octal").value(), 8);
  EXPECT_EQ(config.GetInt("negative").value(), -42);
  // 1e21 turns into its full digits, without an exponent.
  EXPECT_EQ(config.GetString("big").value(), "1000000000000000000000");
  EXPECT_EQ(config.GetString("fraction").value(), "3.9");
  EXPECT_EQ(config.GetString("yes").value(), "true");
  EXPECT_TRUE(config.GetBool("flag").value());
  // The default is true, so false can have come from the stored "False" alone.
  EXPECT_FALSE(config.GetBoolWithDefault("no", true).value());
  EXPECT_EQ(config.GetFloat("pi").value(), 3.25);
  // A null element becomes an empty string and keeps its place, so positions in the list stay the
  // same.
  EXPECT_EQ(config.GetStringSlice("mixed").value(), (std::vector<std::string>{"7", "x", ""}));
  EXPECT_EQ(config.GetIntSlice("ints").value(), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(config.GetStringMapString("map").value(),
            (std::map<std::string, std::string>{{"a", "1"}, {"b", "c"}}));
  EXPECT_EQ(config.GetStringMap("nested").value().size(), 1u);
}

TEST_F(PluginConfigTest, MissingKeysGiveDefaultsAndBadValuesGiveTheTypeError) {
  PluginConfig& config = Open(R"({"word": "abc", "null": null, "objects": [{}], "list": [1]})");
  // A stored null counts as a missing key: it does not exist, reads as zero without an error, and
  // gives way to a default.
  EXPECT_FALSE(config.Exists("null"));
  EXPECT_EQ(config.GetInt("null").value(), 0);
  EXPECT_EQ(config.GetIntWithDefault("absent", 5).value(), 5);
  EXPECT_EQ(config.GetStringWithDefault("null", "d").value(), "d");
  EXPECT_EQ(config.GetWithDefault("absent", Value("d")), Value("d"));

  struct Case {
    common::Status error;
    const char* message;
  };
  // The type names in the messages follow Go's notation. The object inside "objects" has no string
  // form, which fails the whole list, and the message names the type of the list, not of the
  // element.
  const Case cases[] = {
      {errorOf(config.GetInt("word")),
       "plugin config: invalid type of value for key 'word', expected type int, but got string"},
      {errorOf(config.GetStringSlice("objects")),
       "plugin config: invalid type of value for key 'objects', expected type []string, but got "
       "[]interface {}"},
      {errorOf(config.GetStringMap("list")),
       "plugin config: invalid type of value for key 'list', expected type "
       "map[string]interface {}, but got []interface {}"},
      {errorOf(config.GetBool("word")),
       "plugin config: invalid type of value for key 'word', expected type bool, but got string"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.error.has_value());
    EXPECT_EQ(c.error->Message(), c.message);
  }
}

TEST_F(PluginConfigTest, ChangesAreWrittenWhole) {
  // The number is above the int64 maximum of 9223372036854775807 and a double would round it, so
  // its digits survive only if it is kept as an unsigned integer or as text.
  PluginConfig& config = Open(R"({"keep": 12345678901234567890})");
  // Set and Erase return a Status, so false here means that there was no error.
  EXPECT_FALSE(config.Set("b", Value(true)));
  EXPECT_FALSE(config.Set("a", Value(Value::Array{Value(1), Value("x")})));
  EXPECT_FALSE(config.Erase("b"));
  EXPECT_EQ(ReadText(Path()),
            "{\n  \"a\": [\n    1,\n    \"x\"\n  ],\n  \"keep\": 12345678901234567890\n}");
}

}  // namespace
}  // namespace sdk::plugin
