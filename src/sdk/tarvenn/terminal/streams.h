#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sdk/common/error.h"

namespace sdk::tarvenn::terminal {

// Where console output goes. Write errors do not stop the caller: prompts
// and messages go on whether or not they reach the console. The first
// failure is remembered for the output whose loss matters (a document the
// user asked for), which asks TakeWriteError. A reader that went away (a
// pipe closed at its other end) is no failure of the writer: the stream
// drops everything written after that and says so through ReaderGone, so
// that the process can end as a program killed by SIGPIPE would.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void Write(std::string_view bytes) = 0;
  // The operating-system file behind the stream, or -1 when there is none.
  virtual int Fd() const { return -1; }
  // The errno of the first write that failed since the last call, 0 when
  // every write went through or the reader went away; forgets it.
  virtual int TakeWriteError() { return 0; }
  // Whether a write found no reader at the other end (EPIPE). Stays set.
  virtual bool ReaderGone() const { return false; }
};

// Where answers are read from.
class InputStream {
 public:
  virtual ~InputStream() = default;
  // Reads at most `size` bytes into `buffer`. Returns the number read, 0 at
  // the end of the input, or a reading error whose message is the reason.
  virtual sdk::common::Result<std::size_t> Read(char* buffer, std::size_t size) = 0;
  // Like Read, but never takes a byte after the first line feed from the
  // stream, so whatever follows a line is left to later readers. This one
  // reads a byte at a time; a stream that can give bytes back does better.
  virtual sdk::common::Result<std::size_t> ReadToLineFeed(char* buffer, std::size_t size) {
    return Read(buffer, size == 0 ? 0 : 1);
  }
  // The operating-system file behind the stream, or -1 when there is none.
  virtual int Fd() const { return -1; }
};

// An operating-system file descriptor, not owned (never closed here).
class FdOutput : public OutputStream {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;
  int Fd() const override { return fd_; }
  int TakeWriteError() override;
  bool ReaderGone() const override { return readerGone_; }

 private:
  int fd_;
  int writeError_ = 0;
  bool readerGone_ = false;
};

class FdInput : public InputStream {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  sdk::common::Result<std::size_t> Read(char* buffer, std::size_t size) override;
  // From a regular file, a block at a time, the bytes after the line feed
  // given back by moving the file offset; from anything else (a pipe, a
  // terminal), a byte at a time.
  sdk::common::Result<std::size_t> ReadToLineFeed(char* buffer, std::size_t size) override;
  int Fd() const override { return fd_; }

 private:
  int fd_;
  int regularFile_ = -1;  // 1 or 0 once known
};

// Collects everything written, for tests and for callers that want the text.
class StringOutput : public OutputStream {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// Serves a fixed text, then reports the end of the input.
class StringInput : public InputStream {
 public:
  explicit StringInput(std::string text) : text_(std::move(text)) {}
  sdk::common::Result<std::size_t> Read(char* buffer, std::size_t size) override;
  sdk::common::Result<std::size_t> ReadToLineFeed(char* buffer, std::size_t size) override;
  // What has not been read yet.
  std::string_view Rest() const { return std::string_view(text_).substr(position_); }

 private:
  std::string text_;
  std::size_t position_ = 0;
};

// For output that is the point of a command (a document, a table, the
// metadata): "write error: <reason>" when a write to `stream` failed since
// the last TakeWriteError, so that a full disk or a closed descriptor does
// not end in success with the data lost. A reader that went away is not
// reported here (see OutputStream::ReaderGone).
sdk::common::Status CheckWritten(OutputStream& stream);

// The process-wide standard streams. They start as the real descriptors 0, 1
// and 2; a test may put its own stream in place (nullptr puts the real one
// back). The caller keeps ownership of the stream it sets.
InputStream& StdinReader();
OutputStream& StdoutWriter();
OutputStream& StderrWriter();
void SetStdinReader(InputStream* reader);
void SetStdoutWriter(OutputStream* writer);
void SetStderrWriter(OutputStream* writer);

// Whether `stream` is an operating-system file that is an interactive
// terminal.
bool IsTerminal(const InputStream& stream);
bool IsTerminal(const OutputStream& stream);

}  // namespace sdk::tarvenn::terminal
