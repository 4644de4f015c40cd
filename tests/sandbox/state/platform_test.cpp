/*
 * Checks how a platform loads its data file: a path that exists but cannot be used gives an error
 * and is left untouched, while a missing file is created with starting state. Each bad path goes
 * through its own Platform, and its modification time is compared around the load.
 */
#include "sandbox/state/platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace sandbox {
namespace {

TEST(PlatformTest, ADataFileThatCannotBeReadIsAnErrorAndStaysAsItWas) {
  test_support::TempDir temp;
  // Writing a file below `state` makes `state` a directory, which the first case then offers as
  // the data file.
  temp.WriteFile("state/placeholder", "");
  // Sparse: a file past the limit costs no disk and no time.
  temp.WriteFile("huge.json", "");
  // 300 << 20 is 314572800 bytes, above the limit of 268435456 (256 << 20) that the message names.
  ASSERT_EQ(::truncate(temp.Join("huge.json").c_str(), 300LL << 20), 0);
  temp.WriteFile("broken.json", "{\"apps\": [");
  struct Case {
    std::string file;
    std::string error;
  };
  const Case cases[] = {
      {temp.Join("state"), "cannot read data file '" + temp.Join("state") + "': Is a directory"},
      {temp.Join("huge.json"),
       "cannot read data file '" + temp.Join("huge.json") + "': larger than 268435456 bytes"},
      {temp.Join("broken.json"),
       "cannot read data file '" + temp.Join("broken.json") + "': not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Options options;
    options.dataFile = c.file;
    // Taken before the load, so that a rewrite with identical content would still show.
    const auto before = std::filesystem::last_write_time(c.file);
    Platform platform(options);
    EXPECT_EQ(platform.Load(), c.error);
    EXPECT_EQ(std::filesystem::last_write_time(c.file), before);
  }
  EXPECT_EQ(std::filesystem::file_size(temp.Join("huge.json")), 300u << 20);
  EXPECT_EQ(temp.ReadFile("broken.json"), "{\"apps\": [");

  // A file that does not exist yet is where the seeded state goes.
  Options fresh;
  fresh.dataFile = temp.Join("new.json");
  Platform seeded(fresh);
  // An empty optional means success here. The file must exist right after the load, with no
  // separate save call.
  EXPECT_EQ(seeded.Load(), std::nullopt);
  EXPECT_TRUE(temp.Exists("new.json"));
  EXPECT_EQ(seeded.AppsOfSpace(fresh.spaceGuid).size(), 3u);
}

}  // namespace
}  // namespace sandbox
