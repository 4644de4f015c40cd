// The executable against hostile servers, broken and huge files, full disks,
// closed pipes and concurrent changes of its files: nothing is lost, nothing
// leaked, nothing hangs, nothing crashes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "policy_command_fixture.h"
#include "support/certificates.h"
#include "support/host_config.h"
#include "support/loopback_https_server.h"
#include "support/loopback_proxy.h"
#include "support/process.h"
#include "support/raw_https_server.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::RecordedRequest;
using test_support::ScriptedReply;
using test_support::StandardOutput;

// The paths and kAppFound belong together: the guid in the lookup's answer is the segment that the
// program then puts into the policy path. Change "app-guid" in one and the policy requests fall
// through to the 404 of the fixture.
constexpr char kAppsPath[] = "/v2/spaces/space-guid/apps";
constexpr char kPolicyPath[] = "/v1/autoscaler/apps/app-guid/policy";
constexpr char kAppFound[] =
    R"({"total_results":1,"resources":[{"metadata":{"guid":"app-guid"}}]})";
constexpr char kPolicy[] = R"({"instanceMinCount":1,"instanceMaxCount":4})";
// Only the stored form is checked later: token type and access token are joined, so "bearer" and
// "new-access" appear in the configuration as "bearer new-access".
constexpr char kNewTokens[] =
    R"({"access_token":"new-access","token_type":"bearer","refresh_token":"refresh-2"})";

// The default values of policy-create and answers that make one rule and
// save the policy to the path that follows them.
using policy_commands::kCreateAnswers;
using policy_commands::kCreateDefaults;

// The content type stays application/json even for bodies that are not JSON, so those tests
// exercise the parser's failure rather than a check of the header.
ScriptedReply reply(int status, std::string body,
                    std::vector<std::pair<std::string, std::string>> headers = {}) {
  return ScriptedReply{status, std::move(body), "application/json", std::move(headers)};
}

// The names in `directory` that begin with `prefix`.
std::vector<std::string> namesStartingWith(const std::string& directory,
                                           const std::string& prefix) {
  // The directory order is unspecified, so a comparison with a whole list is only stable while at
  // most one name is expected.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  return names;
}

// A failed stat is not reported: the zeroed struct comes back, and a missing file then shows mode
// 0, which fails the comparisons with a real mode. The word struct is needed in the return type
// because stat also names the function.
struct stat statOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info;
}

// A logged-in user whose Cloud Foundry API, UAA and auto-scaling service are
// one HTTPS server on 127.0.0.1, trusted through SSL_CERT_FILE as a private
// platform's authority would be. Requests are answered by method and path.
class HostileTest : public ::testing::Test {
 protected:
  // The server member already exists when this runs, so its URL can go into the login before the
  // configuration is written. Tests that change login_ afterwards must write the configuration
  // again themselves.
  void SetUp() override {
    work_.WriteFile("ca.pem", test_support::Certificates().caPem);
    login_.locale = "en_US";
    login_.cfApiEndpoint = server_.Url();
    login_.uaaEndpoint = server_.Url();
    test_support::WriteHostConfig(config_.Path(), login_);
    Serve("GET", kAppsPath, reply(200, kAppFound));
    // Answers are looked up under the lock because tests also change them from their own thread.
    // The request path used as key is the decoded one; the form on the wire is in the request's
    // target. Whatever no test has served gets a 404 with an empty body.
    server_.Handle([this](const RecordedRequest& request) {
      std::lock_guard lock(mutex_);
      // special_ comes before the table, and an empty optional falls through to it. It runs with
      // mutex_ held, so neither it nor beforeExpiry_ may call Serve, which would lock the same
      // non-recursive mutex again.
      if (special_) {
        if (std::optional<ScriptedReply> answer = special_(request)) return *answer;
      }
      auto served = replies_.find(request.method + " " + request.path);
      return served != replies_.end() ? served->second : reply(404, "");
    });
  }

  // A second call for the same method and path replaces the first answer. Tests use this to
  // override what SetUp or ExpireTheToken has served, so their own call has to come after those.
  void Serve(const std::string& method, const std::string& path, ScriptedReply answer) {
    std::lock_guard lock(mutex_);
    replies_[method + " " + path] = std::move(answer);
  }

