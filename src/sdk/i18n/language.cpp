/*
 * Splits a comma-separated locale list into normalised tags and drops those whose language is not
 * in a sorted table. The tags keep the order of the list; weights are cut off and do not rank
 * them.
 */
#include "sdk/i18n/language.h"

#include <algorithm>
#include <array>

#include "sdk/common/strings.h"
#include "sdk/i18n/catalogue_store.h"

namespace sdk::i18n {

namespace {

// Language codes with known plural rules (ISO 639-1 plus the three-letter
// codes in common use). Sorted, for binary search.
constexpr std::array<std::string_view, 216> kKnownLanguages = {
    "af",  "ak",  "am",  "an",  "ar",  "as",  "ast", "az",  "be",  "bem", "bez", "bg",  "bh",
    "bm",  "bn",  "bo",  "br",  "brx", "bs",  "ca",  "ce",  "ceb", "cgg", "chr", "ckb", "cs",
    "cy",  "da",  "de",  "doi", "dsb", "dv",  "dz",  "ee",  "el",  "en",  "eo",  "es",  "et",
    "eu",  "fa",  "ff",  "fi",  "fil", "fo",  "fr",  "fur", "fy",  "ga",  "gd",  "gl",  "gsw",
    "gu",  "guw", "gv",  "ha",  "haw", "he",  "hi",  "hnj", "hr",  "hsb", "hu",  "hy",  "ia",
    "id",  "ig",  "ii",  "in",  "io",  "is",  "it",  "iu",  "iw",  "ja",  "jbo", "jgo", "ji",
    "jmc", "jv",  "jw",  "ka",  "kab", "kaj", "kcg", "kde", "kea", "kk",  "kkj", "kl",  "km",
    "kn",  "ko",  "ks",  "ksb", "ksh", "ku",  "kw",  "ky",  "la",  "lag", "lb",  "lg",  "lij",
    "lkt", "ln",  "lo",  "lt",  "lv",  "mas", "mg",  "mgo", "mk",  "ml",  "mn",  "mo",  "mr",
    "ms",  "mt",  "my",  "nah", "naq", "nb",  "nd",  "ne",  "nl",  "nn",  "nnh", "no",  "nqo",
    "nr",  "nso", "ny",  "nyn", "om",  "or",  "os",  "osa", "pa",  "pap", "pcm", "pl",  "prg",
    "ps",  "pt",  "rm",  "ro",  "rof", "ru",  "rw",  "rwk", "sah", "saq", "sat", "sc",  "scn",
    "sd",  "sdh", "se",  "seh", "ses", "sg",  "sh",  "shi", "si",  "sk",  "sl",  "sma", "smi",
    "smj", "smn", "sms", "sn",  "so",  "sq",  "sr",  "ss",  "ssy", "st",  "su",  "sv",  "sw",
    "syr", "ta",  "te",  "teo", "th",  "ti",  "tig", "tk",  "tl",  "tn",  "to",  "tpi", "tr",
    "ts",  "tzm", "ug",  "uk",  "ur",  "uz",  "ve",  "vec", "vi",  "vo",  "vun", "wa",  "wae",
    "wo",  "xh",  "xog", "yi",  "yo",  "yue", "zh",  "zu",
};

// The search relies on the table being in byte order, so a new code must go in its sorted place
// and the array size must grow with it. The argument must be lower case already.
bool isKnownLanguage(std::string_view language) {
  return std::binary_search(kKnownLanguages.begin(), kKnownLanguages.end(), language);
}

}  // namespace

std::vector<std::string> ParseLanguageTags(std::string_view locales) {
  std::vector<std::string> tags;
  while (true) {
    const std::size_t comma = locales.find(',');
    std::string_view item = locales.substr(0, comma);
    // The weight is cut before trimming, so blanks in front of the semicolon go as well: " de_DE
    // ;q=0.8" leaves de_DE, which becomes de-de.
    item = sdk::common::Trim(item.substr(0, item.find(';')), " \t");
    std::string tag = TagOfLocale(item);
    // Just the part before the first dash is checked: zh-hans is looked up as zh, and the rest of
    // the tag passes unchecked. Empty items, as in "de,,fr", are dropped.
    if (!tag.empty() && isKnownLanguage(std::string_view(tag).substr(0, tag.find('-')))) {
      tags.push_back(std::move(tag));
    }
    // Leaving here is what ends the loop: npos + 1 wraps to 0, so the last item would otherwise be
    // read again forever.
    if (comma == std::string_view::npos) break;
    locales.remove_prefix(comma + 1);
  }
  return tags;
}

}  // namespace sdk::i18n
