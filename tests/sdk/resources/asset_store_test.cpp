/*
 * Checks access to data built into the program in two forms: gzip streams, inflated when asked
 * for, and catalogues whose entries are cut out of one text by position. A damaged stream's error
 * from Gunzip reappears inside the message of the store that tried to read it, so the first test
 * fixes those texts and the second the wrapping. The final test looks at the SDK's own store
 * through the free functions.
 */
#include "sdk/resources/asset_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/resources/assets.h"
#include "sdk/resources/gzip.h"

namespace {

using sdk::resources::AssetStore;
using sdk::resources::EmbeddedAsset;

// gzip of "hello\n", mtime 0, no file name.
constexpr std::array<unsigned char, 26> kHello = {
    0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xcb, 0x48, 0xcd,
    0xc9, 0xc9, 0xe7, 0x02, 0x00, 0x20, 0x30, 0x3a, 0x36, 0x06, 0x00, 0x00, 0x00};

// Gives a fresh, changeable copy, so that the damaged variants do not affect one another.
std::vector<unsigned char> hello() { return {kHello.begin(), kHello.end()}; }

TEST(GunzipTest, InflatesAndRejectsDamagedStreams) {
  ASSERT_EQ(sdk::resources::Gunzip(kHello), "hello\n");

  std::vector<unsigned char> truncated = hello();
  // The gzip header takes 10 bytes and the trailer the last 8 of the 26, so cutting at 15 ends the
  // stream in the middle of the compressed data.
  truncated.resize(15);
  std::vector<unsigned char> badChecksum = hello();
  // Bytes 18 to 21 hold the checksum of the content. Changing one leaves the data inflatable, so
  // the fault can be noticed only by comparing checksums.
  badChecksum[18] ^= 0xff;
  std::vector<unsigned char> trailing = hello();
  // The stream itself is complete here; a single byte after its end is enough for a refusal.
  trailing.push_back('x');
  struct Case {
    const char* label;
    std::vector<unsigned char> bytes;
    std::string error;
  };
  const Case cases[] = {
      {"empty", {}, "gzip: invalid header"},
      {"not gzip", {'{', '}'}, "gzip: invalid header"},
      {"truncated", truncated, "unexpected EOF"},
      {"checksum", badChecksum, "gzip: incorrect data check"},
      {"trailing bytes", trailing, "gzip: unexpected data after the compressed stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto result = sdk::resources::Gunzip(c.bytes);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().Message(), c.error);
  }
}

TEST(AssetStoreTest, FindsNamesWrittenWithEitherSeparatorAndReportsFailures) {
  // It begins like a gzip header but stops after 5 of 10 bytes, which counts as a cut stream, not
  // as an invalid header.
  const std::vector<unsigned char> broken = {0x1f, 0x8b, 0x08, 0x00, 0x00};
  const EmbeddedAsset assets[] = {{"dir/hello.txt", kHello}, {"dir/broken.txt", broken}};
  const AssetStore store(assets);

  EXPECT_EQ(store.Asset("dir/hello.txt"), "hello\n");
  EXPECT_EQ(store.Asset("dir\\hello.txt"), "hello\n");
  EXPECT_EQ(store.Asset("dir/hello.txt"), "hello\n");  // every read inflates again

  auto missing = store.Asset("dir\\other.txt");
  ASSERT_FALSE(missing);
  // The message repeats the name as the caller wrote it, backslash included.
  EXPECT_EQ(missing.error().Message(), "Asset dir\\other.txt not found");

  auto unreadable = store.Asset("dir\\broken.txt");
  ASSERT_FALSE(unreadable);
  // Both spellings appear: the caller's name in the outer part and the stored name, with a slash,
  // in the inner one.
  EXPECT_EQ(unreadable.error().Message(),
            "Asset dir\\broken.txt can't read by error: Read \"dir/broken.txt\": unexpected EOF");

  EXPECT_EQ(store.AssetNames(), (std::vector<std::string>{"dir/hello.txt", "dir/broken.txt"}));
}

TEST(AssetStoreTest, GivesTheEntriesOfCataloguesTheBuildRead) {
  constexpr std::string_view kText = "OKGutHelloHallo";
  // The four numbers are the offset and length of the id, then the offset and length of the
  // translation. In kText, {0, 2, 2, 3} gives "OK" and "Gut", and {5, 5, 10, 5} gives "Hello" and
  // "Hallo".
  const sdk::resources::EmbeddedEntry entries[] = {{0, 2, 2, 3}, {5, 5, 10, 5}};
  const sdk::resources::EmbeddedCatalogue catalogues[] = {{"dir/de.json", kText, entries}};
  const EmbeddedAsset assets[] = {{"dir/hello.txt", kHello}};
  const AssetStore store(assets, catalogues);

  for (std::string_view name : {"dir/de.json", "dir\\de.json"}) {
    SCOPED_TRACE(name);
    const auto read = store.Entries(name);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].id, "OK");
    EXPECT_EQ((*read)[0].translation, "Gut");
    EXPECT_EQ((*read)[1].id, "Hello");
    EXPECT_EQ((*read)[1].translation, "Hallo");
  }
  // An asset kept only compressed, and an unknown name.
  EXPECT_FALSE(store.Entries("dir/hello.txt"));
  EXPECT_FALSE(store.Entries("dir/other.json"));
  // A store built without catalogues has no entries, even for a name that another store knows.
  EXPECT_FALSE(AssetStore(assets).Entries("dir/de.json"));
}

TEST(AssetStoreTest, SdkStoreHoldsExactlyItsTenCatalogues) {
  std::vector<std::string> names = sdk::resources::AssetNames();
  // Sorted first, so the check does not depend on the order in which the store lists its names.
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {
      "i18n/resources/de_DE.all.json",   "i18n/resources/en_US.all.json",
      "i18n/resources/es_ES.all.json",   "i18n/resources/fr_FR.all.json",
      "i18n/resources/it_IT.all.json",   "i18n/resources/ja_JP.all.json",
      "i18n/resources/ko_KR.all.json",   "i18n/resources/pt_BR.all.json",
      "i18n/resources/zh_Hans.all.json", "i18n/resources/zh_Hant.all.json"};
  EXPECT_EQ(names, expected);

  // One letter away from ja_JP, so a lookup that settled for a similar name would be noticed.
  auto absent = sdk::resources::Asset("i18n/resources/ja_JA.all.json");
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().Message(), "Asset i18n/resources/ja_JA.all.json not found");
}

}  // namespace
