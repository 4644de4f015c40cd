/*
 * Checks which stream each UI call writes to and the exact text it produces, using in-memory
 * streams in place of a terminal. The fixture builds a UI over its own streams with colour off, so
 * plain text can be compared; tests that check colour switch it on halfway. The last test covers a
 * UI built from the process-wide streams instead.
 */
#include "sdk/tarvenn/terminal/ui.h"

#include <gtest/gtest.h>

#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/streams.h"

namespace sdk::tarvenn::terminal {
namespace {

class UITest : public ::testing::Test {
 protected:
  // The colour switch outlives a test, so it is set before each one and TearDown determines it
  // afresh.
  void SetUp() override { SetColorEnabled(false); }
  void TearDown() override { InitColorSupport(); }

  StringInput in_{""};
  StringOutput out_;
  StringOutput err_;
  // Must stay below the streams: members are initialised in declaration order, and NewUI takes all
  // three.
  UI ui_ = NewUI(in_, out_, err_);
};

TEST_F(UITest, SayWritesLiteralTextWithoutArgumentsAndFormatsWithThem) {
  // With no arguments the text is not a format, so "%d" comes out as typed.
  ui_.Say("100% done, %d left");
  ui_.Say("%d", 3);
  ui_.Say("%s has %d%% of %v", "myapp", 50, 2.5);
  EXPECT_EQ(out_.Text(), "100% done, %d left\n3\nmyapp has 50% of 2.5\n");
  EXPECT_EQ(err_.Text(), "");
}

TEST_F(UITest, WarnAlwaysFormatsAndGoesToTheOutputStream) {
  // Unlike Say, Warn formats even without arguments, so "%%" shrinks to "%".
  ui_.Warn("50%% used");
  ui_.Warn("app %s", "a");
  EXPECT_EQ(out_.Text(), "50% used\napp a\n");
  SetColorEnabled(true);
  out_.Clear();
  ui_.Warn("careful");
  EXPECT_EQ(out_.Text(), "\x1b[35;1mcareful\x1b[0m\n");
  EXPECT_EQ(err_.Text(), "");
}

TEST_F(UITest, OkIsOneGreenLineOnTheOutputStream) {
  ui_.Ok();
  EXPECT_EQ(out_.Text(), "OK\n");
  SetColorEnabled(true);
  out_.Clear();
  ui_.Ok();
  EXPECT_EQ(out_.Text(), "\x1b[32;1mOK\x1b[0m\n");
  EXPECT_EQ(err_.Text(), "");
}

TEST_F(UITest, FailedWritesThreeLinesToTheErrorStreamOnly) {
  ui_.Failed("Policy of %s not found: 100%%", "myapp");
  ui_.Failed("literal 100%");
  EXPECT_EQ(err_.Text(), "FAILED\nPolicy of myapp not found: 100%\n\nFAILED\nliteral 100%\n\n");
  EXPECT_EQ(out_.Text(), "");

  SetColorEnabled(true);
  err_.Clear();
  ui_.Failed("boom");
  EXPECT_EQ(err_.Text(), "\x1b[31;1mFAILED\x1b[0m\nboom\n\n");
  EXPECT_EQ(out_.Text(), "");
}

TEST_F(UITest, ErrorIsSayOnTheErrorStream) {
  ui_.Error("50%");
  ui_.Error("%d%%", 50);
  EXPECT_EQ(err_.Text(), "50%\n50%\n");
}

TEST_F(UITest, WriterAndTableUseTheOutputStream) {
  ui_.Writer().Write("{}\n");
  PrintableTable table = ui_.Table({"a", "b"});
  table.Add({"1", "2"});
  table.Print();
  EXPECT_EQ(out_.Text(), "{}\na   b   \n1   2   \n");
}

TEST(StdUITest, UsesTheProcessWideStreamsAsTheyAreAtCreation) {
  SetColorEnabled(false);
  StringOutput out;
  StringOutput err;
  SetStdoutWriter(&out);
  SetStderrWriter(&err);
  UI ui = NewStdUI();
  // Resetting the writers before ui is used shows that it kept the ones it found when created.
  SetStdoutWriter(nullptr);
  SetStderrWriter(nullptr);
  ui.Say("to out");
  ui.Failed("to err");
  EXPECT_EQ(out.Text(), "to out\n");
  EXPECT_EQ(err.Text(), "FAILED\nto err\n\n");
  InitColorSupport();
}

}  // namespace
}  // namespace sdk::tarvenn::terminal
