/*
 * Covers the way from catalogue text to translated message: filling templates, merging catalogues
 * per language in a CatalogueStore, looking ids up through a Translator, and loading catalogues
 * from assets. A store takes its language from the file name and lets later catalogues override
 * earlier ones, except with empty texts. A Translator falls back to the id when it has nothing
 * better. LoadCatalogue fills the store that Catalogues() returns, which tests share, so its tests
 * use made-up languages.
 */
#include "sdk/i18n/translator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/i18n/catalogue_store.h"
#include "sdk/i18n/template.h"
#include "sdk/resources/embedded_catalogue.h"

namespace {

using sdk::i18n::CatalogueStore;
using sdk::i18n::TemplateValues;
using sdk::i18n::Translator;

TEST(TemplateTest, FillsReferencesAndReportsErrors) {
  // The first value holds characters special to HTML, to show that filling inserts values without
  // escaping them.
  const TemplateValues values = {
      {"AppName", "a<b>&'c\""}, {"Count", std::int64_t{-42}}, {"Empty", ""}};
  struct Case {
    const char* text;
    const TemplateValues* values;
    std::string expected;  // the filled text, or the error text
    bool ok;
  };
  // A name missing from the values gives "<no value>", but a null pointer in place of the values
  // is an error once the text has a reference. Plain {{.Name}} references are supported, with or
  // without inner spaces; a dotted path is refused. A single brace is ordinary text.
  const Case cases[] = {
      {"App '{{.AppName}}' x{{.Count}}", &values, "App 'a<b>&'c\"' x-42", true},
      {"{{ .Count }}{{.Count}}", &values, "-42-42", true},
      {"{{.Empty}}", &values, "", true},
      {"{{.Missing}}", &values, "<no value>", true},
      {"no actions {", &values, "no actions {", true},
      {"{{.AppName", &values, "template: id: unclosed action", false},
      {"{{AppName}}", &values, "template: id: unsupported action {{AppName}}", false},
      {"{{.App.Name}}", &values, "template: id: unsupported action {{.App.Name}}", false},
      {"{{.Count}}", nullptr, "template: id: no data for the reference {{.Count}}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto filled = sdk::i18n::ExecuteTemplate("id", c.text, c.values);
    ASSERT_EQ(filled.has_value(), c.ok);
    // The assertion above has settled which side of the result exists, so each branch reads the
    // side that is there.
    EXPECT_EQ(c.ok ? *filled : filled.error().Message(), c.expected);
  }
}

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name xx_YY.all.json makes this the catalogue of "xx-yy", the tag the translator below is
    // bound to. An empty optional means the catalogue was accepted.
    ASSERT_EQ(store_.Add("i18n/xx_YY.all.json", R"([
      {"id": "Cannot find application '{{.AppName}}'.", "translation": "Keine App '{{.AppName}}'."},
      {"id": "OK", "translation": "Gut"},
      {"id": "Blank", "translation": "{{.Nothing}}"},
      {"id": "Kept", "translation": "first"}
    ])"),
              std::nullopt);
  }
  CatalogueStore store_;
  // Declared after store_ because it is built from it, and members are initialised in order. It
  // exists before SetUp adds the catalogue, so its lookups have to see what the store receives
  // later.
  Translator translator_{store_, "xx-yy"};
};

TEST_F(TranslatorTest, LooksUpFillsAndFallsBackToTheId) {
  const TemplateValues demo = {{"AppName", "demo"}};
  EXPECT_EQ(translator_("Cannot find application '{{.AppName}}'.", demo), "Keine App 'demo'.");
  EXPECT_EQ(translator_("OK"), "Gut");
  // Values that a text does not refer to are ignored.
  EXPECT_EQ(translator_("OK", demo), "Gut");
  // Unknown ids come back as written, placeholders unfilled.
  EXPECT_EQ(translator_("Unknown '{{.AppName}}'", demo), "Unknown '{{.AppName}}'");
  // A template that fills to nothing gives the id.
  EXPECT_EQ(translator_("Blank", {{"Nothing", ""}}), "Blank");
  // A template error gives its text.
  EXPECT_EQ(translator_("Cannot find application '{{.AppName}}'."),
            "template: Cannot find application '{{.AppName}}'.: no data for the reference "
            "{{.AppName}}");
  // Another language, or no binding at all, gives ids.
  EXPECT_EQ(Translator(store_, "de-de")("OK"), "OK");
  // A translator without a store must be usable as well.
  EXPECT_EQ(Translator()("OK"), "OK");
}