  // The stored token has expired: the first application lookup is answered
  // 401 with the API's error, later ones normally; the UAA hands out new
  // tokens.
  void ExpireTheToken() {
    // Both Serve calls take mutex_ themselves, so they must be finished before the lock below is
    // taken.
    Serve("POST", "/oauth/token", reply(200, kNewTokens));
    Serve("GET", kPolicyPath, reply(200, kPolicy));
    std::lock_guard lock(mutex_);
    // The flag lives inside the closure, which is why the lambda is mutable. The first lookup sets
    // it and gets the 401; the retried lookup finds it set and gets the normal answer from the
    // table.
    special_ = [this, refused = false](
                   const RecordedRequest& request) mutable -> std::optional<ScriptedReply> {
      if (request.path != kAppsPath || refused) return std::nullopt;
      refused = true;
      // Called while the program waits for this answer, hence after it has read its token and
      // before it can store a new one. The member is read at this moment, so a test may set it
      // after ExpireTheToken, as long as it does so before the run.
      if (beforeExpiry_) beforeExpiry_();
      return reply(401, R"({"code":1000,"error_code":"CF-InvalidAuthToken",)"
                        R"("description":"Invalid Auth Token"})");
    };
  }

  // Relative file names given to the program resolve in work_, so a test can inspect "policy.json"
  // there after the run.
  ProcessOptions Options(std::vector<std::string> args) const {
    ProcessOptions options;
    options.args = std::move(args);
    options.env =
        test_support::ServiceEnvironment(config_.Path(), server_.Url(), work_.Join("ca.pem"));
    options.workingDirectory = work_.Path();
    return options;
  }

  ProcessResult Run(std::vector<std::string> args) const {
    return test_support::RunAutoScaling(Options(std::move(args)));
  }

  // Runs the executable from /bin/sh after the shell command `limit` (a
  // ulimit), which the executable inherits.
  static ProcessResult RunLimited(const std::string& limit, ProcessOptions options) {
    // With sh -c, the first argument after the script becomes $0 and the rest "$@", so the
    // executable's path and arguments need no quoting. exec replaces the shell, so the status is
    // the executable's own, and && keeps it from running without the limit if ulimit fails.
    options.args.insert(options.args.begin(), {"-c", limit + " && exec \"$0\" \"$@\"",
                                               test_support::AutoScalingExecutable()});
    return test_support::RunProcess("/bin/sh", options);
  }

  std::string CFPath() const { return config_.Join(".cf/config.json"); }
  // Parsing throws on a damaged file, so each use also checks that the program left valid JSON
  // behind.
  json CFConfig() const { return json::parse(config_.ReadFile(".cf/config.json")); }

  test_support::LoopbackHttpsServer server_;
  test_support::TempDir config_;  // also HOME
  test_support::TempDir work_;    // the working directory, with the authority's ca.pem
  // Kept as a member so that a test can alter one field and write the whole configuration anew.
  test_support::HostLogin login_;
  std::mutex mutex_;
  std::map<std::string, ScriptedReply> replies_;
  std::function<std::optional<ScriptedReply>(const RecordedRequest&)> special_;
  std::function<void()> beforeExpiry_;  // what other processes do meanwhile
};

// --- Data loss ---

