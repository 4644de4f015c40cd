/*
 * Turns a trace setting into a printer and holds the one the process traces through. NewLogger
 * picks a discarding, a standard-error or a file printer; the last two are both loggerImpl
 * objects, which differ in their OutputStream and in whether they hold a descriptor. The print
 * methods of the base class build a whole message and hand it to Emit, which writes it under the
 * object's mutex.
 */
#include "sdk/tarvenn/trace/logger.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "sdk/common/strings.h"
#include "sdk/i18n/i18n.h"
#include "sdk/tarvenn/terminal/streams.h"

namespace sdk::tarvenn::trace {
namespace {

using sdk::tarvenn::terminal::FdOutput;
using sdk::tarvenn::terminal::OutputStream;

// A line printer over one destination; owns and closes the file descriptor
// when it has one.
class loggerImpl : public PrinterCloser {
 public:
  explicit loggerImpl(OutputStream& destination) : destination_(&destination) {}
  explicit loggerImpl(int fd) : file_(fd), destination_(&file_), fd_(fd) {}
  ~loggerImpl() override { Close(); }
  loggerImpl(const loggerImpl&) = delete;
  loggerImpl& operator=(const loggerImpl&) = delete;

  sdk::common::Status Close() override {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return std::nullopt;
    // The descriptor is given up before the close, so a second Close, or the destructor after an
    // explicit one, returns at the check above and cannot close a number the system has since
    // reused.
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return sdk::common::Error(std::strerror(errno));
    return std::nullopt;
  }

 protected:
  void Emit(const std::string& message) override {
    std::lock_guard lock(mutex_);
    destination_->Write(message);
  }

 private:
  std::mutex mutex_;
  FdOutput file_{-1};
  // Points at file_ or at a stream that must outlive this object; a copied pointer would still aim
  // at the first object's file_.
  OutputStream* destination_;
  int fd_ = -1;
};

std::unique_ptr<Printer>& currentLogger() {
  static std::unique_ptr<Printer> logger = std::make_unique<NullLogger>();
  return logger;
}

}  // namespace

std::unique_ptr<Printer> NewLogger(std::string_view setting) {
  std::string lower = sdk::common::LowerAscii(setting);
  if (lower.empty() || lower == "false") return std::make_unique<NullLogger>();
  if (lower == "true") return NewStdLogger();
  return NewFileLogger(std::string(setting));
}

std::unique_ptr<PrinterCloser> NewStdLogger() {
  return std::make_unique<loggerImpl>(sdk::tarvenn::terminal::StderrWriter());
}

std::unique_ptr<PrinterCloser> NewFileLogger(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) return std::make_unique<loggerImpl>(fd);
  std::string reason = "open " + path + ": " + std::strerror(errno);
  std::unique_ptr<PrinterCloser> printer = NewStdLogger();
  printer->Print(
      sdk::i18n::T("An error occurred when creating log file '{{.Path}}':\n{{.Error}}\n\n",
                   {{"Path", path}, {"Error", reason}}));
  return printer;
}

// The reference holds only until the next SetLogger, which destroys the printer it replaces.
Printer& Logger() { return *currentLogger(); }

void SetLogger(std::unique_ptr<Printer> printer) {
  currentLogger() = printer ? std::move(printer) : std::make_unique<NullLogger>();
}

}  // namespace sdk::tarvenn::trace