TEST_F(TranslatorTest, MergingReplacesOnlyWithNonEmptyTexts) {
  // The directory differs but the file name gives the same language, so the entries merge with
  // those of SetUp.
  ASSERT_EQ(store_.Add("other/dir/xx_YY.all.json",
                       R"([{"id": "OK", "translation": ""}, {"id": "Kept", "translation": "second"},
                           {"id": "New", "translation": "neu"}])"),
            std::nullopt);
  EXPECT_EQ(translator_("OK"), "Gut");
  EXPECT_EQ(translator_("Kept"), "second");
  EXPECT_EQ(translator_("New"), "neu");
  // The four ids of SetUp plus "New"; the two overridden ids add nothing.
  EXPECT_EQ(store_.Size("xx-yy"), 5u);
}

TEST_F(TranslatorTest, RejectsMalformedCataloguesWithoutChangingTheStore) {
  struct Case {
    const char* bytes;
    std::string error;
  };
  // Several cases put a valid entry for "OK" before the broken one. If entries were stored while
  // reading, its text "x" would replace "Gut". Entries are counted from 1 in the messages.
  const Case cases[] = {
      {"", "unexpected end of JSON input"},
      {R"({"id": "OK"})", "json: cannot unmarshal object into value of type []CatalogueEntry"},
      {R"([{"id": "OK", "translation": "x"}, 3])",
       "json: cannot unmarshal number into value of type CatalogueEntry"},
      {R"([{"id": "OK", "translation": "x"}, {"translation": "x"}])", "entry 2 has no text \"id\""},
      {R"([{"id": null, "translation": "x"}])", "entry 1 has no text \"id\""},
      {R"([{"id": "OK", "translation": 7}])",
       "json: cannot unmarshal number into field []CatalogueEntry.translation of type string"},
      {R"([{"id": "OK", "translation": "x"}, {"id": "A", "translation": 1e400}])",
       "number overflow parsing '1e400'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    sdk::common::Status status = store_.Add("xx_YY.all.json", c.bytes);
    // A status converts to true when it holds an error, so this asserts the rejection.
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Message(), c.error);
  }
  EXPECT_EQ(translator_("OK"), "Gut");
  // Still the four entries of SetUp, checked after all the rejected catalogues.
  EXPECT_EQ(store_.Size("xx-yy"), 4u);
}

