// Sentences built from translated parts: blanks between words where the
// language writes them, and the full stop of its script.

#include "as/plugin/i18n/sentence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using as::plugin::i18n::EndSentence;
using as::plugin::i18n::JoinList;
using as::plugin::i18n::JoinWords;

TEST(SentenceTest, BlanksSeparateWordsExceptBetweenChineseOrJapaneseText) {
  struct Case {
    std::vector<std::string> parts;
    std::string joined;
  };
  const Case cases[] = {
      {{"Memory", "is higher than", "80%", "for 120 seconds"},
       "Memory is higher than 80% for 120 seconds"},
      {{"Memory", "", "80%", "for 120 seconds"}, "Memory  80% for 120 seconds"},
      {{"内存", "高于", "80%", "，持续 120 秒"}, "内存高于 80%，持续 120 秒"},
      {{"記憶體", "高於", "80%", "，持續 120 秒"}, "記憶體高於 80%，持續 120 秒"},
      // Full-width punctuation has no blank before it, after any text.
      {{"吞吐量", "低于", "50 请求/秒", "，持续 300 秒"}, "吞吐量低于 50 请求/秒，持续 300 秒"},
      {{"CustomMetric", "高于", "5", "，持续 60 秒"}, "CustomMetric 高于 5，持续 60 秒"},
      {{"メモリー", "が上限しきい値", "80%", "を 120 秒間逸脱"},
       "メモリーが上限しきい値 80% を 120 秒間逸脱"},
      {{"スループット", "が", "100 リクエスト/秒", "（継続）"},
       "スループットが 100 リクエスト/秒（継続）"},
      // A metric the catalogues do not know keeps its own name and a blank.
      {{"CustomMetric", "高于", "5", "持续 60 秒"}, "CustomMetric 高于 5 持续 60 秒"},
      {{"内存", "", "80%"}, "内存  80%"},  // an empty part keeps its two blanks
      // Korean writes blanks between words.
      {{"메모리", "상한 임계값", "80%"}, "메모리 상한 임계값 80%"},
      {{}, ""},
      {{"only"}, "only"},
      {{"\xe5", "\x80\xe5"}, "\xe5 \x80\xe5"},  // broken UTF-8 counts as no script
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    EXPECT_EQ(JoinWords(c.parts), c.joined);
  }
}

TEST(SentenceTest, ListsTakeTheCommaOfTheirScript) {
  EXPECT_EQ(JoinList({"Mon", "Wed", "Fri"}), "Mon, Wed, Fri");
  EXPECT_EQ(JoinList({"月", "水", "金"}), "月、水、金");
  EXPECT_EQ(JoinList({"周一", "周三"}), "周一、周三");
  EXPECT_EQ(JoinList({"월", "수"}), "월, 수");
  EXPECT_EQ(JoinList({"月", "Custom"}), "月, Custom");
  EXPECT_EQ(JoinList({"only"}), "only");
  EXPECT_EQ(JoinList({}), "");
}

TEST(SentenceTest, FullStopFollowsTheScriptOfTheLastCharacter) {
  EXPECT_EQ(EndSentence("Memory is higher than 80% for 120 seconds"),
            "Memory is higher than 80% for 120 seconds.");
  EXPECT_EQ(EndSentence("内存高于 80% 持续 120 秒"), "内存高于 80% 持续 120 秒。");
  EXPECT_EQ(EndSentence("メモリーが上限しきい値 80% を 120 秒間逸脱"),
            "メモリーが上限しきい値 80% を 120 秒間逸脱。");
  EXPECT_EQ(EndSentence("값이 120초 동안 지속됨"), "값이 120초 동안 지속됨.");
  EXPECT_EQ(EndSentence("（継続）"), "（継続）。");
  EXPECT_EQ(EndSentence("内存 120 s"), "内存 120 s.");
  EXPECT_EQ(EndSentence(""), ".");
}

}  // namespace
