/*
 * Feeds prepared answers to the UI's questions and compares the value, the error and the exact
 * text shown. Most tests use one fixture, in which uiReading puts the answers into a pipe and
 * returns a UI that reads them and writes to captured outputs. The colour setting outlives a test,
 * so it is switched off before and initialised again afterwards, and tests of coloured text turn
 * it on themselves. Tests that need a seekable file, a line without end, a pseudo-terminal or the
 * process-wide streams build their own input.
 */
#include "sdk/tarvenn/terminal/prompt.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <any>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/console_test_support.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/ui.h"

namespace sdk::tarvenn::terminal {
namespace {

using console_test::InputPipe;
using console_test::Pty;

// A UI reading typed answers from a pipe, output captured.
class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override { SetColorEnabled(false); }
  void TearDown() override { InitColorSupport(); }

  // Each call replaces the pipe and the input, so a UI from an earlier call must not be used any
  // more. The outputs stay and collect text over several calls until a test clears them. The text
  // is written before anyone reads, so it has to fit into the pipe's buffer.
  UI uiReading(const std::string& input) {
    pipe_ = std::make_unique<InputPipe>(input);
    in_ = std::make_unique<FdInput>(pipe_->Get());
    return NewUI(*in_, out_, err_);
  }

  // The pipe owns the descriptor and in_ is given only its number, so the pipe has to stay open
  // while in_ is read.
  std::unique_ptr<InputPipe> pipe_;
  std::unique_ptr<FdInput> in_;
  StringOutput out_;
  StringOutput err_;
};

TEST_F(PromptTest, AskEchoesPipedAnswersAndLeavesTheRestOfTheInput) {
  UI ui = uiReading("  my app  \n\nnext line\n");
  Answer<std::string> first = ui.Ask("Name of %s?", "the app");
  Answer<std::string> second = ui.Ask("Again?");
  EXPECT_EQ(first.value, "my app");
  // An error is empty on success, so EXPECT_FALSE states that none came back.
  EXPECT_FALSE(first.error);
  EXPECT_EQ(second.value, "");
  EXPECT_FALSE(second.error);
  // What is echoed is the trimmed answer, not the line as typed. The echo also supplies the line
  // feed, so an empty answer still ends the question's line.
  EXPECT_EQ(out_.Text(), "Name of the app?> my app\nAgain?> \n");
  EXPECT_EQ(pipe_->Rest(), "next line\n");
  EXPECT_EQ(err_.Text(), "");
}

TEST_F(PromptTest, UTF8AnswersArriveAsTyped) {
  // "Ã©tÃ©.json" with a no-break space around it: the bytes stay UTF-8, and
  // Unicode blanks are trimmed.
  UI ui = uiReading("\xc2\xa0\xc3\xa9t\xc3\xa9.json\xc2\xa0\r\n");
  Answer<std::string> answer = ui.Ask("File?");
  EXPECT_EQ(answer.value, "\xc3\xa9t\xc3\xa9.json");
  EXPECT_EQ(out_.Text(), "File?> \xc3\xa9t\xc3\xa9.json\n");
}

TEST_F(PromptTest, CarriageReturnBeforeTheLineFeedIsDropped) {
  UI ui = uiReading("abc\r\n");
  EXPECT_EQ(ui.Ask("Q").value, "abc");
}

TEST_F(PromptTest, EndOfInputBeforeANewlineIsAnErrorAndDropsThePartialLine) {
  UI ui = uiReading("partial");
  Answer<std::string> answer = ui.Ask("Q");
  EXPECT_EQ(answer.value, "");
  ASSERT_TRUE(answer.error);
  EXPECT_EQ(answer.error->Message(), "Could not read from input: EOF");
  // The question's line is ended, so a failure printed next starts its own.
  EXPECT_EQ(out_.Text(), "Q> \n");
}

TEST_F(PromptTest, ConfirmAnswers) {
  struct Case {
    std::string input;
    bool value;
    std::string error;
  };
  const Case cases[] = {
      {"Y\n", true, ""},
      {"yes\n", true, ""},
      {"YES\n", true, ""},
      {"n\n", false, ""},
      {"NO\n", false, ""},
      {"\n", false, ""},
      {"maybe\n", false, "input must be 'y', 'n', 'yes' or 'no'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    out_.Clear();
    // An empty line and a bad answer both give false; only the error tells "maybe" from a no. The
    // question is put once, even after a bad answer.
    Answer<bool> answer = uiReading(c.input).Confirm("Really?");
    EXPECT_EQ(answer.value, c.value);
    EXPECT_EQ(answer.error ? answer.error->Message() : "", c.error);
    // No hint, and no explanation line after a bad answer.
    std::string typed = c.input.substr(0, c.input.size() - 1);
    EXPECT_EQ(out_.Text(), "Really?> " + typed + "\n");
  }
}

TEST_F(PromptTest, ConfirmWithDefaultKeepsTheDefaultOnEmptyAndBadAnswers) {
  EXPECT_TRUE(uiReading("\n").ConfirmWithDefault(true, "Q").value);
  // A bad answer gives the default together with an error, so a caller looking at the value alone
  // would take "what" for a yes.
  Answer<bool> bad = uiReading("what\n").ConfirmWithDefault(true, "Q");
  EXPECT_TRUE(bad.value);
  EXPECT_TRUE(bad.error);
  EXPECT_FALSE(uiReading("n\n").ConfirmWithDefault(true, "Q").value);
}

TEST_F(PromptTest, DefaultIsShownAndKeptOnAnEmptyAnswer) {
  UI ui = uiReading("\n");
  int count = 5;
  // The destination supplies the default for the hint and receives the answer. The returned Status
  // is empty on success.
  EXPECT_FALSE(ui.Prompt("How many?").Resolve(count));
  EXPECT_EQ(count, 5);
  EXPECT_EQ(out_.Text(), "How many? (5)> \n");
}

TEST_F(PromptTest, BadNumbersAreAskedAgainWithTheRedComplaint) {
  SetColorEnabled(true);
  UI ui = uiReading("abc\n12x\n7\n");
  int count = 5;
  EXPECT_FALSE(ui.Prompt("How many?").Resolve(count));
  EXPECT_EQ(count, 7);
  // Two bad lines and a good one make three questions. "12x" is refused as a whole rather than
  // read as 12, and the hint still says 5 each time because a refused answer leaves the
  // destination alone.
  const std::string ask = "How many? (5)\x1b[36;1m>\x1b[0m ";
  const std::string complaint = "\x1b[31;1mPlease enter a valid number.\x1b[0m\n";
  EXPECT_EQ(out_.Text(), ask + "abc\n" + complaint + ask + "12x\n" + complaint + ask + "7\n");
}

TEST_F(PromptTest, HintsForEachKindOfDestination) {
  struct Case {
    const char* name;
    PromptOptions options;
    // The type held here decides the form of the hint, and the value is the default it shows.
    std::any destination;
    std::string shown;
  };
  const PromptOptions plain;
  PromptOptions required;
  required.Required = true;
  PromptOptions hidden;
  hidden.HideDefault = true;
  const Case cases[] = {
      {"yes/no holding no", plain, false, "Q [y/N]> "},
      {"yes/no holding yes", plain, true, "Q [Y/n]> "},
      {"required yes/no", required, true, "Q [y/n]> "},
      {"empty text", plain, std::string(), "Q ()> "},
      {"zero", plain, 0, "Q (0)> "},
      {"float", plain, 2.5, "Q (2.5)> "},
      {"required number", required, 3, "Q> "},
      {"default hidden", hidden, 3, "Q> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_.Clear();
    UI ui = uiReading("x\n");
    PromptOptions options = c.options;
    // "x" is no number and no yes or no, so a looping prompt would ask again until the input ends.
    // The result does not matter here, only the hint.
    options.NoLoop = true;
    std::any destination = c.destination;
    ui.Prompt("Q", options).Resolve(destination);
    // The echoed "x" follows the hint, so only the beginning is compared.
    EXPECT_EQ(out_.Text().substr(0, c.shown.size()), c.shown);
  }
}

TEST_F(PromptTest, ComplaintsForEachBadAnswer) {
  struct Case {
    const char* name;
    std::any destination;
    PromptOptions options;
    std::string input;
    // The complaint is printed when the prompt loops, and the error is returned under NoLoop.
    // Their wordings differ, except that a ValidateFunc's message serves as both.
    std::string complaint;
    std::string error;
  };
  const PromptOptions plain;
  PromptOptions required;
  required.Required = true;
  PromptOptions validated;
  validated.ValidateFunc = [](const std::string& answer) -> sdk::common::Status {
    // "long" has 4 letters, one too many; std::nullopt accepts an answer.
    if (answer.size() > 3) return sdk::common::Error("at most 3 letters");
    return std::nullopt;
  };
  const Case cases[] = {
      {"empty but required", std::string("a"), required, "\n", "Please enter value.",
       "input is empty"},
      {"not a number", 1, plain, "one\n", "Please enter a valid number.", "input is not a number"},
      {"not a float", 1.5, plain, "1,5\n", "Please enter a valid floating number.",
       "input is not a floating point number"},
      {"not yes/no", true, plain, "oui\n", "Please enter 'y', 'n', 'yes' or 'no'.",
       "input must be 'y', 'n', 'yes' or 'no'"},
      {"validation", std::string(), validated, "long\n", "at most 3 letters", "at most 3 letters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Looping: the complaint, then the question again (answered by EOF).
    out_.Clear();
    std::any destination = c.destination;
    sdk::common::Status error = uiReading(c.input).Prompt("Q", c.options).Resolve(destination);
    // The line feed in front requires the complaint to start a line of its own, after the echoed
    // answer.
    EXPECT_NE(out_.Text().find("\n" + c.complaint + "\n"), std::string::npos) << out_.Text();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), "Could not read from input: EOF");
    // NoLoop: the error itself, nothing explained.
    out_.Clear();
    PromptOptions noLoop = c.options;
    noLoop.NoLoop = true;
    // The second run starts from the case's value again, whatever the first one left behind.
    destination = c.destination;
    error = uiReading(c.input).Prompt("Q", noLoop).Resolve(destination);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message(), c.error);
    EXPECT_EQ(out_.Text().find(c.complaint + "\n"), std::string::npos);
  }
}

TEST_F(PromptTest, ConvertsIntoEveryKindOfDestination) {
  // Gives each answer a new pipe. NoLoop turns a refusal into a returned error, so EXPECT_TRUE on
  // the result below means the answer was refused.
  auto resolve = [this](const std::string& input, auto& destination) {
    PromptOptions options;
    options.NoLoop = true;
    return uiReading(input + "\n").Prompt("Q", options).Resolve(destination);
  };
  std::int8_t small = 0;
  EXPECT_FALSE(resolve("300", small));  // 300 = 0x12C: the low byte is 0x2C
  EXPECT_EQ(small, 44);
  std::int64_t big = 0;
  EXPECT_FALSE(resolve("+9223372036854775807", big));
  EXPECT_EQ(big, std::numeric_limits<std::int64_t>::max());
  // Narrow integers wrap, but a number that does not fit 64 bits is refused: this one is the
  // largest int64 plus one.
  EXPECT_TRUE(resolve("9223372036854775808", big));
  std::uint16_t unsignedSmall = 0;
  // 65537 is 0x10001, whose low 16 bits are 1.
  EXPECT_FALSE(resolve("65537", unsignedSmall));
  EXPECT_EQ(unsignedSmall, 1);
  // Unsigned destinations take no sign at all, not even the plus that the signed one accepted
  // above.
  EXPECT_TRUE(resolve("-1", unsignedSmall));
  EXPECT_TRUE(resolve("+1", unsignedSmall));
  double number = 0;
  EXPECT_FALSE(resolve("-1.5e3", number));
  EXPECT_EQ(number, -1500);
  EXPECT_FALSE(resolve("INFINITY", number));
  EXPECT_TRUE(std::isinf(number));
  EXPECT_FALSE(resolve("NaN", number));
  EXPECT_TRUE(std::isnan(number));
  // Infinity may be spelled out, but a number too large for a double is an error and does not
  // become infinity.
  EXPECT_TRUE(resolve("1e999", number));
  float single = 0;
  EXPECT_FALSE(resolve("0.1", single));
  EXPECT_EQ(single, 0.1f);
  std::string text;
  EXPECT_FALSE(resolve("any text", text));
  EXPECT_EQ(text, "any text");

  std::any holder = std::uint8_t{1};
  // The number is converted to the type already held: 258 is 0x102, so a uint8_t keeps 2. The
  // any_cast would throw if the holder had changed its type.
  EXPECT_FALSE(resolve("258", holder));
  EXPECT_EQ(std::any_cast<std::uint8_t>(holder), 2);
  holder = std::string("old");
  EXPECT_FALSE(resolve("new", holder));
  EXPECT_EQ(std::any_cast<std::string>(holder), "new");
}

TEST_F(PromptTest, UnusableDestinationsAreReportedWithoutAsking) {
  std::any empty;
  // The destination is checked before the question is shown, so no output appears and the answer
  // stays in the pipe, as the end of this test verifies.
  sdk::common::Status error = uiReading("1\n").Prompt("Q").Resolve(empty);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message(), "Q (the holder holds no value)");
  std::any odd = std::vector<int>{};
  error = uiReading("1\n").Prompt("Q").Resolve(odd);
  ASSERT_TRUE(error);
  // Searching backwards from position 0 tests for a beginning. The rest of the vector's type name
  // is left open because its spelling depends on the standard library.
  EXPECT_EQ(error->Message().rfind("Q (unsupported destination type: std::vector<int", 0), 0u)
      << error->Message();
  int number = 0;
  // A choice is stored as its text, so an int is refused here although Prompt accepts one.
  error = uiReading("1\n").ChoicesPrompt("Pick", {"a"}).Resolve(number);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Message(), "Pick (unsupported destination type: int32)");
  EXPECT_EQ(out_.Text(), "");
  // This is the pipe of the last call, the one made for the choices.
  EXPECT_EQ(pipe_->Rest(), "1\n");
}

