/*
 * Checks how a setting string selects where trace output goes, and how the printers lay out what
 * they are given. Each test gets a fresh temporary directory for log files and a captured standard
 * error, so both destinations can be read back. The last test covers the process-wide logger,
 * which starts out discarding and is switched with SetLogger.
 */
#include "sdk/tarvenn/trace/logger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sdk/tarvenn/terminal/streams.h"

namespace sdk::tarvenn::trace {
namespace {

using sdk::tarvenn::terminal::SetStderrWriter;
using sdk::tarvenn::terminal::StringOutput;

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/trace-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    SetStderrWriter(&err_);
  }
  void TearDown() override {
    // Done before the fixture is destroyed, so the process-wide writer does not go on pointing at
    // err_.
    SetStderrWriter(nullptr);
    std::filesystem::remove_all(dir_);
  }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;
  StringOutput err_;
};

TEST_F(LoggerTest, SettingChoosesThePrinter) {
  struct Case {
    std::string setting;
    bool toStandardError;
  };
  const Case cases[] = {{"", false},    {"false", false}, {"FALSE", false},
                        {"true", true}, {"TRUE", true},   {"True", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    err_.Clear();
    NewLogger(c.setting)->Printf("GET %s", "/v2/apps");
    EXPECT_EQ(err_.Text(), c.toStandardError ? "GET /v2/apps\n" : "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(LoggerTest, AnyOtherSettingIsAFilePathTakenAsWritten) {
  std::filesystem::path current = std::filesystem::current_path();
  // The settings below are relative paths, so they land in dir_. The working directory belongs to
  // the whole process and is put back before the checks.
  std::filesystem::current_path(dir_);
  // The leading blank makes this a file name and not the "true" switch.
  NewLogger(" true")->Print("a");
  NewLogger("Trace.LOG")->Print("b");
  std::filesystem::current_path(current);
  EXPECT_EQ(read(dir_ / " true"), "a\n");
  EXPECT_EQ(read(dir_ / "Trace.LOG"), "b\n");
  EXPECT_EQ(err_.Text(), "");
}

TEST_F(LoggerTest, FileIsCreatedPrivateAndAppendedTo) {
  std::filesystem::path path = dir_ / "trace.log";
  const mode_t previousMask = ::umask(0);  // so only the code decides the bits
  {
    std::unique_ptr<PrinterCloser> printer = NewFileLogger(path.string());
    printer->Printf("first %d", 1);
    EXPECT_FALSE(printer->Close());
    // A second Close must also report no error.
    EXPECT_FALSE(printer->Close());
  }
  ::umask(previousMask);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A new logger on the same path adds to the file; the first line must survive.
  NewFileLogger(path.string())->Println("second", 2);
  EXPECT_EQ(read(path), "first 1\nsecond 2\n");
}

TEST_F(LoggerTest, UnopenableFileIsReportedAndTracingGoesToStandardError) {
  // The parent directory "missing" is not created, so opening the file fails.
  std::string path = (dir_ / "missing" / "trace.log").string();
  std::unique_ptr<Printer> printer = NewLogger(path);
  printer->Print("REQUEST");
  EXPECT_EQ(err_.Text(), "An error occurred when creating log file '" + path + "':\nopen " + path +
                             ": No such file or directory\n\nREQUEST\n");
}

TEST_F(LoggerTest, LineEndsAndSeparators) {
  std::unique_ptr<PrinterCloser> printer = NewStdLogger();
  printer->Printf("ends with a line feed\n");
  printer->Printf("%d%%", 5);
  // Print puts a blank only between neighbours that are both not strings: 1 and 2 give "1 2",
  // while "b", 1 gives "b1".
  printer->Print("a", "b", 1, 2, "c", 3.5);
  // A line feed is added only where the text lacks one, so this stays a single line.
  printer->Print("text\n");
  printer->Println("a", "b", 1);
  printer->Printf("\n%s [%s]\n%s\n", "REQUEST:", "2024-01-01T00:00:00Z", "GET / HTTP/1.1");
  EXPECT_EQ(err_.Text(),
            "ends with a line feed\n5%\nab1 2c3.5\ntext\na b 1\n"
            "\nREQUEST: [2024-01-01T00:00:00Z]\nGET / HTTP/1.1\n");
  EXPECT_FALSE(printer->Close());
}

TEST_F(LoggerTest, ProcessWideLoggerDiscardsUntilSet) {
  Logger().Print("dropped");
  SetLogger(NewLogger("true"));
  Logger().Print("kept");
  // A null logger brings back discarding.
  SetLogger(nullptr);
  Logger().Print("dropped again");
  EXPECT_EQ(err_.Text(), "kept\n");
}

}  // namespace
}  // namespace sdk::tarvenn::trace
