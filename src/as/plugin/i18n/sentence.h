#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace as::plugin::i18n {

// Joins the translated parts of a sentence with one blank between each two,
// as languages written with spaces between words need. Chinese and Japanese
// are written without them: where the text on both sides of a join is in
// their scripts (Han, kana, their punctuation), no blank is placed, nor
// before a part that opens with their punctuation ("，持续 120 秒"). An empty
// part still takes its place, between its two blanks.
std::string JoinWords(const std::vector<std::string>& parts);

// Joins the items of a list with a comma and a blank; between two Chinese or
// Japanese items with the ideographic comma "、" alone.
std::string JoinList(const std::vector<std::string>& items);

// `sentence` followed by its full stop: the ideographic "。" after Chinese or
// Japanese text, "." after anything else (an empty text included).
std::string EndSentence(std::string sentence);

// Whether the language of `languageTag` (a catalogue's tag, "ko-kr")
// attaches a unit word to its number ("300초", "1개") instead of writing a
// blank between them ("300 Sekunden", "300 秒").
bool AttachesUnits(std::string_view languageTag);

// The translated `unit` (with its leading blank or without) as it follows a
// number in the plug-in's language: after one blank, or attached where
// AttachesUnits says so. A percent sign is attached in every language.
std::string UnitAfterNumber(std::string_view unit);

}  // namespace as::plugin::i18n
