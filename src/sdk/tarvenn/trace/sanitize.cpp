#include "sdk/tarvenn/trace/sanitize.h"

#include <re2/re2.h>

namespace sdk::tarvenn::trace {
namespace {

struct Masks {
  // Latin-1, so that every byte is a character: a value that is not valid
  // UTF-8 is still masked to its end.
  RE2 header{R"((?m)^(Authorization|X-Auth\S*): .*)", RE2::Latin1};
  RE2 parameter{R"((?i)(password|token|apikey|passcode)=[^&]*(&|$))", RE2::Latin1};
  RE2 member{R"re((?i)"([^"]*(password|token|apikey)[^"_]*)":\s*"[^\,]*")re", RE2::Latin1};
  std::string headerRewrite = std::string("\\1: ") + std::string(kPrivateDataHidden);
  std::string parameterRewrite = std::string("\\1=") + std::string(kPrivateDataHidden) + "\\2";
  std::string memberRewrite = std::string("\"\\1\":\"") + std::string(kPrivateDataHidden) + "\"";
};

const Masks& masks() {
  static const Masks compiled;
  return compiled;
}

}  // namespace

std::string Sanitize(std::string_view text) {
  const Masks& m = masks();
  std::string out(text);
  RE2::GlobalReplace(&out, m.header, m.headerRewrite);
  RE2::GlobalReplace(&out, m.parameter, m.parameterRewrite);
  RE2::GlobalReplace(&out, m.member, m.memberRewrite);
  return out;
}

}  // namespace sdk::tarvenn::trace
