#include "sdk/common/ascii_run.h"

#include <gtest/gtest.h>

#include <string>

namespace sdk::common {
namespace {

// Every byte value at every place of a text that spans more than two
// eight-byte words: the run ends exactly at the first byte to look at.
TEST(AsciiRunTest, EndsAtTheFirstControlNonAsciiOrStopByte) {
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<char>(value);
    const bool plain = value >= 0x20 && value < 0x80 && byte != '"' && byte != '\\';
    for (std::size_t place = 0; place < 19; ++place) {
      std::string text(19, 'a');
      text[place] = byte;
      SCOPED_TRACE(testing::Message() << "byte " << value << " at " << place);
      EXPECT_EQ((AsciiRun<'"', '\\'>(text)), plain ? text.size() : place);
    }
  }
}

TEST(AsciiRunTest, ShortAndEmptyTexts) {
  EXPECT_EQ(AsciiRun<>(""), 0u);
  EXPECT_EQ(AsciiRun<>("abc"), 3u);
  EXPECT_EQ(AsciiRun<'&'>("a&b"), 1u);
  EXPECT_EQ(AsciiRun<>("\x7f"), 1u);  // DEL is plain unless it is a stop
  EXPECT_EQ(AsciiRun<'\x7f'>("abcdefgh\x7f"), 8u);
}

}  // namespace
}  // namespace sdk::common
