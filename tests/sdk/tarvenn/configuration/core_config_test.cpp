/*
 * Checks the repository that serves settings from two files, the core config.json and
 * .cf/config.json, using real files in a temporary directory. Building it reads nothing; the first
 * question about a setting loads the file behind it, or creates it, and faults of the files go to
 * the error handler. Tests therefore write their files first, ask once to bring the content into
 * memory, and then change the file directly to imitate another process. Token renewal is the part
 * that must work from the file as it is at that moment.
 */
#include "sdk/tarvenn/configuration/core_config.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sdk/tarvenn/configuration/config_dir_fixture.h"

namespace sdk::tarvenn::configuration {
namespace {

using testing::ErrorLog;
using testing::PermissionBits;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

class CoreConfigTest : public ::testing::Test {
 protected:
  // The fixture does not create "home", so a test can see when the directory appears and with
  // which mode.
  std::string CorePath() const { return dir_.Path("home/config.json"); }
  std::string CFPath() const { return dir_.Path("home/.cf/config.json"); }
  std::unique_ptr<ReadWriter> Open() {
    // The CF path comes first and the core path second; both are strings, so swapping them would
    // still compile.
    return NewCoreConfigFromPath(CFPath(), CorePath(), errors_.Handler());
  }

  TempDir dir_;
  ErrorLog errors_;
};

TEST_F(CoreConfigTest, MissingFilesAreCreatedWithDefaultsOnFirstUse) {
  std::unique_ptr<ReadWriter> config = Open();
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("home")));  // nothing read yet

  // The call matters more than the answer: it is the first read, which creates the directory and
  // the core file.
  EXPECT_EQ(config->Locale(), "");
  EXPECT_EQ(PermissionBits(dir_.Path("home")), 0700u);
  EXPECT_EQ(PermissionBits(CorePath()), 0600u);
  std::string core = ReadText(CorePath());
  // The layout is fixed: two spaces of indentation and the fields in a set order, beginning with
  // APIEndpoint. The check at the end also rules out a final line break.
  EXPECT_TRUE(core.starts_with("{\n  \"APIEndpoint\": \"\",\n  \"ConsoleEndpoint\": \"\",\n"));
  EXPECT_NE(core.find("\n  \"Account\": {\n    \"GUID\": \"\",\n"), std::string::npos);
  // A login time that was not set is written as a timestamp in year 1, not as null or an empty
  // string.
  EXPECT_NE(core.find("\n  \"LoginAt\": \"0001-01-01T00:00:00Z\",\n"), std::string::npos);
  EXPECT_NE(core.find("\n  \"PluginRepos\": null,\n"), std::string::npos);
  EXPECT_NE(core.find("\n  \"SDKVersion\": \"\",\n"), std::string::npos);
  EXPECT_TRUE(core.ends_with("\n  \"UpdateNotificationInterval\": 0\n}"));
  EXPECT_FALSE(std::filesystem::exists(CFPath()));  // the CF record is still untouched

  // The first question to the CF part creates the second file, with its own directory.
  EXPECT_FALSE(config->CFConfig().IsLoggedIn());
  EXPECT_EQ(PermissionBits(dir_.Path("home/.cf")), 0700u);
  EXPECT_EQ(PermissionBits(CFPath()), 0600u);
  std::string cf = ReadText(CFPath());
  EXPECT_TRUE(cf.starts_with("{\n  \"ConfigVersion\": 3,\n  \"Target\": \"\",\n"));
  EXPECT_NE(cf.find("\n  \"UAAOAuthClient\": \"cf\",\n"), std::string::npos);
  // Unlike the core file, whose list of repositories starts as null, a new CF file already lists
  // one.
  EXPECT_NE(cf.find("\n  \"PluginRepos\": [\n    {\n      \"Name\": \"CF-Community\",\n"),
            std::string::npos);
  EXPECT_TRUE(errors_.messages.empty());
}

