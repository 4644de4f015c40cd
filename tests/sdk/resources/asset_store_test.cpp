#include "sdk/resources/asset_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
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

std::vector<unsigned char> hello() { return {kHello.begin(), kHello.end()}; }

TEST(GunzipTest, InflatesAndRejectsDamagedStreams) {
  ASSERT_EQ(sdk::resources::Gunzip(kHello), "hello\n");

  std::vector<unsigned char> truncated = hello();
  truncated.resize(15);
  std::vector<unsigned char> badChecksum = hello();
  badChecksum[18] ^= 0xff;
  std::vector<unsigned char> trailing = hello();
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
  const std::vector<unsigned char> broken = {0x1f, 0x8b, 0x08, 0x00, 0x00};
  const EmbeddedAsset assets[] = {{"dir/hello.txt", kHello}, {"dir/broken.txt", broken}};
  const AssetStore store(assets);

  EXPECT_EQ(store.Asset("dir/hello.txt"), "hello\n");
  EXPECT_EQ(store.Asset("dir\\hello.txt"), "hello\n");
  EXPECT_EQ(store.Asset("dir/hello.txt"), "hello\n");  // every read inflates again

  auto missing = store.Asset("dir\\other.txt");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Message(), "Asset dir\\other.txt not found");

  auto unreadable = store.Asset("dir\\broken.txt");
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().Message(),
            "Asset dir\\broken.txt can't read by error: Read \"dir/broken.txt\": unexpected EOF");

  EXPECT_EQ(store.AssetNames(), (std::vector<std::string>{"dir/hello.txt", "dir/broken.txt"}));
}

TEST(AssetStoreTest, SdkStoreHoldsExactlyItsTenCatalogues) {
  std::vector<std::string> names = sdk::resources::AssetNames();
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {
      "i18n/resources/de_DE.all.json",   "i18n/resources/en_US.all.json",
      "i18n/resources/es_ES.all.json",   "i18n/resources/fr_FR.all.json",
      "i18n/resources/it_IT.all.json",   "i18n/resources/ja_JP.all.json",
      "i18n/resources/ko_KR.all.json",   "i18n/resources/pt_BR.all.json",
      "i18n/resources/zh_Hans.all.json", "i18n/resources/zh_Hant.all.json"};
  EXPECT_EQ(names, expected);

  auto absent = sdk::resources::Asset("i18n/resources/ja_JA.all.json");
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().Message(), "Asset i18n/resources/ja_JA.all.json not found");
}

}  // namespace
