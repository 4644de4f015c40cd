/*
 * Checks how an application list in JSON is decoded, down to the guids, and how a wrong type is
 * reported.
 */
#include "as/plugin/api/apps_response.h"

#include <gtest/gtest.h>

#include "sdk/common/json/decode.h"

namespace as::plugin::api {
namespace {

using sdk::common::json::DecodeFirst;

TEST(AppsResponseTest, ReadsTheGuidsOfTheListedApplications) {
  // The second resource spells its keys "Metadata" and "GUID", which shows that letter case does
  // not matter.
  sdk::common::Result<AppsResponse> apps = DecodeFirst<AppsResponse>(
      R"({"total_results": 2, "total_pages": 1, "resources": [
          {"metadata": {"guid": "g-1", "url": "/v2/apps/g-1"}, "entity": {"name": "myapp"}},
          {"Metadata": {"GUID": "g-2"}}]})");
  ASSERT_TRUE(apps) << apps.error().Message();
  EXPECT_EQ(apps->TotalResults, 2);
  ASSERT_TRUE(apps->Resources);
  ASSERT_EQ(apps->Resources->size(), 2u);
  EXPECT_EQ(apps->Resources->at(0).Metadata.Guid, "g-1");
  EXPECT_EQ(apps->Resources->at(1).Metadata.Guid, "g-2");

  // A missing list leaves Resources unset.
  EXPECT_FALSE(DecodeFirst<AppsResponse>(R"({"total_results": 0})").value().Resources);
  // The error names the whole path to the wrong value.
  EXPECT_EQ(
      DecodeFirst<AppsResponse>(R"({"resources": [{"metadata": {"guid": 7}}]})").error().Message(),
      "json: cannot unmarshal number into field AppsResponse.resources.metadata.guid of "
      "type string");
}

}  // namespace
}  // namespace as::plugin::api
