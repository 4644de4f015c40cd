/*
 * Reads small files from a temporary directory and checks that contents come back whole up to the
 * limit, while each failure gives its own message and sets missing only for a name that does not
 * exist.
 */
#include "sandbox/common/bounded_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace sandbox {
namespace {

TEST(BoundedFileTest, ReadsUpToTheLimitAndTellsEveryFailureApart) {
  test_support::TempDir temp;
  temp.WriteFile("ten", "0123456789");
  temp.WriteFile("sub/x", "");
  EXPECT_EQ(ReadBoundedFile(temp.Join("ten"), 10), "0123456789");
  EXPECT_EQ(ReadBoundedFile(temp.Join("sub/x"), 10), "");

  struct Case {
    std::string path;
    std::string message;
    bool missing;
  };
  const Case cases[] = {
      {temp.Join("ten"), temp.Join("ten") + ": larger than 9 bytes", false},
      {temp.Join("none"), temp.Join("none") + ": cannot be read: No such file or directory", true},
      {temp.Join("sub"), temp.Join("sub") + ": cannot be read: Is a directory", false},
      {temp.Join("ten/x"), temp.Join("ten/x") + ": cannot be read: Not a directory", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The limit of 9 is one byte short of the ten-byte file, which the first read accepted at 10,
    // so the limit itself is still allowed.
    auto read = ReadBoundedFile(c.path, 9);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, c.message);
    EXPECT_EQ(read.error().missing, c.missing);
  }
  // A name from a file or a command line reaches the message escaped.
  EXPECT_EQ(ReadBoundedFile(temp.Join("\x1b[2J"), 9).error().message,
            temp.Join("\\x1b[2J") + ": cannot be read: No such file or directory");
}

}  // namespace
}  // namespace sandbox