TEST_F(PromptTest, ChoicesShowTheNumberOfTheCurrentValueAndAskAgainOutOfRange) {
  SetColorEnabled(true);
  UI ui = uiReading("3\nx\n1\n");
  std::string chosen = "b";
  EXPECT_FALSE(ui.ChoicesPrompt("Pick one", {"a", "b"}).Resolve(chosen));
  EXPECT_EQ(chosen, "a");
  // "b" is the second choice, hence the 2 in the hint. While looping, "3" and "x" get the same
  // complaint, and the whole list is printed again before each new question.
  const std::string ask = "Pick one\n1. a\n2. b\nEnter a number (2)\x1b[36;1m>\x1b[0m ";
  const std::string complaint = "\x1b[31;1mPlease enter a number between 1 to 2.\x1b[0m\n";
  EXPECT_EQ(out_.Text(), ask + "3\n" + complaint + ask + "x\n" + complaint + ask + "1\n");
}

TEST_F(PromptTest, ChoicesHintAndErrors) {
  struct Case {
    const char* name;
    std::string current;
    bool required;
    std::string input;
    std::string hint;
    std::string result;
    std::string error;
  };
  // "zz" is not among the choices, so the hint has no number to show, yet an empty answer keeps it
  // without an error. Numbering starts at 1, which puts "0" out of range. Every refused answer
  // leaves the current value as it was.
  const Case cases[] = {
      {"no current choice", "zz", false, "\n", "Enter a number ()> ", "zz", ""},
      {"required", "a", true, "\n", "Enter a number> ", "a", "input is empty"},
      {"out of range", "a", false, "0\n", "Enter a number (1)> ", "a", "input is out of range"},
      {"not a number", "a", false, "two\n", "Enter a number (1)> ", "a", "input is not a number"},
      {"second", "a", false, "2\n", "Enter a number (1)> ", "b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_.Clear();
    PromptOptions options;
    options.Required = c.required;
    options.NoLoop = true;
    std::string chosen = c.current;
    sdk::common::Status error =
        uiReading(c.input).ChoicesPrompt("P", {"a", "b"}, options).Resolve(chosen);
    EXPECT_EQ(chosen, c.result);
    EXPECT_EQ(error ? error->Message() : "", c.error);
    const std::string shown = "P\n1. a\n2. b\n" + c.hint;
    EXPECT_EQ(out_.Text().substr(0, shown.size()), shown);
  }
}

TEST_F(PromptTest, SelectOneGivesTheIndexAndAsksAgainOnBadAnswers) {
  // The numbers typed start at 1 and the result at 0: "5" is out of range for three choices, and
  // "2" then gives index 1.
  Answer<std::int64_t> chosen = uiReading("5\n2\n").SelectOne({"x", "y", "z"}, "Pick %d", 1);
  EXPECT_EQ(chosen.value, 1);
  EXPECT_FALSE(chosen.error);
  EXPECT_NE(out_.Text().find("Please enter a number between 1 to 3.\n"), std::string::npos);
  // An empty answer gives -1, and so does the end of the input below, where an error must come
  // with it.
  EXPECT_EQ(uiReading("\n").SelectOne({"x"}, "Pick").value, -1);
  Answer<std::int64_t> failed = uiReading("").SelectOne({"x"}, "Pick");
  EXPECT_EQ(failed.value, -1);
  EXPECT_TRUE(failed.error);
}

// From a regular file answers are read a block at a time; what follows an
// answer's line feed stays in the file for later readers.
TEST_F(PromptTest, AnOverlongAnswerIsAskedAgainAndTheRestOfTheFileStays) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // 70 KiB is over the 64 KiB allowed for an answer but under the 256 KiB bound on a line, so the
  // line is read to its end and the question is asked again.
  const std::string input = std::string(70 * 1024, '9') + "\n first \nsecond\n";
  ASSERT_EQ(std::fwrite(input.data(), 1, input.size(), file), input.size());
  // FdInput reads the descriptor and knows nothing of the FILE's buffer, so the bytes must be
  // flushed to the file and the offset set back to its start.
  std::fflush(file);
  ::lseek(fileno(file), 0, SEEK_SET);
  FdInput in(fileno(file));
  UI ui = NewUI(in, out_, err_);
  Answer<std::string> answer = ui.Ask("Q");
  EXPECT_EQ(answer.value, "first");
  EXPECT_FALSE(answer.error);
  // The overlong answer is not echoed; its question is followed by a bare line feed and the
  // complaint.
  EXPECT_EQ(
      out_.Text(),
      "Q> \nIncorrect input. The answer is longer than 64 KiB. Please try again.\nQ> first\n");
  EXPECT_EQ(::lseek(fileno(file), 0, SEEK_CUR), static_cast<off_t>(input.find("second")));
  std::fclose(file);
}