TEST_F(CoreConfigTest, CFFileOfAnotherVersionReadsAsEmptyAndStaysUnchanged) {
  // The file holds a token, a target and a space, so the empty answers below can come only from
  // the version, 2 where new files carry 3.
  const std::string file =
      R"({"ConfigVersion": 2, "Target": "https://api.example.com", "APIVersion": "2.1",
          "AccessToken": "bearer abc", "SpaceFields": {"GUID": "s1", "Name": "dev"}})";
  WriteText(CFPath(), file);
  std::unique_ptr<ReadWriter> config = Open();

  EXPECT_FALSE(config->CFConfig().IsLoggedIn());
  EXPECT_FALSE(config->CFConfig().HasTargetedSpace());
  EXPECT_EQ(config->CFConfig().APIEndpoint(), "");
  // Compared byte by byte: reading a file of another version must not replace it with defaults.
  EXPECT_EQ(ReadText(CFPath()), file);
  EXPECT_TRUE(errors_.messages.empty());
}

TEST_F(CoreConfigTest, RawWritesKeepUnknownKeysAndFullWritesDropThem) {
  struct Case {
    const char* name;
    std::function<void(ReadWriter&)> change;
    const char* changedKey;
    bool keepsUnknown;
  };
  // The two token setters change one key in the JSON as it stands. The other two write the whole
  // record from its known fields, which loses HostOnly and sets SDKVersion to 0.3.0.
  const Case cases[] = {
      {"SetIAMToken", [](ReadWriter& c) { c.SetIAMToken("bearer new"); }, "IAMToken", true},
      {"SetIAMRefreshToken", [](ReadWriter& c) { c.SetIAMRefreshToken("new"); }, "IAMRefreshToken",
       true},
      {"SetLocale", [](ReadWriter& c) { c.SetLocale("fr_FR"); }, "Locale", false},
      {"SetAPIEndpoint", [](ReadWriter& c) { c.SetAPIEndpoint("https://x"); }, "APIEndpoint",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A directory for each case, so that a write which drops keys does not spoil the input of the
    // next.
    TempDir dir;
    std::string path = dir.Path("config.json");
    // 9007199254740993 is 2 to the power 53 plus 1, the first integer a double cannot hold;
    // passing through one would turn the last digit into 2. The longer number is beyond int64 as
    // well.
    WriteText(
        path,
        R"({"HostOnly": {"deep": [1, 2.50, 12345678901234567890]}, "AsyncTimeout": 9007199254740993,)"
        R"( "Locale": "de_DE", "SDKVersion": "0.0.9"})");
    std::unique_ptr<ReadWriter> config =
        NewCoreConfigFromPath(dir.Path(".cf/config.json"), path, errors_.Handler());
    c.change(*config);
    std::string written = ReadText(path);
    EXPECT_NE(written.find(std::string("\"") + c.changedKey + "\""), std::string::npos);
    // Compares presence with expectation, so one line serves both kinds of write.
    EXPECT_EQ(written.find("\"HostOnly\"") != std::string::npos, c.keepsUnknown) << written;
    if (c.keepsUnknown) {
      // Integers keep every digit; the SDK version is not stamped.
      EXPECT_NE(written.find("\"AsyncTimeout\": 9007199254740993,"), std::string::npos);
      EXPECT_NE(written.find("[\n      1,\n      2.5,\n      12345678901234567890\n    ]"),
                std::string::npos);
      EXPECT_NE(written.find("\"SDKVersion\": \"0.0.9\""), std::string::npos);
    } else {
      EXPECT_NE(written.find("\"SDKVersion\": \"0.3.0\""), std::string::npos);
    }
  }
  EXPECT_TRUE(errors_.messages.empty());
}

TEST_F(CoreConfigTest, CFTokenWriteKeepsEveryKeyOfTheFile) {
  // The key "Extra" is unknown to the repository, and most of the known fields are missing.
  WriteText(CFPath(), R"({"ConfigVersion": 3, "Target": "https://api", "Extra": true})");
  std::unique_ptr<ReadWriter> config = Open();
  config->CFConfig().SetUAAToken("bearer fresh");
  config->CFConfig().SetUAARefreshToken("refresh");
  // The whole text is compared: keys come out sorted, the second write keeps the token of the
  // first, and no defaults are filled in for missing fields.
  EXPECT_EQ(ReadText(CFPath()),
            "{\n  \"AccessToken\": \"bearer fresh\",\n  \"ConfigVersion\": 3,\n  \"Extra\": "
            "true,\n  \"RefreshToken\": \"refresh\",\n  \"Target\": \"https://api\"\n}");
  EXPECT_EQ(config->CFConfig().UAAToken(), "bearer fresh");
}

// What another process (the host, a second plug-in run) writes while this
// one waits for an answer.
constexpr char kChangedMeanwhile[] = R"({"ConfigVersion": 3, "Target": "https://api",
  "APIVersion": "2", "AccessToken": "bearer other", "RefreshToken": "refresh-other",
  "SpaceFields": {"GUID": "space-2", "Name": "prod"}, "HostOnly": 1})";

