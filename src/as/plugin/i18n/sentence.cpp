#include "as/plugin/i18n/sentence.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "as/plugin/i18n/i18n.h"

namespace as::plugin::i18n {

namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point of the UTF-8 sequence `bytes`; 0 for a malformed one, which
// belongs to no script below.
char32_t decode(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return bytes.size() == 1 ? lead : 0;
  int length = 0;
  char32_t value = 0;
  if (lead < 0xC0) {
    return 0;
  } else if (lead < 0xE0) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead < 0xF0) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead < 0xF8) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (static_cast<int>(bytes.size()) != length) return 0;
  for (int i = 1; i < length; ++i) {
    if (!isContinuationByte(bytes[i])) return 0;
    value = (value << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  }
  return value;
}

char32_t firstCodePoint(std::string_view text) {
  std::size_t end = 1;
  while (end < text.size() && isContinuationByte(text[end])) ++end;
  return decode(text.substr(0, end));
}

char32_t lastCodePoint(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t start = text.size() - 1;
  while (start > 0 && isContinuationByte(text[start])) --start;
  return decode(text.substr(start));
}

// Han ideographs, kana and the punctuation written with them. Hangul is not
// among them: Korean puts blanks between words.
bool isWrittenWithoutSpaces(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) ||  // CJK punctuation, hiragana, katakana
         (c >= 0x31F0 && c <= 0x31FF) ||  // katakana extensions
         (c >= 0x3400 && c <= 0x4DBF) ||  // Han extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // Han
         (c >= 0xF900 && c <= 0xFAFF) ||  // Han compatibility
         (c >= 0xFF00 && c <= 0xFF60) ||  // full-width forms
         (c >= 0x20000 && c <= 0x3FFFF);  // Han extensions B and later
}

// Punctuation of Chinese and Japanese text ("，", "。", "：", brackets…), which
// never has a blank before it, whatever it follows.
bool isFullWidthPunctuation(char32_t c) {
  return (c >= 0x3000 && c <= 0x303F) ||  // CJK symbols and punctuation
         (c >= 0xFF01 && c <= 0xFF0F) ||  // full-width ! " # … /
         (c >= 0xFF1A && c <= 0xFF20) ||  // full-width : ; < = > ? @
         (c >= 0xFF3B && c <= 0xFF40) ||  // full-width [ \ ] ^ _ `
         (c >= 0xFF5B && c <= 0xFF60);    // full-width { | } ~ and brackets
}

// Joins `parts` with `separator`, or with `closeSeparator` where the text on
// both sides of a join is written without spaces or the next part opens with
// full-width punctuation.
std::string join(const std::vector<std::string>& parts, std::string_view separator,
                 std::string_view closeSeparator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      const char32_t next = firstCodePoint(parts[i]);
      const bool close =
          isFullWidthPunctuation(next) ||
          (isWrittenWithoutSpaces(lastCodePoint(parts[i - 1])) && isWrittenWithoutSpaces(next));
      text += close ? closeSeparator : separator;
    }
    text += parts[i];
  }
  return text;
}

}  // namespace

std::string JoinWords(const std::vector<std::string>& parts) { return join(parts, " ", ""); }

std::string JoinList(const std::vector<std::string>& items) { return join(items, ", ", "、"); }

std::string EndSentence(std::string sentence) {
  sentence += isWrittenWithoutSpaces(lastCodePoint(sentence)) ? "。" : ".";
  return sentence;
}

bool AttachesUnits(std::string_view languageTag) {
  // Of the catalogues' languages only Korean writes units so; the glossary
  // keeps this rule with the other rules per language.
  return languageTag.substr(0, languageTag.find('-')) == "ko";
}

std::string UnitAfterNumber(std::string_view unit) {
  unit.remove_prefix(std::min(unit.find_first_not_of(' '), unit.size()));
  if (unit.empty()) return "";
  std::string text;
  if (unit != "%" && !AttachesUnits(LanguageTag())) text = " ";
  text += unit;
  return text;
}

}  // namespace as::plugin::i18n