TEST_F(PromptTest, ALineWithoutEndIsReadNoFurtherThanItsBound) {
  StringInput in(std::string(300 * 1024, 'z'));
  UI ui = NewUI(in, out_, err_);
  Answer<std::string> answer = ui.Ask("Q");
  ASSERT_TRUE(answer.error);
  EXPECT_EQ(answer.error->Message(),
            "Could not read from input: the answer has no line end within 256 KiB");
  // Reading stops after 256 of the 300 KiB, which leaves 44 KiB, and the failure is returned
  // instead of asking again.
  EXPECT_EQ(in.Rest().size(), std::size_t{(300 - 256) * 1024});
  EXPECT_EQ(out_.Text(), "Q> \n");
}

TEST_F(PromptTest, HiddenAnswerFromAPipeIsReadAndNotEchoed) {
  Answer<std::string> answer = uiReading("s3cret\n").AskForPassword("Password");
  EXPECT_EQ(answer.value, "s3cret");
  EXPECT_EQ(out_.Text(), "Password> \n");
}

TEST(PasswordPromptTest, OnATerminalTheAnswerIsReadWithoutEcho) {
  SetColorEnabled(false);
  Pty pty;
  ASSERT_TRUE(pty.Echoes());
  FdInput in(pty.Slave());
  StringOutput out;
  StringOutput err;
  UI ui = NewUI(in, out, err);
  struct sigaction before {};
  ::sigaction(SIGINT, nullptr, &before);

  Answer<std::string> answer;
  // The question blocks until a line arrives, so it runs in its own thread while this one types.
  // The answer may be read only after the join.
  std::thread asker([&] { answer = ui.AskForPassword("Password for %s", "me"); });
  const bool silent = pty.WaitUntilSilent();
  std::string typed = " pa\xc3\x9f word \r\n";  // also ends a reader that kept echo on
  const ssize_t written = ::write(pty.Master(), typed.data(), typed.size());
  asker.join();
  // A failing ASSERT returns from the test at once, so it has to wait for the join: destroying a
  // thread that is still joinable ends the process.
  ASSERT_TRUE(silent);
  ASSERT_EQ(written, static_cast<ssize_t>(typed.size()));

  EXPECT_EQ(answer.value, " pa\xc3\x9f word ");  // not trimmed, CR dropped, bytes as typed
  EXPECT_FALSE(answer.error);
  EXPECT_EQ(out.Text(), "Password for me> \n");
  EXPECT_EQ(pty.Screen().find("word"), std::string::npos);  // the terminal never showed it
  EXPECT_TRUE(pty.Echoes());
  struct sigaction after {};
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);  // no longer listening
  // No fixture does this here, so the test initialises the colours itself.
  InitColorSupport();
}

TEST(StdPromptTest, NewPromptUsesTheProcessWideStreams) {
  SetColorEnabled(false);
  StringInput in("42\n");
  StringOutput out;
  // The process-wide streams now point at local objects and must be reset before those go out of
  // scope.
  SetStdinReader(&in);
  SetStdoutWriter(&out);
  int value = 0;
  sdk::common::Status error = NewPrompt("N").Resolve(value);
  std::string chosen;
  // The first prompt used up the only line, so this one meets the end of the input. The empty text
  // is no choice, which leaves its hint without a number.
  sdk::common::Status choiceError = NewChoicesPrompt("C", {"a"}).Resolve(chosen);
  // Reset ahead of the checks, because a failing ASSERT would leave the function with the pointers
  // still set.
  SetStdinReader(nullptr);
  SetStdoutWriter(nullptr);
  EXPECT_FALSE(error);
  EXPECT_EQ(value, 42);
  ASSERT_TRUE(choiceError);
  EXPECT_EQ(out.Text(), "N (0)> 42\nC\n1. a\nEnter a number ()> \n");
  InitColorSupport();
}

}  // namespace
}  // namespace sdk::tarvenn::terminal