TEST_F(CoreConfigTest, RenewingTokensChangesOnlyThemInTheFileAsItIsNow) {
  WriteText(CFPath(), R"({"ConfigVersion": 3, "Target": "https://api", "APIVersion": "2",
    "AccessToken": "bearer sent", "RefreshToken": "refresh-1",
    "SpaceFields": {"GUID": "space-1", "Name": "dev"}})");
  std::unique_ptr<ReadWriter> config = Open();
  // Loads the old tokens into memory, so that the write on the next line is a change this
  // repository has not seen.
  ASSERT_EQ(config->CFConfig().UAAToken(), "bearer sent");
  WriteText(CFPath(), kChangedMeanwhile);

  std::vector<std::string> seen;
  // The first member, a test of the stored pair, is left empty, so the renewal goes ahead. The
  // second receives the stored pair and returns the new one.
  auto renewed = config->CFConfig().RenewUAATokens(
      {{}, [&seen](const TokenPair& stored) -> common::Result<TokenPair> {
         seen = {stored.AccessToken, stored.RefreshToken};
         return TokenPair{"bearer new", "refresh-2"};
       }});
  ASSERT_TRUE(renewed);
  EXPECT_EQ(renewed->AccessToken, "bearer new");
  // The exchange must get the refresh token now in the file. Using refresh-1 from memory would
  // send a token that another process has already replaced.
  EXPECT_EQ(seen, (std::vector<std::string>{"bearer other", "refresh-other"}));
  std::string written = ReadText(CFPath());
  EXPECT_NE(written.find(R"("AccessToken": "bearer new")"), std::string::npos) << written;
  EXPECT_NE(written.find(R"("RefreshToken": "refresh-2")"), std::string::npos);
  EXPECT_NE(written.find(R"("GUID": "space-2")"), std::string::npos);  // not undone
  EXPECT_NE(written.find(R"("HostOnly": 1)"), std::string::npos);
  // Memory has to follow the file, or later requests would go out with the old token.
  EXPECT_EQ(config->CFConfig().UAAToken(), "bearer new");
  EXPECT_EQ(config->CFConfig().UAARefreshToken(), "refresh-2");
  EXPECT_TRUE(errors_.messages.empty());
}

// Whether the stored pair is not the one this process holds: another
// process has renewed it.
bool renewedElsewhere(const TokenPair& stored) { return stored.AccessToken != "bearer sent"; }

// Takes the place of an exchange that must not happen. It marks the test as failed without
// stopping it, and returns a pair because the signature asks for one.
common::Result<TokenPair> mustNotRenew(const TokenPair&) {
  ADD_FAILURE() << "a renewal was made";
  return TokenPair{"bearer new", "refresh-2"};
}

TEST_F(CoreConfigTest, RenewingCanTakeTheStoredTokensWithoutWriting) {
  WriteText(CFPath(), R"({"ConfigVersion": 3, "AccessToken": "bearer sent"})");
  std::unique_ptr<ReadWriter> config = Open();
  ASSERT_EQ(config->CFConfig().UAAToken(), "bearer sent");
  WriteText(CFPath(), kChangedMeanwhile);
  // The file now holds "bearer other", so renewedElsewhere is true and the stored pair is adopted
  // without an exchange.
  auto kept = config->CFConfig().RenewUAATokens({renewedElsewhere, mustNotRenew});
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->AccessToken, "bearer other");
  EXPECT_EQ(config->CFConfig().UAAToken(), "bearer other");
  EXPECT_EQ(config->CFConfig().UAARefreshToken(), "refresh-other");
  // The exact text is compared, so even rewriting the same values in another layout would fail.
  EXPECT_EQ(ReadText(CFPath()), kChangedMeanwhile);

  // Here the exchange itself fails. Its error reaches the caller unchanged and is not reported
  // through the handler, as no file is at fault.
  auto refused =
      config->RenewIAMTokens({{}, [](const TokenPair&) -> common::Result<TokenPair> {
                                return std::unexpected(common::Error("invalid refresh token"));
                              }});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().Message(), "invalid refresh token");
  EXPECT_TRUE(errors_.messages.empty());
}