// Catalogues are read by the records decoder: its regular case without a
// tree, everything else as the generic parser reads it (a key given twice
// keeps its last value, escapes count, keys match ignoring letter case).
TEST(CatalogueStoreTest, ReadsEveryFormOfEntryAsTheGenericParserDoes) {
  struct Case {
    std::string bytes;
    std::string id;
    const char* text;  // nullptr: the id has no translation
  };
  const Case cases[] = {
      {R"([{"id": "OK", "translation": "Gut", "modified": false}])", "OK", "Gut"},
      {R"([{"translation": "Gut", "id": "OK"}])", "OK", "Gut"},
      {R"( [{"id": "OK", "translation": null}, {"id": "No", "translation": "Nein"}] )", "OK",
       nullptr},
      {R"([{"id": "OK", "id": "Yes", "translation": "Ja"}])", "Yes", "Ja"},
      {R"([{"id": "OK", "translation": "A", "translation": "B"}])", "OK", "B"},
      {R"([{"i\u0064": "OK", "translation": "Gut \u00fc"}])", "OK", "Gut \xc3\xbc"},
      {"\xef\xbb\xbf[{\"id\": \"OK\", \"translation\": \"Gut\"}]", "OK", "Gut"},
      {R"([{"id": "OK", "translation": "1"}, {"id": "OK", "translation": "2"}])", "OK", "2"},
      {R"([{"ID": "OK", "Translation": "Gut"}])", "OK", "Gut"},
      {R"([{"id": "OK", "translation": "G\ud800t", "x": [1e-400]}])", "OK", "G\xef\xbf\xbdt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    sdk::i18n::CatalogueStore store;
    ASSERT_FALSE(store.Add("xx_YY.all.json", c.bytes));
    const std::string* found = store.Find("xx-yy", c.id);
    if (c.text == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(*found, c.text);
    }
  }
}

// A catalogue held as it was read (sorted or not, with empty texts and ids
// given twice) merges as its parsed text does, in any order with others, and
// Find's copies change nothing of what later catalogues override.
TEST(CatalogueStoreTest, HeldCataloguesMergeAsTheirParsedTexts) {
  using Entries = std::vector<sdk::resources::CatalogueEntry>;
  // Together these cover an empty text, unsorted ids and an id given twice. Added in this order
  // they end as A=a4, B=b2, C=c3 and D=d3. In reverse order C keeps c3, because the empty text of
  // the first catalogue replaces nothing.
  const Entries catalogues[] = {
      {{"A", "a1"}, {"B", "b1"}, {"C", ""}},
      {{"B", "b2"}, {"D", "d2"}},
      {{"D", "d3"}, {"A", "a3"}, {"A", "a4"}, {"C", "c3"}},
  };
  // Writes the entries as JSON without escaping, so the texts above must contain no quotes or
  // backslashes.
  const auto text = [](const Entries& entries) {
    std::string json = "[";
    for (const auto& [id, translation] : entries) {
      // A length of 1 means only the opening bracket is there, so the first entry gets no comma.
      if (json.size() > 1) json += ",";
      json += R"({"id":")" + std::string(id) + R"(","translation":")" + std::string(translation) +
              R"("})";
    }
    return json + "]";
  };
  // E is in no catalogue and checks that both stores agree on a missing id.
  const std::string ids[] = {"A", "B", "C", "D", "E"};
  // Must start in ascending order: next_permutation returns false after the last permutation, and
  // a different start would skip some. The six orders times eight masks give 48 runs.
  int order[] = {0, 1, 2};
  do {
    for (int held = 0; held < 8; ++held) {  // which catalogues are held
      SCOPED_TRACE(testing::Message()
                   << "order " << order[0] << order[1] << order[2] << ", held mask " << held);
      // The reference store, which reads each catalogue as JSON, while mixed receives some of them
      // as entries.
      CatalogueStore parsed;
      CatalogueStore mixed;
      for (int step = 0; step < 3; ++step) {
        const Entries& catalogue = catalogues[order[step]];
        ASSERT_FALSE(parsed.Add("xx_YY.all.json", text(catalogue)));
        // Each bit stands for a step of the current order, not for a fixed catalogue: mask 5 is
        // binary 101 and holds the catalogues added first and third.
        if ((held >> step) & 1) {
          mixed.Add("dir/xx_YY.all.json", catalogue);
        } else {
          ASSERT_FALSE(mixed.Add("xx_YY.all.json", text(catalogue)));
        }
        // The ids are compared after each step, not just at the end. Find has therefore already
        // been called when the next catalogue arrives, and anything it kept must not hide the new
        // texts.
        for (const std::string& id : ids) {
          SCOPED_TRACE(id);
          EXPECT_EQ(mixed.Lookup("xx-yy", id), parsed.Lookup("xx-yy", id));
          const std::string* found = mixed.Find("xx-yy", id);
          const std::string* expected = parsed.Find("xx-yy", id);
          // Makes sure both pointers are null or neither is before they are read.
          ASSERT_EQ(found == nullptr, expected == nullptr);
          if (found != nullptr) {
            EXPECT_EQ(*found, *expected);
          }
        }
        EXPECT_EQ(mixed.Size("xx-yy"), parsed.Size("xx-yy"));
      }
    }
  } while (std::next_permutation(std::begin(order), std::end(order)));
}

