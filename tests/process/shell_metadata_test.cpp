/*
 * Checks the JSON document in which the executable describes itself, its version, namespace,
 * commands and flags, when started with the single argument SendMetadata. The English document is
 * compared byte for byte, and the same constant then supplies the lookup keys for checking a
 * French run against the translation catalogue in the source tree. The last test covers near
 * misses, which are treated as ordinary unknown commands. A changed description therefore has to
 * change in the constant and in the catalogue together.
 */
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "process/shell_fixture.h"

namespace {

const char kMetadata[] =
    R"({"Name":"auto-scaling","Aliases":null,"Version":{"Major":0,"Minor":2,"Build":8},)"
    R"("MinCliVersion":{"Major":0,"Minor":0,"Build":0},)"
    R"("Namespaces":[{"ParentName":"","Name":"as","Aliases":null,)"
    R"("Description":"Manage Orvane Cloud auto-scaling service. Please migrate to the NEW )"
    R"(built-in Auto-Scaling experience on Cloud Foundry application with )"
    R"(https://cloud.orvane.com/docs/cloud-foundry/autoscaling-migration","Stage":"deprecated"}],)"
    R"("Commands":[)"
    R"({"Namespace":"as","Name":"policy-show","Alias":"","Aliases":null,)"
    R"("Description":"Display the auto-scaling policy of an application",)"
    R"("Usage":"tarvenn as policy-show \u003cAPP_NAME\u003e [--json]",)"
    R"("Flags":[{"Name":"json","Description":"Print the policy in JSON format",)"
    R"("HasValue":false,"Hidden":false}],"Hidden":false,"Stage":"deprecated"},)"
    R"({"Namespace":"as","Name":"policy-attach","Alias":"","Aliases":null,)"
    R"("Description":"Attach an auto-scaling policy to an application",)"
    R"("Usage":"tarvenn as policy-attach \u003cAPP_NAME\u003e -p \u003cfile_name\u003e",)"
    R"("Flags":[{"Name":"p","Description":"Name of the policy file. The file must be a JSON )"
    R"(file","HasValue":false,"Hidden":false}],"Hidden":false,"Stage":"deprecated"},)"
    R"({"Namespace":"as","Name":"policy-create","Alias":"","Aliases":null,)"
    R"("Description":"Generate an auto-scaling policy file","Usage":"tarvenn as policy-create",)"
    R"("Flags":null,"Hidden":false,"Stage":"deprecated"},)"
    R"({"Namespace":"as","Name":"policy-detach","Alias":"","Aliases":null,)"
    R"("Description":"Detach the auto-scaling policy of an application",)"
    R"("Usage":"tarvenn as policy-detach \u003cAPP_NAME\u003e",)"
    R"("Flags":null,"Hidden":false,"Stage":"deprecated"},)"
    R"({"Namespace":"as","Name":"policy-enable","Alias":"","Aliases":null,)"
    R"("Description":"Enable the auto-scaling policy of an application",)"
    R"("Usage":"tarvenn as policy-enable \u003cAPP_NAME\u003e",)"
    R"("Flags":null,"Hidden":false,"Stage":"deprecated"},)"
    R"({"Namespace":"as","Name":"policy-disable","Alias":"","Aliases":null,)"
    R"("Description":"Disable the auto-scaling policy of an application",)"
    R"("Usage":"tarvenn as policy-disable \u003cAPP_NAME\u003e",)"
    R"("Flags":null,"Hidden":false,"Stage":"deprecated"},)"
    R"({"Namespace":"as","Name":"history-show","Alias":"","Aliases":null,)"
    R"("Description":"Query the auto-scaling history of an application",)"
    R"("Usage":"tarvenn as history-show \u003cAPP_NAME\u003e [--start-time=\u003ctimestamp\u003e] )"
    R"([--end-time=\u003ctimestamp\u003e] [--json]",)"
    R"("Flags":[{"Name":"start-time","Description":"Timestamp of the beginning of query date )"
    R"(range. Supported formats are yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ssZ",)"
    R"("HasValue":false,"Hidden":false},)"
    R"({"Name":"end-time","Description":"Timestamp of the end of query date range. Supported )"
    R"(formats are yyyy-MM-ddTHH:mm:ss+/-hhmm, yyyy-MM-ddTHH:mm:ssZ",)"
    R"("HasValue":false,"Hidden":false},)"
    R"({"Name":"json","Description":"Print the history in JSON format",)"
    R"("HasValue":false,"Hidden":false}],"Hidden":false,"Stage":"deprecated"}],)"
    R"("SDKVersion":{"Major":0,"Minor":3,"Build":0},"DelegateBashCompletion":false})";