TEST_F(CoreConfigTest, AReadOnlyFileIsNeitherRenewedNorReplaced) {
  const std::string file = R"({"ConfigVersion": 3, "AccessToken": "bearer sent"})";
  WriteText(CFPath(), file);
  // Renaming a new file over a read-only one needs write permission on the directory alone, so a
  // refusal has to come from looking at the file's own mode.
  chmod(CFPath().c_str(), 0400);
  std::unique_ptr<ReadWriter> config = Open();
  // The stored token is still "bearer sent", so a renewal would be due. mustNotRenew proves that
  // the mode is checked before the exchange: otherwise a refresh token would be used up and its
  // successor could not be saved.
  auto renewed = config->CFConfig().RenewUAATokens({renewedElsewhere, mustNotRenew});
  EXPECT_FALSE(renewed);  // no refresh token was spent
  EXPECT_EQ(errors_.messages,
            std::vector<std::string>{"replace " + CFPath() + ": the file is read-only"});
  EXPECT_EQ(ReadText(CFPath()), file);
  EXPECT_EQ(PermissionBits(CFPath()), 0400u);

  // Renewed by another process meanwhile: taken as it is, with nothing to
  // write, so the read-only file is no failure.
  errors_.messages.clear();
  // Writable just long enough to plant the other process's content, then read-only again.
  chmod(CFPath().c_str(), 0600);
  WriteText(CFPath(), kChangedMeanwhile);
  chmod(CFPath().c_str(), 0400);
  auto kept = config->CFConfig().RenewUAATokens({renewedElsewhere, mustNotRenew});
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->AccessToken, "bearer other");
  EXPECT_TRUE(errors_.messages.empty());
}