TEST(LanguageOfFileTest, DerivesTheTagFromTheFileName) {
  // The directory and ".all.json" are dropped, letters are lowered and the underscore becomes a
  // hyphen. The last case needs the backslash to count as a separator on every platform.
  EXPECT_EQ(sdk::i18n::LanguageOfFile("zh_Hans.all.json"), "zh-hans");
  EXPECT_EQ(sdk::i18n::LanguageOfFile("as/plugin/i18n/resources/ja_JA.all.json"), "ja-ja");
  EXPECT_EQ(sdk::i18n::LanguageOfFile("as\\plugin\\de_DE.all.json"), "de-de");
}

}  // namespace

namespace {

// Stands in for an asset reader that finds nothing. Where loading should not touch the asset,
// passing it turns an unwanted read into an abort.
sdk::common::Result<std::string> missingAsset(std::string_view name) {
  return std::unexpected(sdk::common::Error("Asset " + std::string(name) + " not found"));
}

// The text breaks off after two characters, which is why the parse error is reported at column 3.
sdk::common::Result<std::string> garbledAsset(std::string_view) { return std::string("[{"); }

TEST(LoadCatalogueTest, ADamagedBuildAborts) {
  struct Case {
    sdk::common::Result<std::string> (*read)(std::string_view);
    std::string text;
  };
  // Both cases use the same name. The second still reaches its reader because the failed first
  // load did not mark the catalogue as loaded.
  const Case cases[] = {
      {&missingAsset,
       "Could not load asset 'test/xx_ZZ.all.json': Asset test/xx_ZZ.all.json not found"},
      {&garbledAsset,
       "Could not load translations 'test/xx_ZZ.all.json': parse error at line 1, column 3: "
       "syntax error while parsing object key - unexpected end of input; expected string "
       "literal"},
  };
  for (const Case& c : cases) {
    try {
      sdk::i18n::LoadCatalogue("test/xx_ZZ.all.json", c.read);
      // Reached only when LoadCatalogue returns normally, which would otherwise let the test pass
      // without a check.
      ADD_FAILURE() << "no abort";
    } catch (const sdk::common::Abort& abort) {
      EXPECT_EQ(abort.Text(), c.text);
    }
  }
  EXPECT_FALSE(sdk::i18n::Catalogues().Loaded("test/xx_ZZ.all.json"));
}

// An empty optional says that no entries are available, which differs from a catalogue with an
// empty list.
std::optional<std::vector<sdk::resources::CatalogueEntry>> noEntries(std::string_view) {
  return std::nullopt;
}

std::optional<std::vector<sdk::resources::CatalogueEntry>> readEntries(std::string_view) {
  return std::vector<sdk::resources::CatalogueEntry>{{"OK", "Bien"}};
}

// Entries the build read are taken without reading the asset; without them
// the asset is read.
TEST(LoadCatalogueTest, TakesTheEntriesTheBuildReadBeforeTheAsset) {
  // The asset reader given here can only fail, so a load without an abort shows that the entries
  // were used instead.
  sdk::i18n::LoadCatalogue("test/xx_QQ.all.json", &missingAsset, &readEntries);
  EXPECT_EQ(sdk::i18n::Catalogues().Lookup("xx-qq", "OK"), "Bien");
  try {
    // With no entries the load falls through to the asset reader, whose failure proves that it was
    // called.
    sdk::i18n::LoadCatalogue("test/xx_RR.all.json", &missingAsset, &noEntries);
    ADD_FAILURE() << "no abort";
  } catch (const sdk::common::Abort& abort) {
    EXPECT_EQ(abort.Text(),
              "Could not load asset 'test/xx_RR.all.json': Asset test/xx_RR.all.json not found");
  }
}

}  // namespace