TEST_F(HostileTest, ASavedPolicyReplacesTheFileWholeOrNotAtAll) {
  Serve("GET", "/settings/policy/default", reply(200, kCreateDefaults));
  const std::string old = R"({"old": "policy"})";
  work_.WriteFile("policy.json", old);
  chmod(work_.Join("policy.json").c_str(), 0640);
  ProcessOptions save = Options({"policy-create"});
  // The prepared answers stop just before the question for the path, so the line appended here
  // answers it.
  save.stdinText = std::string(kCreateAnswers) + "policy.json\n";

  // The disk is full (no file may grow at all): the failure is explained and
  // the question asked again, until the input ends.
  ProcessResult full = RunLimited("ulimit -f 0", save);
  // Under a file size limit a write fails with EFBIG, hence "File too large". It also raises
  // SIGXFSZ, whose default action would kill the process; the message and status 1 show that the
  // program outlives it. The status comes from the input ending at the repeated question.
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.out.find("Failed to save policy file 'policy.json'. Error: File too large"),
            std::string::npos)
      << full.out << full.err;
  // The old content must survive the failed write, and no temporary file may stay behind next to
  // it.
  EXPECT_EQ(work_.ReadFile("policy.json"), old);
  EXPECT_TRUE(namesStartingWith(work_.Path(), ".policy.json.tmp-").empty());

  // It is not: the file is replaced whole and keeps its permissions.
  ProcessResult saved = test_support::RunAutoScaling(save);
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_TRUE(work_.ReadFile("policy.json").starts_with("{\n\t\"instanceMaxCount\": 4,\n"));
  // The mask drops the file type and keeps the permission bits. 0640 is not what a new file gets
  // under the common mask 022 (0644), so a match means the mode was carried over.
  EXPECT_EQ(statOf(work_.Join("policy.json")).st_mode & 07777, 0640u);

  // Through a symbolic link: the link stays and its target is replaced.
  work_.WriteFile("policy.json", old);
  // The link's target is relative and resolves against the link's own directory, so it names the
  // policy.json written just above.
  std::filesystem::create_symlink("policy.json", work_.Join("link.json"));
  save.stdinText = std::string(kCreateAnswers) + "link.json\n";
  EXPECT_EQ(test_support::RunAutoScaling(save).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(work_.Join("link.json")));
  EXPECT_NE(work_.ReadFile("policy.json"), old);

  // A new file: 0666 less the file-creation mask.
  save.stdinText = std::string(kCreateAnswers) + "new.json\n";
  EXPECT_EQ(test_support::RunAutoScaling(save).status, 0);
  // umask can only be read by setting it, so it is set to 0 and put back at once. The program
  // inherits the same mask from this process: with 022, for example, the new file has mode 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(statOf(work_.Join("new.json")).st_mode & 07777, 0666u & ~mask);
}

TEST_F(HostileTest, ARefreshKeepsWhatAnotherTerminalChangedMeanwhile) {
  // The run goes lookup, 401, token request, repeated lookup, policy. The configuration is written
  // in between, when the new tokens arrive.
  ExpireTheToken();
  // While the request is on its way, the user targets another space in
  // another terminal; the host writes a key this program does not know.
  beforeExpiry_ = [this] {
    // This edit lands between the program's first read of the file and its write. Writing back the
    // copy read at the start would bring back the old space and drop HostOnly, so the new tokens
    // have to be merged into the file as it is at that later moment.
    json cf = CFConfig();
    cf["SpaceFields"] = {{"GUID", "space-2"}, {"Name", "prod"}, {"AllowSSH", false}};
    cf["HostOnly"] = true;
    config_.WriteFile(".cf/config.json", cf.dump(2));
  };
  ProcessResult result = Run({"policy-show", "myapp", "--json"});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  const json cf = CFConfig();
  EXPECT_EQ(cf["AccessToken"], "bearer new-access");
  EXPECT_EQ(cf["RefreshToken"], "refresh-2");
  EXPECT_EQ(cf["SpaceFields"]["GUID"], "space-2");
  EXPECT_EQ(cf["HostOnly"], true);
}

TEST_F(HostileTest, ARefreshByAnotherUserLeavesTheFileToItsOwner) {
  // Giving a file to another user takes privileges that ordinary users lack, so the test is
  // skipped for them.
  if (geteuid() != 0) GTEST_SKIP() << "needs a process that may give files away";
  ASSERT_EQ(chown(CFPath().c_str(), 4321, 8765), 0);
  chmod(CFPath().c_str(), 0600);
  ExpireTheToken();
  ProcessResult result = Run({"policy-show", "myapp", "--json"});
  EXPECT_EQ(result.status, 0) << result.err;
  // A file newly created by root would belong to root, and its owner would be shut out by mode
  // 0600. Owner and group have different ids here, so mixing them up would show as well.
  const struct stat info = statOf(CFPath());
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(CFConfig()["AccessToken"], "bearer new-access");
}