TEST_F(CoreConfigTest, ARenewalWaitsABoundedTimeForAnotherProcesssLock) {
  WriteText(CFPath(), R"({"ConfigVersion": 3, "AccessToken": "bearer sent"})");
  std::vector<std::string> noticed;
  // The 300 milliseconds are the limit that the error message below gives as 0.3 seconds. The
  // callback receives the path being waited for and is expected to run once.
  common::file_helpers::LockWait wait{
      std::chrono::milliseconds(300),
      [&noticed](const std::string& path) { noticed.push_back(path); },
      std::chrono::milliseconds(100)};
  std::unique_ptr<ReadWriter> config =
      NewCoreConfigFromPath(CFPath(), CorePath(), errors_.Handler(), wait);
  // Read before the lock is taken, so that the renewal alone has to wait.
  ASSERT_EQ(config->CFConfig().UAAToken(), "bearer sent");
  // Another open file description holds the lock, as another process would.
  int holder = open(CFPath().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  auto renewed = config->CFConfig().RenewUAATokens({renewedElsewhere, mustNotRenew});
  // Closing the descriptor releases the lock. This comes before the checks, because a failing
  // ASSERT leaves the test at once.
  close(holder);
  ASSERT_FALSE(renewed);
  EXPECT_EQ(renewed.error().Message(),
            "lock " + CFPath() + ": still held by another process after 0.3 seconds");
  EXPECT_EQ(noticed, std::vector<std::string>{CFPath()});
  EXPECT_TRUE(errors_.messages.empty());  // no fault of the file
  // The config file itself is what gets locked, so no separate lock file may be left beside it.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("home/.cf/.config.json.lock")));
}

TEST_F(CoreConfigTest, BadFilesReachOnErrorAndStayUntouched) {
  struct Case {
    const char* name;
    std::function<void(const std::string& corePath)> prepare;
    const char* reason;
  };
  // Each reason is a fragment of the expected message. The unfinished text is 11 characters long,
  // so its error is placed at column 12, just past the end.
  const Case cases[] = {
      {"not JSON", [](const std::string& p) { WriteText(p, "{\"Locale\": "); },
       "parse error at line 1, column 12"},
      {"array", [](const std::string& p) { WriteText(p, "[1, 2]"); },
       "json: cannot unmarshal array into value of type TNConfigData"},
      {"wrong kind",
       [](const std::string& p) { WriteText(p, R"({"Locale": 5, "Trace": "true"})"); },
       "json: cannot unmarshal number into field TNConfigData.Locale of type string"},
      {"fraction for integer",
       [](const std::string& p) { WriteText(p, R"({"HTTPTimeout": 1.5})"); },
       "json: cannot unmarshal number into field TNConfigData.HTTPTimeout of type int64"},
      {"bad timestamp", [](const std::string& p) { WriteText(p, R"({"LoginAt": "yesterday"})"); },
       "json: invalid value for field TNConfigData.LoginAt"},
      // Neither waits for a writer nor reads the endless.
      {"directory", [](const std::string& p) { std::filesystem::create_directories(p); },
       "not a regular file"},
      {"pipe", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "not a regular file"},
      {"device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own directory and log, so the count of reports starts at zero.
    TempDir dir;
    std::string path = dir.Path("config.json");
    c.prepare(path);
    // A pipe would block this read and /dev/zero would not end, so content is compared for regular
    // files only. The check follows links, so the link to the device is left out too.
    std::string before = std::filesystem::is_regular_file(path) ? ReadText(path) : "";
    ErrorLog errors;
    std::unique_ptr<ReadWriter> config =
        NewCoreConfigFromPath(dir.Path(".cf/config.json"), path, errors.Handler());
    config->Trace();
    config->Locale();  // loads once: one report only
    // Must stop the test on a mismatch, since the lines below read the first message.
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find(c.reason), std::string::npos) << errors.messages[0];
    EXPECT_NE(errors.messages[0].find(path), std::string::npos) << errors.messages[0];
    if (std::filesystem::is_regular_file(path)) {
      EXPECT_EQ(ReadText(path), before);
    }
  }
}

TEST_F(CoreConfigTest, DirectoryThatCannotBeMadeIsReported) {
  // A plain file takes the name of the directory, so the directories for both config files cannot
  // be made.
  WriteText(dir_.Path("home"), "a plain file where the directory belongs");
  std::unique_ptr<ReadWriter> config = Open();
  // With no core token to be had, the question goes on to the CF token. One call therefore tries
  // both files and yields two reports in that order.
  EXPECT_FALSE(config->IsLoggedIn());
  ASSERT_EQ(errors_.messages.size(), 2u);  // the core file, then the CF file
  EXPECT_EQ(errors_.messages[0], "mkdir " + dir_.Path("home") + ": Not a directory");
  EXPECT_EQ(ReadText(dir_.Path("home")), "a plain file where the directory belongs");
}

TEST_F(CoreConfigTest, WriteFailingPartWayLeavesThePreviousFile) {
  const std::string file = R"({"Locale": "de_DE", "Trace": "true"})";
  WriteText(CorePath(), file);
  std::unique_ptr<ReadWriter> config = Open();
  // Loads the file before the limit applies, so that writing is the only step that can fail.
  ASSERT_EQ(config->Locale(), "de_DE");

  // Files may grow to 16 bytes only: the new content cannot be written.
  struct rlimit previous;
  getrlimit(RLIMIT_FSIZE, &previous);
  // Exceeding the limit raises SIGXFSZ, which ends the process by default. When it is ignored, the
  // write fails with an error instead, the "File too large" expected below.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = previous;
  // The soft limit alone is lowered; an ordinary process may raise it again up to the untouched
  // hard limit.
  small.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &small);
  config->SetLocale("fr_FR");
  // Restored before any check, as the limit covers the whole process, including a file that test
  // output may be going to.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  ASSERT_FALSE(errors_.messages.empty());
  EXPECT_EQ(errors_.messages[0], "write " + CorePath() + ": File too large");
  // The old content survives only if the new text is written somewhere else first and takes the
  // file's place once complete.
  EXPECT_EQ(ReadText(CorePath()), file);
  EXPECT_EQ(config->Locale(), "fr_FR");  // the change stays in memory
  // A failed write must also clean up the temporary file it started in the same directory.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path("home"))) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".config.json.tmp")) << entry.path();
  }
}

