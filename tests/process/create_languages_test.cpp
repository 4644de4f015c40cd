// policy-create in other languages, driven through the executable: every
// question, unit and complaint of the dialogue is translated; only the
// service's metric names and the fixed menu labels stay English.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "process/e2e_sandbox.h"

namespace {

// A whole dialogue against the sandbox's defaults, with a complaint at most
// questions: a percentage step in, an instance step out, a recurring schedule
// and a specific date, saved to a file so that the document itself is not
// part of the transcript.
constexpr std::string_view kAnswers =
    "0\n2\n4\n"                    // minimum 0 refused, then 2 and 4
    "5\n0\n0\n\n\n"                // Java (after a bad index), Memory, default thresholds
    "1\n101\n50\n"                 // scale in by percentage, 101 refused
    "0\n9\n\n"                     // scale out by instances, 9 refused
    "x\n\n\n\n\n"                  // the timings, one non-number refused
    "n\ny\n+5:61\n+05:30\n7\n0\n"  // schedules in India, bad offset and index
    "y\n10:00\n9:00\n11:00\n1\n2\n0\n1,3\nn\n"  // recurring, bad end time and days
    "y\n2024-05-02\n10:00\n2024-05-01\n2024-05-02\n11:00\n1\n2\nn\n"  // specific date
    "~/p.json\n";

// Texts that stay English in every language: the service's metric names, the
// menu labels of application and adjustment types, the answers y and n, the
// time-zone labels, and the file name typed as the last answer.
std::string withoutFixedEnglish(std::string transcript) {
  static const std::regex kFixed(
      R"(VELMORA FOR JAVA|TORVEX FOR NODE\.JS|Change by Capacity|Change by Percentage|)"
      R"(Memory|JVMHeapUsage|Throughput|ResponseTime|)"
      R"(\(GMT [+-]\d\d:\d\d\) [A-Za-z_/]+|\by/n\b|~/p\.json)");
  return std::regex_replace(transcript, kFixed, "");
}

class CreateLanguagesTest : public e2e::E2eTest {
 protected:
  // The transcript of the dialogue in `locale`, which must end in the saved
  // policy.
  test_support::ProcessResult Create(const std::string& locale) {
    StartSandbox({"--locale", locale});
    test_support::ProcessResult result = Run({"policy-create"}, std::string(kAnswers));
    EXPECT_FALSE(config_.ReadFile("p.json").empty()) << "the policy was not saved";
    return result;
  }
};

TEST_F(CreateLanguagesTest, UnitsAndPercentageQuestionsAreTranslated) {
  struct Case {
    std::string locale;
    std::string percentageQuestion;
    std::string instanceComplaint;
  };
  const Case cases[] = {
      {"de_DE",
       "Prozentsatz der Instanzen, die bei jedem Herunterskalieren entfernt werden "
       "([1...100] Prozent)> 101\n",
       "Falsche Eingabe. Die Eingabe darf höchstens 3 Instanz(en) betragen. Versuchen Sie es "
       "erneut.\n"},
      {"ja_JA", "スケールインごとに削除するインスタンスの割合（[1...100] パーセント）> 101\n",
       "入力が正しくありません。値が大きすぎます（上限：3 "
       "インスタンス）。もう一度やり直してください。"
       "\n"},
      // No blank before a percent sign; Korean attaches every unit.
      {"zh_Hans", "每次缩减时减少的实例百分比（[1...100]%）> 101\n",
       "输入不正确。输入必须小于或等于 3 个实例。请重试。\n"},
      {"ko_KR", "스케일 인마다 줄일 인스턴스 비율([1...100]퍼센트)> 101\n",
       "입력이 올바르지 않습니다. 입력은 3개 이하여야 합니다. 다시 시도하십시오.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    test_support::ProcessResult result = Create(c.locale);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find(c.percentageQuestion), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.instanceComplaint), std::string::npos) << result.out;
  }
}

TEST_F(CreateLanguagesTest, ChineseAndJapaneseDialoguesShowNoEnglishWords) {
  for (const std::string locale : {"ja_JA", "zh_Hans", "zh_Hant"}) {
    SCOPED_TRACE(locale);
    test_support::ProcessResult result = Create(locale);
    EXPECT_EQ(result.status, 0);
    // Format masks such as 'YYYY-MM-DD' and 'hh:mm' are no words.
    const std::string rest =
        std::regex_replace(withoutFixedEnglish(result.out), std::regex("'YYYY-MM-DD'"), "");
    std::smatch word;
    EXPECT_FALSE(std::regex_search(rest, word, std::regex("[A-Za-z]{3,}")))
        << "English word '" << word.str() << "' in:\n"
        << result.out;
  }
}

TEST_F(CreateLanguagesTest, GermanAndFrenchDialoguesShowNoEnglishWords) {
  struct Case {
    std::string locale;
    std::vector<std::string> englishWords;
  };
  const std::vector<std::string> common = {
      "please", "incorrect", "input",   "percent",  "seconds",  "default",   "number",  "threshold",
      "choose", "specify",   "select",  "creating", "cooldown", "statistic", "breach",  "schedule",
      "policy", "recurring", "another", "save",     "want",     "trigger",   "scaling", "timezone"};
  std::vector<std::string> german = common;
  // French writes these words the English way.
  german.insert(german.end(), {"instance", "date", "time"});
  const Case cases[] = {{"de_DE", german}, {"fr_FR", common}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    test_support::ProcessResult result = Create(c.locale);
    EXPECT_EQ(result.status, 0);
    const std::string rest = withoutFixedEnglish(result.out);
    for (const std::string& english : c.englishWords) {
      EXPECT_FALSE(std::regex_search(rest, std::regex("\\b" + english + "\\b", std::regex::icase)))
          << english << " in:\n"
          << result.out;
    }
  }
}

}  // namespace
