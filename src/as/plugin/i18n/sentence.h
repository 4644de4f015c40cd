#pragma once

#include <string>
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

}  // namespace as::plugin::i18n
