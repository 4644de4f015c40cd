// libcurl is loaded when the first request is made, not linked: a machine
// without it learns which library and package are missing.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/host_config.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

TEST(LibcurlTest, ALibcurlThatCannotBeLoadedIsNamedWithItsPackage) {
  test_support::TempDir dir;
  const std::string configDir = dir.Path() + "/config";
  test_support::WriteHostConfig(configDir, test_support::HostLogin());
  // The loader finds this unloadable file first, as it would find nothing
  // on a machine without libcurl 4.
  std::ofstream(dir.Path() + "/libcurl.so.4") << "not a library\n";

  test_support::ProcessOptions options;
  options.args = {"policy-show", "myapp"};
  options.env = test_support::HostEnvironment(configDir);
  options.env["LD_LIBRARY_PATH"] = dir.Path();
  test_support::ProcessResult result = test_support::RunAutoScaling(options);

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind("FAILED\nGet https://127.0.0.1:1/v2/spaces/space-guid/apps?", 0), 0u)
      << result.err;
  EXPECT_NE(result.err.find(": cannot load the HTTP library libcurl.so.4 (install libcurl 4, e.g. "
                            "the Debian package libcurl4): " +
                            dir.Path() + "/libcurl.so.4: "),
            std::string::npos)
      << result.err;
}

}  // namespace