TEST_F(CoreConfigTest, SymbolicLinkIsKeptAndItsTargetReplaced) {
  WriteText(dir_.Path("real/core.json"), R"({"Locale": "de_DE"})");
  // 0640 differs from the 0600 given to new files, so the check below can tell a kept mode from a
  // default one.
  std::filesystem::permissions(dir_.Path("real/core.json"), std::filesystem::perms(0640));
  std::filesystem::create_directories(dir_.Path("home"));
  // A relative link is resolved from the directory that contains it, home, which is why it starts
  // with "..".
  std::filesystem::create_symlink("../real/core.json", CorePath());
  std::unique_ptr<ReadWriter> config = Open();
  // The write has to go to the link's target. Putting a new file at CorePath itself would replace
  // the link and leave real/core.json with the old locale.
  config->SetLocale("ja_JP");

  EXPECT_TRUE(std::filesystem::is_symlink(CorePath()));
  EXPECT_NE(ReadText(dir_.Path("real/core.json")).find("\"Locale\": \"ja_JP\""), std::string::npos);
  EXPECT_EQ(PermissionBits(dir_.Path("real/core.json")), 0640u);  // the file keeps its mode
  EXPECT_TRUE(errors_.messages.empty());
}

TEST_F(CoreConfigTest, RepositoryCombinesBothFiles) {
  // The IAM token is present but empty, so the login below rests on the CF file. MEROTargeted is
  // true here to show that UnsetAPI has an effect on it.
  WriteText(CorePath(), R"({"IAMToken": "", "MEROTargeted": true, "SDKVersion": "0.3.0"})");
  WriteText(CFPath(), R"({"ConfigVersion": 3, "Target": "https://api", "APIVersion": "2.1",
                         "AccessToken": "bearer uaa"})");
  std::unique_ptr<ReadWriter> config = Open();
  EXPECT_TRUE(config->IsLoggedIn());  // the CF token alone is enough
  EXPECT_TRUE(config->HasTargetedCF());
  EXPECT_TRUE(config->HasTargetedMERO());
  EXPECT_FALSE(config->HasTargetedPublicCF());

  // One call touches both sides: it empties the target in the CF file and ends the MERO targeting
  // that came from the core file.
  config->UnsetAPI();
  EXPECT_FALSE(config->HasTargetedCF());
  EXPECT_FALSE(config->HasTargetedMERO());
  EXPECT_NE(ReadText(CFPath()).find("\"Target\": \"\""), std::string::npos);

  // The trace setting exists in both files and is written to both, so that they agree.
  config->SetTrace("/tmp/trace.log");
  EXPECT_NE(ReadText(CFPath()).find("\"Trace\": \"/tmp/trace.log\""), std::string::npos);
  EXPECT_NE(ReadText(CorePath()).find("\"Trace\": \"/tmp/trace.log\""), std::string::npos);
}

TEST_F(CoreConfigTest, PluginReposMatchNamesIgnoringCase) {
  // No file exists yet, so the core list starts empty. The CF-Community entry of a new CF file
  // belongs to that file and does not count here, which is why one entry is left after two
  // additions and one removal.
  std::unique_ptr<ReadWriter> config = Open();
  config->SetPluginRepo({"CF-Community", "https://plugins.example"});
  config->SetPluginRepo({"Other", "https://other.example"});
  ASSERT_TRUE(config->PluginRepo("cf-community"));
  EXPECT_EQ(config->PluginRepo("cf-community")->URL, "https://plugins.example");
  // A third spelling, different from the one stored and the one looked up, must still remove the
  // entry.
  config->UnsetPluginRepo("CF-COMMUNITY");
  EXPECT_FALSE(config->PluginRepo("CF-Community"));
  ASSERT_EQ(config->PluginRepos().size(), 1u);
  EXPECT_EQ(config->PluginRepos()[0].Name, "Other");
}

TEST_F(CoreConfigTest, KeysMatchIgnoringLetterCase) {
  // Three ways to differ from the written names Locale, Trace and SSLDisabled: all lower case, all
  // upper case, and just the first letters changed.
  WriteText(CorePath(), R"({"locale": "es_ES", "TRACE": "true", "sslDisabled": true})");
  std::unique_ptr<ReadWriter> config = Open();
  EXPECT_EQ(config->Locale(), "es_ES");
  EXPECT_EQ(config->Trace(), "true");
  EXPECT_TRUE(config->IsSSLDisabled());
}

}  // namespace
}  // namespace sdk::tarvenn::configuration
