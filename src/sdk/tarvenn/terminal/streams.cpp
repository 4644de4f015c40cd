/*
 * Moves bytes between the terminal code and file descriptors or in-memory text, and keeps the
 * process-wide choice of standard streams. Both descriptor classes retry calls that a signal
 * interrupted. A failed read comes back at once as a result, while a failed write is stored in the
 * stream until CheckWritten or another caller takes it. The standard streams sit in one static
 * object that holds the real descriptors next to pointers to the streams in use, and the getters
 * and setters go through those pointers.
 */
#include "sdk/tarvenn/terminal/streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sdk::tarvenn::terminal {

void FdOutput::Write(std::string_view bytes) {
  // Nobody reads what would follow.
  if (readerGone_) return;
  // The system may take only part of the bytes, so the loop offers the rest again: if 4 of 10 are
  // written, the next call gets the last 6.
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) {
        readerGone_ = true;
        return;
      }
      // The caller goes on; the failure waits for TakeWriteError.
      if (writeError_ == 0) writeError_ = errno;
      // These bytes are dropped, but unlike after EPIPE the next Write tries the descriptor again.
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

int FdOutput::TakeWriteError() {
  int error = writeError_;
  writeError_ = 0;
  return error;
}

sdk::common::Status CheckWritten(OutputStream& stream) {
  // Taking the error also clears it, so a second check reports only writes that failed in between.
  int error = stream.TakeWriteError();
  if (error == 0) return std::nullopt;
  return sdk::common::Error(std::string("write error: ") + std::strerror(error)).WithCode(error);
}

sdk::common::Result<std::size_t> FdInput::Read(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t count = ::read(fd_, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR)
      return std::unexpected(sdk::common::Error(std::strerror(errno)).WithCode(errno));
  }
}

sdk::common::Result<std::size_t> FdInput::ReadToLineFeed(char* buffer, std::size_t size) {
  // The descriptor is examined once and the answer kept. A failed fstat counts as not regular,
  // which selects the path that needs no seeking.
  if (regularFile_ < 0) {
    struct stat info {};
    regularFile_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) ? 1 : 0;
  }
  // A single byte can have nothing after its line feed, so nothing has to be given back.
  if (size <= 1 || regularFile_ == 0) return Read(buffer, std::min<std::size_t>(size, 1));
  // Blocks of a few KiB: an answer is short, the rest of the file is not.
  auto count = Read(buffer, std::min<std::size_t>(size, 4096));
  if (!count) return count;
  const char* lineFeed = static_cast<const char*>(std::memchr(buffer, '\n', *count));
  if (lineFeed == nullptr) return count;
  // If "ab\ncd" was read, the line feed is at index 2, 3 bytes are kept and the offset moves back
  // by 2.
  const auto kept = static_cast<std::size_t>(lineFeed - buffer) + 1;
  // What follows the line goes back to the file, for later readers.
  if (kept < *count &&
      ::lseek(fd_, -static_cast<off_t>(*count - kept), SEEK_CUR) == static_cast<off_t>(-1)) {
    return std::unexpected(sdk::common::Error(std::strerror(errno)).WithCode(errno));
  }
  return kept;
}

sdk::common::Result<std::size_t> StringInput::ReadToLineFeed(char* buffer, std::size_t size) {
  const std::string_view rest = Rest();
  // Only the first `size` bytes are searched; without a line feed there, the read takes up to
  // `size` and the line goes on at the next call.
  const std::size_t lineFeed = rest.substr(0, size).find('\n');
  return Read(buffer, lineFeed == std::string_view::npos ? size : lineFeed + 1);
}

sdk::common::Result<std::size_t> StringInput::Read(char* buffer, std::size_t size) {
  // position_ never passes the end of the text, so the subtraction cannot wrap; at the end the
  // count is 0.
  std::size_t count = std::min(size, text_.size() - position_);
  std::copy_n(text_.data() + position_, count, buffer);
  position_ += count;
  return count;
}

namespace {

struct StandardStreams {
  FdInput in{STDIN_FILENO};
  FdOutput out{STDOUT_FILENO};
  FdOutput err{STDERR_FILENO};
  // These point into the object itself, so a copy would still refer to the original's members; it
  // is handed out by reference.
  InputStream* currentIn = &in;
  OutputStream* currentOut = &out;
  OutputStream* currentErr = &err;
};

StandardStreams& standardStreams() {
  static StandardStreams streams;
  return streams;
}

}  // namespace

InputStream& StdinReader() { return *standardStreams().currentIn; }
OutputStream& StdoutWriter() { return *standardStreams().currentOut; }
OutputStream& StderrWriter() { return *standardStreams().currentErr; }

void SetStdinReader(InputStream* reader) {
  StandardStreams& streams = standardStreams();
  // Only the pointer is kept, so the reader must live until it is replaced.
  streams.currentIn = reader != nullptr ? reader : &streams.in;
}

void SetStdoutWriter(OutputStream* writer) {
  StandardStreams& streams = standardStreams();
  streams.currentOut = writer != nullptr ? writer : &streams.out;
}

void SetStderrWriter(OutputStream* writer) {
  StandardStreams& streams = standardStreams();
  streams.currentErr = writer != nullptr ? writer : &streams.err;
}

bool IsTerminal(const InputStream& stream) {
  // A stream with no descriptor gives -1 and is answered without asking the system.
  return stream.Fd() >= 0 && ::isatty(stream.Fd()) == 1;
}
bool IsTerminal(const OutputStream& stream) {
  return stream.Fd() >= 0 && ::isatty(stream.Fd()) == 1;
}

}  // namespace sdk::tarvenn::terminal