// LogIn is not called, so this also shows that the request is answered ahead of the login check
// that stops even --version.
TEST_F(ShellProcessTest, SendMetadataWritesTheWholeDocumentAndNothingElse) {
  // Needs neither a login nor a target.
  ExpectRun({"SendMetadata"}, 0, kMetadata, "");
}

TEST_F(ShellProcessTest, SendMetadataSpeaksTheHostLocale) {
  test_support::HostLogin login;
  login.locale = "fr_FR";
  LogIn(login);
  // Run instead of ExpectRun, because the expected texts are only known once the catalogue has
  // been read.
  const test_support::ProcessResult result = Run({"SendMetadata"});
  // Stops here on failure, since parsing the output of a failed run would throw and hide the
  // cause.
  ASSERT_EQ(result.status, 0);

  // AS_SOURCE_DIR has to be defined by the build. If the file cannot be opened, the parse below
  // throws and the test fails.
  std::ifstream catalogueFile(std::string(AS_SOURCE_DIR) +
                              "/src/as/plugin/resources/i18n/fr_FR.all.json");
  // Maps a catalogue id to its translation. The ids of the descriptions are the English texts
  // themselves, which is why kMetadata can supply the keys.
  std::map<std::string, std::string> french;
  for (const auto& entry : nlohmann::json::parse(catalogueFile)) {
    french[entry.at("id").get<std::string>()] = entry.at("translation").get<std::string>();
  }
  const nlohmann::json document = nlohmann::json::parse(result.out);
  const nlohmann::json english = nlohmann::json::parse(kMetadata);
  // Seven is the number of commands in kMetadata; a command added there is checked only once this
  // bound grows too. Indexing a const document does not check bounds, so both documents need at
  // least this many. Equal positions are compared, so the order must not depend on the locale.
  for (std::size_t index = 0; index < 7; ++index) {
    const nlohmann::json& command = document["Commands"][index];
    const nlohmann::json& englishCommand = english["Commands"][index];
    SCOPED_TRACE(command["Name"].get<std::string>());
    // A description missing from the catalogue makes at() throw, which fails the test.
    EXPECT_EQ(command["Description"], french.at(englishCommand["Description"]));
    // Without this, a catalogue entry that merely repeats the English text would pass the check
    // above.
    EXPECT_NE(command["Description"], englishCommand["Description"]);
    EXPECT_EQ(command["Usage"], englishCommand["Usage"]);  // usage lines stay as they are
  }
  EXPECT_EQ(document["Namespaces"][0]["Description"],
            french.at(english["Namespaces"][0]["Description"]));
}

// The login is needed to get as far as command lookup: without it these runs would end with status
// 1 and the request to log in.
TEST_F(ShellProcessTest, OnlyTheExactSingleArgumentAsksForMetadata) {
  LogIn();
  // One argument too many, the wrong case and a trailing space.
  const std::vector<std::vector<std::string>> requests = {
      {"SendMetadata", "extra"}, {"sendmetadata"}, {"SendMetadata "}};
  for (const auto& request : requests) {
    // Only the first argument is quoted, exactly as given: "extra" does not appear, while the
    // trailing space of the third request stays inside the quotes.
    ExpectRun(request, 3, "", "No help topic for '" + request[0] + "'\n");
  }
}

}  // namespace
