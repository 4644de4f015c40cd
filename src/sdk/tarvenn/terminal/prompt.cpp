/*
 * Asks a question on an output stream, reads the answer from an input stream and stores it,
 * converted, in the caller's variable. The variable arrives as a Destination, which carries its
 * kind, its current value as text and a callback that stores into it. A prompt without choices
 * takes the free-answer flow, one with choices the numbered flow; both build the question once,
 * then loop over read, check and store. The store happens only when an answer is accepted, so a
 * refused or empty answer leaves the variable as it was. A failed read ends either flow at once.
 */
#include "sdk/tarvenn/terminal/prompt.h"

#include <cxxabi.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>

#include "sdk/common/strings.h"
#include "sdk/i18n/i18n.h"
#include "sdk/tarvenn/terminal/color.h"
#include "sdk/tarvenn/terminal/hidden_input.h"
#include "sdk/tarvenn/terminal/streams.h"
#include "sdk/tarvenn/terminal/visible_text.h"

namespace sdk::tarvenn::terminal {

using sdk::common::Error;
using sdk::common::Result;
using sdk::common::Status;

// This and the four functions below build their error on the first call and return the same object
// from then on, so the reference may be kept and does not depend on the order in which static
// objects are set up.
const Error& ErrEmptyInput() {
  static const Error error("input is empty");
  return error;
}
const Error& ErrNotNumber() {
  static const Error error("input is not a number");
  return error;
}
const Error& ErrNotFloat() {
  static const Error error("input is not a floating point number");
  return error;
}
const Error& ErrNotYesNo() {
  static const Error error("input must be 'y', 'n', 'yes' or 'no'");
  return error;
}
const Error& ErrOutOfRange() {
  static const Error error("input is out of range");
  return error;
}

namespace {

// The longest answer a question takes. An answer is a number, a name, a
// time or a path: a longer line is refused and the question asked again.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
// A line still without its end after this many bytes is not read further.
constexpr std::size_t kEndlessLineBytes = 256 * 1024;

// A bad answer: one of the fixed errors, or the validation function's.
enum class Complaint { kEmptyInput, kNotNumber, kNotFloat, kNotYesNo, kOutOfRange, kOther };

// The complaint selects the translated text shown before asking again; the error is what the
// caller receives when NoLoop is set.
struct BadAnswer {
  Complaint complaint;
  Error error;
};

// Pairs a complaint with its fixed error. kOther has none of its own and would come back as out of
// range, so an answer refused by ValidateFunc is built as a BadAnswer directly instead.
BadAnswer fixed(Complaint complaint) {
  switch (complaint) {
    case Complaint::kEmptyInput:
      return {complaint, ErrEmptyInput()};
    case Complaint::kNotNumber:
      return {complaint, ErrNotNumber()};
    case Complaint::kNotFloat:
      return {complaint, ErrNotFloat()};
    case Complaint::kNotYesNo:
      return {complaint, ErrNotYesNo()};
    case Complaint::kOutOfRange:
    case Complaint::kOther:
      break;
  }
  return {Complaint::kOutOfRange, ErrOutOfRange()};
}

// Used by the free-answer flow only. The last two complaints have no translated text here and show
// the error's own message, which is how the words of a ValidateFunc reach the user.
std::string complaintText(const BadAnswer& bad) {
  switch (bad.complaint) {
    case Complaint::kEmptyInput:
      return sdk::i18n::T("Please enter value.");
    case Complaint::kNotNumber:
      return sdk::i18n::T("Please enter a valid number.");
    case Complaint::kNotFloat:
      return sdk::i18n::T("Please enter a valid floating number.");
    case Complaint::kNotYesNo:
      return sdk::i18n::T("Please enter 'y', 'n', 'yes' or 'no'.");
    case Complaint::kOutOfRange:
    case Complaint::kOther:
      break;
  }
  return bad.error.Message();
}

// One answer line as read: the line, or none when it was longer than
// kMaxAnswerBytes (and skipped up to its line feed).
using ReadLine = std::optional<std::string>;

// Reads one line without taking anything after its line feed from the
// stream. The end of the input before a line feed is an error and the
// partial line is dropped. A line longer than kMaxAnswerBytes is read on to
// its end and given as none; one that has not ended after kEndlessLineBytes
// (a stream of zeros, a file without line breaks) is an error.
Result<ReadLine> readLine(InputStream& reader) {
  std::string line;
  // Counts every byte of the line, line feed included, even after the text itself has been
  // dropped.
  std::size_t total = 0;
  char block[4096];
  for (;;) {
    auto count = reader.ReadToLineFeed(block, sizeof block);
    if (!count) return std::unexpected(std::move(count.error()));
    if (*count == 0) return std::unexpected(Error("EOF"));
    total += *count;
    const bool ended = block[*count - 1] == '\n';
    // The line feed does not count towards the limit: 65536 bytes and a line feed make a total of
    // 65537, less 1 is 65536, and the line is accepted. One byte more is refused.
    if (total - (ended ? 1 : 0) > kMaxAnswerBytes) {
      // The total never shrinks, so once a line is too long each later block lands here again and
      // nothing more is appended; memory stays bounded while the rest is skipped.
      line.clear();
      if (ended) return ReadLine();
      // Tested after the line end, so a line that ends in the very block that reaches this bound
      // is still given as none, not as an error.
      if (total >= kEndlessLineBytes) {
        return std::unexpected(
            Error("the answer has no line end within " + sdk::common::SizeText(kEndlessLineBytes)));
      }
      continue;
    }
    line.append(block, *count - (ended ? 1 : 0));
    // Blanks typed around an answer go, whatever the keyboard produced
    // (no-break space included); the bytes in between stay as typed.
    if (ended) return std::string(sdk::common::TrimUnicodeSpace(line));
  }
}

// from_chars accepts a minus sign but no plus sign, so one leading plus is removed first. What
// follows must not be another sign: "+5" gives 5, while "+-5", "++5" and a lone "+" are refused.
// Overflow of 64 bits and trailing text are refused too.
std::optional<std::int64_t> parseSigned(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty() || digits[0] == '+' || (digits[0] == '-' && text[0] == '+'))
    return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The first byte must be a digit, so unlike parseSigned this refuses "+5" as well as "-5". Leading
// zeros are fine: "007" gives 7.
std::optional<std::uint64_t> parseUnsigned(const std::string& text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Decimal or exponent notation with an optional sign, or inf, infinity and
// nan in any letter case. Out-of-range values are refused.
std::optional<double> parseFloat(const std::string& text) {
  std::string_view number = text;
  if (!number.empty() && number[0] == '+') number.remove_prefix(1);
  if (number.empty() || number[0] == '+' || (number[0] == '-' && text[0] == '+'))
    return std::nullopt;
  // from_chars would read "nan(x)" up to its closing bracket, so the end check below would not
  // catch it.
  if (number.find('(') != std::string_view::npos) return std::nullopt;  // no "nan(...)" payloads
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

// Parses the answer by the destination's kind and stores it only if parsing succeeded; none means
// stored. Each case calls the one callback that bind sets for that kind. The others are empty, and
// calling an empty std::function throws, so kind and callback must stay paired.
std::optional<BadAnswer> convert(const std::string& answer,
                                 const detail::Destination& destination) {
  using detail::DestinationKind;
  switch (destination.kind) {
    case DestinationKind::kBool: {
      std::string lower = sdk::common::LowerAscii(answer);
      if (lower == "y" || lower == "yes") {
        destination.storeBool(true);
      } else if (lower == "n" || lower == "no") {
        destination.storeBool(false);
      } else {
        return fixed(Complaint::kNotYesNo);
      }
      return std::nullopt;
    }
    case DestinationKind::kSigned: {
      std::optional<std::int64_t> value = parseSigned(answer);
      if (!value) return fixed(Complaint::kNotNumber);
      destination.storeSigned(*value);
      return std::nullopt;
    }
    case DestinationKind::kUnsigned: {
      std::optional<std::uint64_t> value = parseUnsigned(answer);
      if (!value) return fixed(Complaint::kNotNumber);
      // The callback narrows to the variable's own width: 300 stored in an 8-bit unsigned variable
      // becomes 44.
      destination.storeUnsigned(*value);
      return std::nullopt;
    }
    case DestinationKind::kFloat: {
      std::optional<double> value = parseFloat(answer);
      if (!value) return fixed(Complaint::kNotFloat);
      destination.storeFloat(*value);
      return std::nullopt;
    }
    case DestinationKind::kText:
      destination.storeText(answer);
      return std::nullopt;
    case DestinationKind::kUnsupported:
      break;
  }
  // resolveSingle turns an unsupported destination away before it asks, so this return only
  // completes the switch.
  return BadAnswer{Complaint::kOther, Error("unsupported destination")};
}

// The demangler allocates its result with malloc, hence the deleter std::free. If it fails, the
// raw type name is used.
std::string demangled(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// Binds the holder if it holds exactly a T, and otherwise leaves the destination untouched. The
// callback refers to the holder, which must outlive the destination. It assigns a whole new T, so
// the held type stays the same; the pointer to the old value is needed only while bind copies the
// current value out.
template <class T>
bool bindHeld(std::any& holder, detail::Destination& destination) {
  T* value = std::any_cast<T>(&holder);
  if (value == nullptr) return false;
  destination = detail::bind(*value, [&holder](const T& replacement) { holder = replacement; });
  return true;
}

}  // namespace

namespace detail {

// A new Destination starts as kUnsupported, so the failing paths need to fill in only the name and
// the reason, which the flows put into their error.
Destination bindHolder(std::any& holder) {
  Destination destination;
  if (!holder.has_value()) {
    destination.typeName = "empty holder";
    destination.problem = "the holder holds no value";
    return destination;
  }
  // any_cast matches the exact type and does no conversion. That is why long and long long, and
  // the three char types, are each tried even where they have the same width. The chain stops at
  // the first match.
  bool bound = bindHeld<bool>(holder, destination) || bindHeld<signed char>(holder, destination) ||
               bindHeld<short>(holder, destination) || bindHeld<int>(holder, destination) ||
               bindHeld<long>(holder, destination) || bindHeld<long long>(holder, destination) ||
               bindHeld<unsigned char>(holder, destination) ||
               bindHeld<unsigned short>(holder, destination) ||
               bindHeld<unsigned int>(holder, destination) ||
               bindHeld<unsigned long>(holder, destination) ||
               bindHeld<unsigned long long>(holder, destination) ||
               bindHeld<char>(holder, destination) || bindHeld<float>(holder, destination) ||
               bindHeld<double>(holder, destination) || bindHeld<std::string>(holder, destination);
  if (!bound) {
    destination.typeName = demangled(holder.type());
    destination.problem = "unsupported destination type: " + destination.typeName;
  }
  return destination;
}

}  // namespace detail

// The streams are kept as pointers and not owned, so both must outlive the prompt.
Prompt::Prompt(std::string message, std::vector<std::string> choices, PromptOptions options,
               InputStream& reader, OutputStream& writer)
    : message_(std::move(message)),
      choices_(std::move(choices)),
      options_(std::move(options)),
      reader_(&reader),
      writer_(&writer) {}

Prompt NewPrompt(std::string message, PromptOptions options) {
  return Prompt(std::move(message), {}, std::move(options), StdinReader(), StdoutWriter());
}

Prompt NewChoicesPrompt(std::string message, std::vector<std::string> choices,
                        PromptOptions options) {
  return Prompt(std::move(message), std::move(choices), std::move(options), StdinReader(),
                StdoutWriter());
}

Status Prompt::resolve(const detail::Destination& destination) {
  return choices_.empty() ? resolveSingle(destination) : resolveChoices(destination);
}

// Writes the question and returns one answer, repeating the question after an overlong line.
// Failures come back with a translated prefix before the original message.
Result<std::string> Prompt::read(const std::string& text) {
  const bool terminal = IsTerminal(*reader_);
  for (;;) {
    writer_->Write(text + PromptColor(">") + " ");
    // Echo can only be turned off on a terminal, so piped input goes through readLine even with
    // HideInput. The hidden path does not trim the answer and never yields none; the length limit
    // belongs to readLine alone.
    Result<ReadLine> line = options_.HideInput && terminal
                                ? Result<ReadLine>(ReadHiddenLine(*reader_))
                                : readLine(*reader_);
    if (!line) {
      // The question's line is ended, so that the failure that follows (on
      // a terminal, after Ctrl-D) starts a line of its own.
      writer_->Write("\n");
      return std::unexpected(
          Error(sdk::i18n::T("Could not read from input: ") + line.error().Message()));
    }
    if (!*line) {
      // Too long to be an answer: said, and asked again whatever the options.
      if (!terminal) writer_->Write("\n");
      static_assert(kMaxAnswerBytes == 64 * 1024, "the complaint names the limit");
      writer_->Write(FailureColor(sdk::i18n::T(
                         "Incorrect input. The answer is longer than 64 KiB. Please try again.")) +
                     "\n");
      continue;
    }
    // With echo off the user's Enter does not show, so the line is ended here. Piped input with
    // HideInput also gets just the break, which keeps the answer out of the transcript.
    if (options_.HideInput) {
      writer_->Write("\n");
    } else if (!terminal) {
      // A transcript of piped input shows the answers, as any text is shown.
      writer_->Write(VisibleText(**line) + "\n");
    }
    return std::move(**line);
  }
}

// Free-answer flow. An unsupported destination is refused before anything is written or read.
Status Prompt::resolveSingle(const detail::Destination& destination) {
  using detail::DestinationKind;
  if (destination.kind == DestinationKind::kUnsupported)
    return Error(message_ + " (" + destination.problem + ")");

  std::string text = message_;
  // The hint tells what an empty answer does. A number holding 8080 adds " (8080)"; a bool holding
  // true adds " [Y/n]", the capital marking the value that is kept. With Required an empty answer
  // keeps nothing, so a bool shows plain " [y/n]" and other kinds show no value.
  if (!options_.HideDefault) {
    if (destination.kind == DestinationKind::kBool) {
      text += options_.Required ? " [y/n]" : destination.currentYes ? " [Y/n]" : " [y/N]";
    } else if (!options_.Required) {
      text += " (" + destination.current + ")";
    }
  }
  for (;;) {
    Result<std::string> answer = read(text);
    if (!answer) return answer.error();
    std::optional<BadAnswer> bad;
    if (!answer->empty()) {
      // The validation function sees the text as read and must run before convert, because convert
      // already stores the value. Once it has refused the answer, convert is skipped.
      if (options_.ValidateFunc) {
        if (Status invalid = options_.ValidateFunc(*answer))
          bad = BadAnswer{Complaint::kOther, *invalid};
      }
      if (!bad) bad = convert(*answer, destination);
    } else if (options_.Required) {
      bad = fixed(Complaint::kEmptyInput);
    }
    // An empty answer that is not required also ends here: nothing was stored, and the current
    // value stands.
    if (!bad) return std::nullopt;
    if (options_.NoLoop) return bad->error;
    writer_->Write(FailureColor(complaintText(*bad)) + "\n");
  }
}

// Numbered flow. The user types a number but the text of the choice is stored, so the destination
// must be a string; otherwise the error names its type, or "empty holder" for an empty std::any.
Status Prompt::resolveChoices(const detail::Destination& destination) {
  if (destination.kind != detail::DestinationKind::kText) {
    return Error(message_ + " (unsupported destination type: " + destination.typeName + ")");
  }
  std::string text = message_;
  std::size_t position = 0;  // from 1; 0 when no choice is the current value
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    text += '\n';
    text += std::to_string(i + 1);
    text += ". ";
    text += choices_[i];
    // The search does not stop at a match, so among equal choices the last one counts: with a, b,
    // a and the current value a, the position is 3.
    if (choices_[i] == destination.current) position = i + 1;
  }
  text += sdk::i18n::T("\nEnter a number");
  // If the current value is not among the choices, the brackets are shown empty.
  if (!options_.HideDefault && !options_.Required) {
    text += " (" + (position > 0 ? std::to_string(position) : std::string()) + ")";
  }
  for (;;) {
    Result<std::string> answer = read(text);
    if (!answer) return answer.error();
    std::optional<BadAnswer> bad;
    if (!answer->empty()) {
      // Parsed as signed so that "-1" is reported as out of range and not as no number.
      std::optional<std::int64_t> number = parseSigned(*answer);
      if (!number) {
        // The test against 1 comes first: a negative number cast to unsigned would turn into a
        // huge one.
        bad = fixed(Complaint::kNotNumber);
      } else if (*number < 1 || static_cast<std::uint64_t>(*number) > choices_.size()) {
        bad = fixed(Complaint::kOutOfRange);
      } else {
        // Choices are numbered from 1, so the answer 2 stores choices_[1].
        destination.storeText(choices_[static_cast<std::size_t>(*number - 1)]);
      }
    } else if (options_.Required) {
      bad = fixed(Complaint::kEmptyInput);
    }
    if (!bad) return std::nullopt;
    if (options_.NoLoop) return bad->error;
    // Whatever the complaint, the user sees this one text with the number of choices; the kinds
    // differ only in the error returned under NoLoop.
    sdk::i18n::TemplateValues values{{"Count", static_cast<std::int64_t>(choices_.size())}};
    writer_->Write(
        FailureColor(sdk::i18n::T("Please enter a number between 1 to {{.Count}}.", values)) +
        "\n");
  }
}

}  // namespace sdk::tarvenn::terminal