TEST_F(HostileTest, AReadOnlyConfigurationIsNeitherRefreshedNorReplaced) {
  chmod(CFPath().c_str(), 0400);
  const std::string before = config_.ReadFile(".cf/config.json");
  ExpireTheToken();
  ProcessResult result = Run({"policy-show", "myapp"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "configuration error: replace " + CFPath() + ": the file is read-only\n");
  EXPECT_EQ(config_.ReadFile(".cf/config.json"), before);
  EXPECT_EQ(statOf(CFPath()).st_mode & 07777, 0400u);
  // The order matters: a UAA may invalidate a refresh token once it is used, and the replacement
  // could not be stored in this file. The refusal therefore has to come before the token request,
  // not after it.
  for (const RecordedRequest& request : server_.Requests()) {
    EXPECT_NE(request.path, "/oauth/token");  // the refresh token was not spent
  }
}

TEST_F(HostileTest, TemporaryFilesOfAKilledRefreshAreSweptAtTheNextWrite) {
  config_.WriteFile(".cf/.config.json.tmp-AbC123", R"({"AccessToken": "bearer killed"})");
  config_.WriteFile(".cf/.config.json.tmp-XyZ789", "a write in progress");
  // Only the first file is dated back, by ten minutes; the second keeps the present time and
  // stands for another process still writing. The sweep has to tell them apart by age.
  const std::time_t old = std::time(nullptr) - 600;
  struct timespec times[2] = {{old, 0}, {old, 0}};
  utimensat(AT_FDCWD, config_.Join(".cf/.config.json.tmp-AbC123").c_str(), times, 0);
  // The refresh is what makes the program write its configuration, and the sweep happens with that
  // write.
  ExpireTheToken();
  EXPECT_EQ(Run({"policy-show", "myapp"}).status, 0);
  // The comparison with the complete list also shows that the run left no temporary file of its
  // own.
  EXPECT_EQ(namesStartingWith(config_.Join(".cf"), ".config.json.tmp-"),
            std::vector<std::string>{".config.json.tmp-XyZ789"});
}

TEST_F(HostileTest, DataThatCannotBeWrittenFailsTheRun) {
  Serve("GET", kPolicyPath, reply(200, kPolicy));
  Serve("GET", "/v1/autoscaler/apps/app-guid/scalinghistory",
        reply(200, R"({"total_results":0,"data":[]})"));
  struct Case {
    std::vector<std::string> args;
    StandardOutput stdoutMode;
    std::string err;
  };
  // Commands wrap their error in FAILED and a blank line, while SendMetadata reports the bare
  // line; both end with status 1.
  const Case cases[] = {
      {{"policy-show", "myapp", "--json"},
       StandardOutput::kFile,
       "FAILED\nwrite error: No space left on device\n\n"},
      {{"policy-show", "myapp"},
       StandardOutput::kClosed,
       "FAILED\nwrite error: Bad file descriptor\n\n"},
      {{"history-show", "myapp", "--json"},
       StandardOutput::kClosed,
       "FAILED\nwrite error: Bad file descriptor\n\n"},
      {{"SendMetadata"}, StandardOutput::kFile, "write error: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    ProcessOptions options = Options(c.args);
    options.stdoutMode = c.stdoutMode;
    // Every write to /dev/full fails with ENOSPC. The path is set for the closed cases too, which
    // still expect "Bad file descriptor".
    options.stdoutPath = "/dev/full";
    ProcessResult result = test_support::RunAutoScaling(options);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, 1);
  }
}

// A reader that went away ends the run quietly, as SIGPIPE would (status
// 141), but only once its work is done.
TEST_F(HostileTest, AClosedPipeEndsTheRunQuietlyOnceItsWorkIsDone) {
  Serve("PUT", "/v1/autoscaler/apps/app-guid/policy/status", reply(200, "{}"));
  Serve("GET", "/settings/policy/default", reply(200, kCreateDefaults));
  struct Case {
    std::vector<std::string> args;
    std::string answers;
    int status;
    std::string err;
  };
  // 141 is 128 plus 13, the number of SIGPIPE, which is what a shell reports for a process killed
  // by that signal. In the last case the input ends before the path is given, so that error wins
  // over the lost output.
  const Case cases[] = {
      // Its messages are lost, its work is done.
      {{"policy-enable", "myapp"}, "", 141, ""},
      // The prompts are lost, the dialogue goes on and saves its file.
      {{"policy-create"}, std::string(kCreateAnswers) + "saved.json\n", 141, ""},
      // The document itself is lost, as nobody reads it.
      {{"policy-create"}, std::string(kCreateAnswers) + "\n", 141, ""},
      // A failure of its own keeps its message and status.
      {{"policy-create"},
       std::string(kCreateAnswers),
       1,
       "FAILED\nCould not read from input: EOF\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.answers);
    ProcessOptions options = Options(c.args);
    options.stdinText = c.answers;
    options.stdoutMode = StandardOutput::kBrokenPipe;
    ProcessResult result = test_support::RunAutoScaling(options);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
  // The status alone cannot show that the work was done, so the effects are checked: the file
  // saved by the second case and, below, the request sent by the first.
  EXPECT_TRUE(work_.ReadFile("saved.json").starts_with("{\n\t\"instanceMaxCount\": 4,\n"));
  bool enabled = false;
  for (const RecordedRequest& request : server_.Requests()) {
    enabled = enabled || (request.method == "PUT" && request.body == R"({"enable":true})");
  }
  EXPECT_TRUE(enabled);
}

// --- Secrets ---

TEST_F(HostileTest, AConfigurationParseErrorNamesTheFileNeverTheToken) {
  // The marker is searched for by its first four characters, so that a message quoting only part
  // of a token is caught too.
  const std::string secret = "S3CR3T-T0K3N";
  const std::string file = config_.ReadFile(".cf/config.json");
  json withSecrets = json::parse(file);
  withSecrets["AccessToken"] = "bearer " + secret + "-access";
  const std::string text = withSecrets.dump(2);
  struct Case {
    const char* name;
    std::string content;
  };
  // Both contents break inside a string that holds the secret: one ends right after it, the other
  // has a raw control character, which JSON forbids, between two copies. The JSON library's own
  // messages quote the text read last, which here would be the token.
  const Case cases[] = {
      {"cut inside the access token", text.substr(0, text.find(secret) + secret.size())},
      {"a control character in the refresh token",
       R"({"ConfigVersion": 3, "RefreshToken": ")" + secret + "\x01" + secret + R"("})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_.WriteFile(".cf/config.json", c.content);
    ProcessResult result = Run({"policy-show", "myapp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(
        result.out.starts_with("configuration error: " + CFPath() + ": parse error at line "))
        << result.out;
    EXPECT_EQ(result.out.find("S3CR"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
    // A file that cannot be parsed stays byte for byte as it was, so its user can still repair it.
    EXPECT_EQ(config_.ReadFile(".cf/config.json"), c.content);
  }
}

TEST_F(HostileTest, ATokenAnswerThatDoesNotParseIsToldWithoutItsContent) {
  ExpireTheToken();
  // Served after ExpireTheToken, whose valid token answer it replaces.
  Serve("POST", "/oauth/token",
        reply(200, "{\"access_token\":\"S3CR3T\x01-access\",\"refresh_token\":\"S3CR3T-r\"}"));
  ProcessResult result = Run({"policy-show", "myapp"});
  EXPECT_EQ(result.status, 1);
  // The position is all that is told. The text up to the opening quote of the value takes 17
  // columns and S3CR3T six more, so the control character stands in column 24.
  EXPECT_EQ(result.err,
            "FAILED\n\nAuthentication failed. Unable to refresh auth token: invalid "
            "token answer from " +
                server_.Url() +
                "/oauth/token: parse error at line 1, column 24. Try again later.\n\n\n");
}

TEST_F(HostileTest, TheRefreshTokenFollowsNoRedirectToAnotherOrigin) {
  test_support::LoopbackProxy elsewhere;  // a plain HTTP listener that records what reaches it
  // Only the port is taken from the listener's URL, as the part after the last colon. The target
  // differs from the UAA in scheme, host name and port.
  const std::string location =
      "http://localhost:" + elsewhere.Url().substr(elsewhere.Url().rfind(':') + 1) + "/oauth/token";
  ExpireTheToken();
  // A 307 asks the client to repeat the same method and body, so following it would post the
  // refresh token to the other listener.
  Serve("POST", "/oauth/token", reply(307, "", {{"Location", location}}));
  const std::string before = config_.ReadFile(".cf/config.json");
  ProcessResult result = Run({"policy-show", "myapp"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "FAILED\n\nAuthentication failed. Unable to refresh auth token: Post " +
                            server_.Url() + "/oauth/token: redirect to another origin refused: " +
                            location + ". Try again later.\n\n\n");
  EXPECT_TRUE(elsewhere.RequestLines().empty());
  EXPECT_EQ(config_.ReadFile(".cf/config.json"), before);
}

TEST_F(HostileTest, AnAccessTokenHoldingALineBreakIsNeverSentButRefreshed) {
  login_.accessToken = "bearer abc\r\nX-Injected: yes";
  // SetUp has already written the configuration with the default token, so it has to be written
  // again.
  test_support::WriteHostConfig(config_.Path(), login_);
  Serve("POST", "/oauth/token", reply(200, kNewTokens));
  Serve("GET", kPolicyPath, reply(200, kPolicy));
  ProcessOptions options = Options({"policy-show", "myapp", "--json"});
  // Tracing is on so that the check of the error stream covers the trace as well as the ordinary
  // messages.
  options.env["ORVANECLOUD_TRACE"] = "true";
  ProcessResult result = test_support::RunAutoScaling(options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("X-Injected"), std::string::npos);
  const std::vector<RecordedRequest> requests = server_.Requests();
  // Token request, lookup, policy: there is no 401 in between, because the token is rejected
  // before its first use.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/oauth/token");  // before anything is sent
  for (const RecordedRequest& request : requests) EXPECT_FALSE(request.HasHeader("X-Injected"));
  EXPECT_EQ(requests[1].Header("Authorization"), "bearer new-access");
  EXPECT_EQ(CFConfig()["AccessToken"], "bearer new-access");
}

// --- Exhaustion ---

TEST_F(HostileTest, HugeOrEndlessInputEndsInAClearErrorNeverAnAbort) {
  // Well under a kilobyte that inflates, twice, to just over the 256 MiB an
  // answer may have.
  static const std::string bomb = test_support::Gzip(test_support::GzipZeros((256u << 20) + 1));
  // Content-Length gives the compressed size only, so nothing in the headers announces the size
  // after inflation. The limit has to be applied while inflating, through both layers.
  test_support::RawHttpsServer service([](const std::string&, const test_support::RawSend& send) {
    send(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip, gzip\r\n"
        "Content-Length: " +
        std::to_string(bomb.size()) + "\r\n\r\n" + bomb);
    return test_support::AfterAnswer::kClose;
  });
  ProcessOptions show = Options({"policy-show", "myapp"});
  // Only the auto-scaling service moves to the raw server; the application lookup still goes to
  // server_.
  show.env["AS_SERVER"] = service.Url();
  const std::string failedShow =
      "FAILED\nError when trying to get auto-scaling policy of application 'myapp'.\nError: ";

  ProcessResult capped = test_support::RunAutoScaling(show);
  EXPECT_EQ(capped.err, failedShow + "Get " + service.Url() + kPolicyPath +
                            ": the answer is larger than 256 MiB, the limit\n\n");
  EXPECT_EQ(capped.status, 1);

  // With less memory than that, the allocation fails first. (A sanitizer
  // reserves more address space than the limit allows, so there is no run.)
#ifndef __SANITIZE_ADDRESS__
  ProcessResult starved = RunLimited("ulimit -v 300000", show);
  // ulimit -v counts in KiB, so 300000 is about 293 MiB for code, libraries and heap together. The
  // growing answer exhausts that before it reaches 256 MiB, and the failed allocation must end in
  // a message and status 1, not an abort.
  EXPECT_EQ(starved.err, "FAILED\nout of memory\n\n");
  EXPECT_EQ(starved.status, 1);
#endif

  // /dev/zero never reports an end, and a device gives no useful size beforehand, so the limit has
  // to be enforced while reading.
  ProcessResult endless = Run({"policy-attach", "myapp", "-p", "/dev/zero"});
  EXPECT_EQ(endless.err,
            "FAILED\nFailed to read policy file '/dev/zero'.\nread /dev/zero: File too large "
            "(more than 16 MiB)\n\n");
  EXPECT_EQ(endless.status, 1);
}

// --- Escape sequences ---

TEST_F(HostileTest, ServerTextsReachTheTerminalEscaped) {
  // As JSON strings (decoded to raw control characters) and as raw bytes.
  const std::string hostile = R"(\u001b]0;owned\u0007\u001b[2J\u009b)";
  // The last two bytes are U+009B in UTF-8, a single control character that some terminals treat
  // like ESC followed by a bracket. Looking for ESC alone would miss it.
  const std::string raw = "\x1b]0;owned\x07\x1b[2J\xc2\x9b";
  const std::string shown = R"(\x1b]0;owned\x07\x1b[2J\u009b)";
  struct Case {
    const char* name;
    std::string method;
    std::string path;
    ScriptedReply answer;
    std::vector<std::string> args;
    bool trace;
    std::string expected;  // in the output or the error stream
  };
  // Each case sends the same text through another way of printing. Where the answer is not JSON,
  // the history case expects only the start of the message, and the checks for raw control
  // characters cover the rest.
  const Case cases[] = {
      {"service error",
       "GET",
       kPolicyPath,
       reply(400, R"({"error":")" + hostile + R"("})"),
       {"policy-show", "myapp"},
       false,
       "Error: " + shown + "\n"},
      {"cloud foundry error",
       "GET",
       kAppsPath,
       reply(404,
             R"({"code":1,"error_code":")" + hostile + R"(","description":")" + hostile + R"("})"),
       {"policy-show", "myapp"},
       false,
       "ErrorCode: " + shown + "\nDescription: " + shown + "\n"},
      {"error body that is not JSON",
       "PUT",
       std::string(kPolicyPath) + "/status",
       reply(502, raw),
       {"policy-enable", "myapp"},
       false,
       "message: " + shown + "\n"},
      {"policy text",
       "GET",
       kPolicyPath,
       reply(200, R"({"policyState":")" + hostile +
                      R"(","instanceMinCount":1,"instanceMaxCount":2,"policyTriggers":[)"
                      R"({"metricType":")" +
                      hostile + R"("}],"schedules":{"timezone":")" + hostile + R"("}})"),
       {"policy-show", "myapp"},
       false,
       "The auto-scaling policy is now " + shown + ".\n"},
      {"history table",
       "GET",
       "/v1/autoscaler/apps/app-guid/scalinghistory",
       reply(
           200,
           R"({"data":[{"startTime":1700000000000,"endTime":1700000060000,)"
           R"("status":"COMPLETED","instancesBefore":1,"instancesAfter":2,"trigger":{"metrics":")" +
               hostile +
               R"(","threshold":80,"thresholdType":"upper","breachDuration":60,)"
               R"("triggerType":"MetricRule"}}]})"),
       {"history-show", "myapp"},
       false,
       shown},
      {"history answer that is not JSON",
       "GET",
       "/v1/autoscaler/apps/app-guid/scalinghistory",
       reply(200, "{\"data\": [" + raw),
       {"history-show", "myapp"},
       false,
       "Error when trying to query auto-scaling policy. Error: "},
      {"trace",
       "GET",
       kPolicyPath,
       reply(502, raw, {{"X-Note", raw}}),
       {"policy-show", "myapp"},
       true,
       "X-Note: " + shown + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restored for each case because the Cloud Foundry error case replaces the lookup's answer,
    // and the cases after it need to find the application.
    Serve("GET", kAppsPath, reply(200, kAppFound));
    Serve(c.method, c.path, c.answer);
    ProcessOptions options = Options(c.args);
    if (c.trace) options.env["ORVANECLOUD_TRACE"] = "true";
    ProcessResult result = test_support::RunAutoScaling(options);
    const std::string both = result.out + result.err;
    EXPECT_EQ(both.find('\x1b'), std::string::npos) << both;
    EXPECT_EQ(both.find('\x07'), std::string::npos);
    // The pair of bytes is searched for, since 0x9b alone may be part of another, harmless UTF-8
    // character.
    EXPECT_EQ(both.find("\xc2\x9b"), std::string::npos);
    EXPECT_NE(both.find(c.expected), std::string::npos) << both;
  }
  // JSON output stays JSON, escaped as JSON escapes.
  Serve("GET", kPolicyPath, reply(200, R"({"policyState":")" + hostile + R"("})"));
  ProcessResult asJson = Run({"policy-show", "myapp", "--json"});
  EXPECT_EQ(asJson.status, 0);
  EXPECT_NE(asJson.out.find(R"("policyState": "\u001b]0;owned\u0007\u001b[2J)"
                            "\xc2\x9b\""),
            std::string::npos)
      << asJson.out;
}

// --- Hangs, paths and proxies ---

TEST_F(HostileTest, ARedirectToAnotherProtocolIsNotFollowed) {
  // The refusal has to name the target and come before any connection; nothing here answers as an
  // FTP server.
  Serve("GET", kPolicyPath, reply(302, "", {{"Location", "ftp://127.0.0.1:21/policy"}}));
  ProcessResult result = Run({"policy-show", "myapp"});
  EXPECT_EQ(result.err,
            "FAILED\nError when trying to get auto-scaling policy of application 'myapp'.\nError: "
            "Get " +
                server_.Url() + kPolicyPath +
                ": redirect to a protocol other than http and https refused: "
                "ftp://127.0.0.1:21/policy\n\n");
  EXPECT_EQ(result.status, 1);
}

TEST_F(HostileTest, AnApplicationGuidStaysOnePathSegment) {
  // The key holds the decoded path. Left unescaped, the # would start a fragment and cut the
  // request down to /v1/autoscaler/apps/x, another resource than the one meant.
  Serve("DELETE", "/v1/autoscaler/apps/x#frag/policy", reply(200, "{}"));
  Serve("GET", kAppsPath,
        reply(200, R"({"total_results":1,"resources":[{"metadata":{"guid":"x#frag"}}]})"));
  EXPECT_EQ(Run({"policy-detach", "myapp"}).status, 0);
  // One lookup and one DELETE; the second is checked in its encoded form, as sent.
  ASSERT_EQ(server_.Requests().size(), 2u);
  EXPECT_EQ(server_.Requests()[1].target, "/v1/autoscaler/apps/x%23frag/policy");

  // An empty guid would give the path /v1/autoscaler/apps//policy, so it counts as an application
  // not found and no DELETE follows.
  Serve("GET", kAppsPath,
        reply(200, R"({"total_results":1,"resources":[{"metadata":{"guid":""}}]})"));
  ProcessResult empty = Run({"policy-detach", "myapp"});
  EXPECT_EQ(empty.err, "FAILED\nCannot find application 'myapp'.\n\n");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(server_.Requests().size(), 3u);  // the lookup only
}

TEST_F(HostileTest, TheProxySettingsOfTheEnvironmentAreHonoured) {
  Serve("GET", kPolicyPath, reply(200, kPolicy));
  // HTTPS through a proxy is tunnelled: the proxy sees only this request line with host and port,
  // and TLS runs from the program to the server inside the tunnel.
  const std::string connect = "CONNECT 127.0.0.1:" + std::to_string(server_.Port()) + " HTTP/1.1";
  struct Case {
    std::map<std::string, std::string> env;
    bool proxied;
  };
  const Case cases[] = {
      {{{"https_proxy", ""}}, true},  // the proxy's URL goes in below
      {{{"HTTPS_PROXY", ""}}, true},
      {{{"https_proxy", ""}, {"no_proxy", "127.0.0.1"}}, false},
      {{{"https_proxy", ""}, {"NO_PROXY", "127.0.0.1"}}, false},
  };
  for (const Case& c : cases) {
    // A new proxy for each case starts with no recorded lines, so an earlier case cannot make a
    // later one look proxied.
    test_support::LoopbackProxy proxy;
    ProcessOptions options = Options({"policy-show", "myapp", "--json"});
    // The proxy's port is known only now, so an empty value in the table stands for its URL; the
    // no_proxy values are not empty and go in as written.
    for (const auto& [name, value] : c.env) options.env[name] = value.empty() ? proxy.Url() : value;
    SCOPED_TRACE(options.env.begin()->first);
    ProcessResult result = test_support::RunAutoScaling(options);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> lines = proxy.RequestLines();
    // The run must succeed either way, so only the recorded lines tell a proxied run from a direct
    // one.
    EXPECT_EQ(!lines.empty(), c.proxied);
    for (const std::string& line : lines) EXPECT_EQ(line, connect);
  }
}

}  // namespace
