// The user's login and files against a hostile token service, a careless
// administrator's sudo, stopped processes, odd files and planted links:
// the login and the files survive, every wait has a bound, nothing hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "policy_command_fixture.h"
#include "support/certificates.h"
#include "support/host_config.h"
#include "support/loopback_https_server.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using policy_commands::kAppFound;
using policy_commands::kAppsPath;
using policy_commands::kCreateAnswers;
using policy_commands::kCreateDefaults;
using policy_commands::kPolicyPath;
using policy_commands::reply;
using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::RecordedRequest;
using test_support::ScriptedReply;

// The default answer of ExpireTheToken. Type and token are stored joined by a blank, so a run that
// refreshed with it leaves "bearer new-access" as AccessToken, the value the tests look for.
constexpr char kNewTokens[] =
    R"({"access_token":"new-access","token_type":"bearer","refresh_token":"refresh-2"})";
// A user other than root, by number (no account is needed), and another.
constexpr uid_t kUser = 4321;
constexpr uid_t kOtherUser = 4322;

// Uses lstat, so a symbolic link is described itself and not its target. The struct starts zeroed,
// so a path that cannot be read counts as mode 0: closed to others in NoRunsAsUser, not the user's
// in NotTheUsers.
struct stat lstatOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info;
}

// Looks at both ends of the text: the start tells the new policy from the old one, and the closing
// brace as the last byte rules out a document cut short. It does not parse what lies between.
bool isPolicyDocument(const std::string& text) {
  return text.starts_with("{\n\t\"instanceMaxCount\": 4,\n") && text.ends_with("}");
}

// A process that takes the lock on `path` and stops, as a refresh suspended
// with Ctrl-Z (or stuck) would; killed when the object goes away.
class StoppedLockHolder {
 public:
  // Returns only once the child has stopped or ended, so when Stopped() is true the lock is
  // already held and a test can start its run at once, with no sleep and no race.
  explicit StoppedLockHolder(const std::string& path) {
    pid_ = fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls in the child of a threaded process.
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      // There is no LOCK_NB, so the child, and the parent with it, waits if somebody else holds
      // the lock. On failure _exit skips the exit handlers and stream buffers copied from the test
      // process, and Stopped() then gives false.
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      // SIGSTOP cannot be caught or ignored. A stopped process keeps its descriptors open and so
      // keeps its flock, until the destructor kills it.
      kill(getpid(), SIGSTOP);
      _exit(0);
    }
    int status = 0;
    // WUNTRACED makes waitpid report a child that stops; without it the call would wait for an
    // exit that does not come.
    stopped_ = pid_ > 0 && waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  ~StoppedLockHolder() {
    // A failed fork leaves -1 here, and kill(-1, SIGKILL) would hit every process the test may
    // signal.
    if (pid_ <= 0) return;
    // SIGKILL ends a stopped process too, with no SIGCONT first. Waiting for it afterwards leaves
    // no zombie, and the lock is free once the destructor returns.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // A copy would kill the same child when it goes away and so drop the lock while the first object
  // still claims to hold it.
  StoppedLockHolder(const StoppedLockHolder&) = delete;
  StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

  bool Stopped() const { return stopped_; }

 private:
  pid_t pid_ = -1;
  bool stopped_ = false;
};

// A logged-in user whose Cloud Foundry API, UAA and auto-scaling service are
// one HTTPS server on 127.0.0.1, trusted through SSL_CERT_FILE. Runs as root
// (the sudo cases) and, through setpriv, as kUser.
class HostileLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Readable for every user: runs as kUser need the authority too.
    chmod(work_.Path().c_str(), 0755);
    work_.WriteFile("ca.pem", test_support::Certificates().caPem);
    chmod(work_.Join("ca.pem").c_str(), 0644);
    login_.locale = "en_US";
    login_.cfApiEndpoint = server_.Url();
    login_.uaaEndpoint = server_.Url();
    test_support::WriteHostConfig(config_.Path(), login_);
    // The handler plays all three services by method and path. It takes mutex_ because the test
    // body changes refusals_ and tokenAnswer_ from outside the handler. A request it does not know
    // gets 404.
    server_.Handle([this](const RecordedRequest& request) {
      std::lock_guard lock(mutex_);
      if (request.method == "GET" && request.path == kAppsPath) {
        // Counts down to success: with refusals_ at 1 the first lookup gets 401 and leaves 0, and
        // the repeated lookup, made with the new token, gets 200.
        if (refusals_ == 0) return reply(200, kAppFound);
        --refusals_;
        // Called with mutex_ held, so the hook must not call ExpireTheToken, which would deadlock
        // on the same mutex. It ends before the 401 goes out, so the executable sees the hook's
        // changes when it handles the refusal.
        if (beforeRefusal_) beforeRefusal_();
        return reply(401, R"({"code":1000,"error_code":"CF-InvalidAuthToken"})");
      }
      if (request.method == "GET" && request.path == kPolicyPath) {
        return reply(200, R"({"instanceMinCount":1,"instanceMaxCount":4})");
      }
      if (request.method == "GET" && request.path == "/settings/policy/default") {
        return reply(200, kCreateDefaults);
      }
      if (request.method == "POST" && request.path == "/oauth/token") return tokenAnswer_;
      return reply(404, "");
    });
  }

  // The stored token has expired: the next application lookup is refused
  // once; the UAA answers `answer`.
  void ExpireTheToken(ScriptedReply answer = reply(200, kNewTokens)) {
    std::lock_guard lock(mutex_);
    // Set and not added, so a refusal that an earlier run never used up does not pile onto the
    // next one.
    refusals_ = 1;
    tokenAnswer_ = std::move(answer);
  }

  // Returns the options by value, so that a test can change the environment or standard input of
  // one run alone. Relative file names in answers, such as policy.json, land in work_.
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

  // Runs the executable as kUser, after the shell command `before` (such as
  // a ulimit, which it inherits) when one is given.
  static ProcessResult RunAsUser(ProcessOptions options, const std::string& before = "") {
    const std::string uid = std::to_string(kUser);
    // Without --clear-groups the process would keep root's supplementary groups, and group
    // permissions could let it into files that kUser alone may not open.
    std::vector<std::string> prefix = {"--reuid=" + uid, "--regid=" + uid, "--clear-groups",
                                       test_support::AutoScalingExecutable()};
    if (before.empty()) {
      options.args.insert(options.args.begin(), prefix.begin(), prefix.end());
      return test_support::RunProcess(setpriv(), options);
    }
    // Gives /bin/sh -c 'ulimit -f 0 && exec "$0" "$@"' setpriv --reuid=4321 ... executable args:
    // setpriv becomes $0 and the rest "$@", so no argument is split or expanded again. Through &&
    // a limit that cannot be set stops the run, and exec passes on the executable's own exit
    // status.
    prefix.insert(prefix.begin(), {"-c", before + " && exec \"$0\" \"$@\"", setpriv()});
    options.args.insert(options.args.begin(), prefix.begin(), prefix.end());
    return test_support::RunProcess("/bin/sh", options);
  }

  // An empty result means that there is none. RunAsUser does not check for it, so a test has to
  // ask NoRunsAsUser first.
  static std::string setpriv() {
    for (const char* path : {"/usr/bin/setpriv", "/bin/setpriv"}) {
      if (access(path, X_OK) == 0) return path;
    }
    return "";
  }

  // Why runs as kUser cannot be made here, or nothing when they can.
  std::optional<std::string> NoRunsAsUser() const {
    // The order matters: the trial run at the end needs both root and setpriv.
    if (geteuid() != 0) return "needs root, to run as another user";
    if (setpriv().empty()) return "needs setpriv";
    // Starts at the parent, since GiveConfigurationToUser hands over the directory itself, and
    // ends at the root, whose parent is itself. For /tmp/a/b it looks at /tmp/a and then /tmp.
    for (std::filesystem::path up = std::filesystem::path(config_.Path()).parent_path();
         up != up.parent_path(); up = up.parent_path()) {
      // On a directory the execute bit is the right to pass through it. One ancestor without it
      // for others would make each run as kUser fail for a reason that has nothing to do with the
      // test.
      if ((lstatOf(up.string()).st_mode & S_IXOTH) == 0)
        return up.string() + " is closed to others";
    }
    // A trial run, which finds what the checks above cannot, such as an executable that lies in a
    // closed directory. The tests make it before the configuration is given to kUser.
    if (RunAsUser(Options({"SendMetadata"})).status != 0) {
      return "uid " + std::to_string(kUser) + " cannot run " +
             test_support::AutoScalingExecutable();
    }
    return std::nullopt;
  }

  // The configuration directory and everything in it become kUser's.
  void GiveConfigurationToUser() const {
    // lchown changes a link itself, never the file it points to. The iterator does not yield the
    // directory it starts from, which is why that one follows separately.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config_.Path())) {
      lchown(entry.path().c_str(), kUser, kUser);
    }
    lchown(config_.Path().c_str(), kUser, kUser);
  }

  // The entries of the configuration directory (itself included) that are
  // not kUser's, owner or group.
  std::vector<std::string> NotTheUsers() const {
    // Paths and not a count, so that a failed comparison with the empty list names the entries
    // that have the wrong owner.
    std::vector<std::string> foreign;
    auto check = [&](const std::string& path) {
      const struct stat info = lstatOf(path);
      if (info.st_uid != kUser || info.st_gid != kUser) foreign.push_back(path);
    };
    check(config_.Path());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config_.Path())) {
      check(entry.path().string());
    }
    return foreign;
  }

  std::string CFPath() const { return config_.Join(".cf/config.json"); }
  // json::parse throws on text that is not JSON, so a configuration left half written fails the
  // test here.
  json CFConfig() const { return json::parse(config_.ReadFile(".cf/config.json")); }

  int Requests(const std::string& method, const std::string& path) const {
    int count = 0;
    for (const RecordedRequest& request : server_.Requests()) {
      count += request.method == method && request.path == path ? 1 : 0;
    }
    return count;
  }

  std::string AuthenticationFailed(const std::string& reason) const {
    return "FAILED\n\nAuthentication failed. Unable to refresh auth token: " + reason +
           ". Try again later.\n\n\n";
  }

  test_support::LoopbackHttpsServer server_;
  test_support::TempDir config_;  // also HOME
  test_support::TempDir work_;    // the working directory, with the authority's ca.pem
  test_support::HostLogin login_;
  // Guards refusals_ and tokenAnswer_, shared by the test body and the server's handler.
  std::mutex mutex_;
  int refusals_ = 0;
  ScriptedReply tokenAnswer_;
  std::function<void()> beforeRefusal_;  // what other processes do meanwhile
};

// --- A run under sudo ---

TEST_F(HostileLoginTest, ARunUnderSudoLeavesTheConfigurationToItsOwner) {
  if (std::optional<std::string> reason = NoRunsAsUser()) GTEST_SKIP() << *reason;
  struct Case {
    const char* name;
    std::function<void()> prepare;
    bool loggedIn;
  };
  const Case cases[] = {
      {"a refresh", [] {}, true},
      {"a missing core file", [this] { std::filesystem::remove(config_.Join("config.json")); },
       true},
      {"a missing CF directory", [this] { std::filesystem::remove_all(config_.Join(".cf")); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(config_.Join(".cf"));
    test_support::WriteHostConfig(config_.Path(), login_);
    c.prepare();
    // Has to come after WriteHostConfig and prepare, which create files as root; otherwise
    // NotTheUsers would report the test's own files and not those of the run.
    GiveConfigurationToUser();
    // The refusal forces a logged-in run to store a new token, which is the moment when a run as
    // root could leave root's files behind.
    ExpireTheToken();
    const std::string notLoggedIn =
        "FAILED\nPlease log in before operating auto-scaling policy.\n\n";
    ProcessResult root = Run({"policy-show", "myapp", "--json"});
    EXPECT_EQ(root.err, c.loggedIn ? "" : notLoggedIn);
    EXPECT_EQ(root.status, c.loggedIn ? 0 : 1) << root.out;
    EXPECT_EQ(NotTheUsers(), std::vector<std::string>());

    // The user's own runs go on, refreshes included.
    ExpireTheToken(reply(200, R"({"access_token":"user-access","token_type":"bearer"})"));
    ProcessResult user = RunAsUser(Options({"policy-show", "myapp", "--json"}));
    EXPECT_EQ(user.err, c.loggedIn ? "" : notLoggedIn);
    EXPECT_EQ(user.status, c.loggedIn ? 0 : 1) << user.out;
    if (c.loggedIn) {
      // "user-access" comes only from the second answer, so this shows that the user's own run
      // could store a token after root's run had stored one.
      EXPECT_EQ(CFConfig()["AccessToken"], "bearer user-access");
    }
  }
}

TEST_F(HostileLoginTest, ALockFileThatRootLeftBlocksNoRunOfTheUser) {
  if (std::optional<std::string> reason = NoRunsAsUser()) GTEST_SKIP() << *reason;
  // Comes before the lock file is written, so that the file stays root's; the other way round it
  // would be handed to kUser as well.
  GiveConfigurationToUser();
  // As an earlier run under sudo left it: root's, for root only.
  config_.WriteFile(".cf/.config.json.lock", "");
  chmod(config_.Join(".cf/.config.json.lock").c_str(), 0600);
  for (const bool expired : {false, true}) {
    SCOPED_TRACE(expired ? "with a refresh" : "without");
    if (expired) ExpireTheToken();
    ProcessResult user = RunAsUser(Options({"policy-show", "myapp", "--json"}));
    EXPECT_EQ(user.err, "");
    EXPECT_EQ(user.status, 0) << user.out;
  }
  // Shows that the second run did refresh and store its token, and did not merely get by without
  // one.
  EXPECT_EQ(CFConfig()["AccessToken"], "bearer new-access");
}

// --- Token answers ---

TEST_F(HostileLoginTest, ATokenAnswerIsCheckedBeforeItIsStored) {
  const std::string tokenUrl = server_.Url() + "/oauth/token";
  const std::string huge(1u << 20, 'S');
  struct Case {
    const char* name;
    std::string answer;
    std::string refused;  // the reason; empty when the answer is stored
  };
  // The tokens in the refused answers carry the mark S3CR3T, to be searched for in the output.
  // JSON turns \r\n into a real line break: sent on in an Authorization header, that token would
  // begin a header line of its own, X-Injected.
  const Case cases[] = {
      {"empty object", "{}", "no access token"},
      {"null", "null", "no access token"},
      {"no token type", R"({"access_token":"S3CR3T-a"})", "no token type"},
      {"line break in the access token",
       R"({"access_token":"S3CR3T\r\nX-Injected: yes","token_type":"bearer"})",
       "an access token with a blank, a control character or a byte beyond ASCII"},
      {"1 MiB token type", R"({"access_token":"S3CR3T-a","token_type":")" + huge + R"("})",
       "a token type of more than 64 bytes"},
      {"control character in the refresh token",
       R"({"access_token":"S3CR3T-a","token_type":"bearer","refresh_token":"S3CR3T\u0007"})",
       "a refresh token with a blank, a control character or a byte beyond ASCII"},
      {"no refresh token", R"({"access_token":"new-access","token_type":"bearer"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An accepted answer changes the file, so each case begins with a new login, and the text to
    // compare with is read after it.
    test_support::WriteHostConfig(config_.Path(), login_);
    const std::string before = config_.ReadFile(".cf/config.json");
    ExpireTheToken(reply(200, c.answer));
    ProcessResult result = Run({"policy-show", "myapp", "--json"});
    if (c.refused.empty()) {
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(CFConfig()["AccessToken"], "bearer new-access");
      EXPECT_EQ(CFConfig()["RefreshToken"], login_.refreshToken);  // still valid: kept
      continue;
    }
    EXPECT_EQ(result.err,
              AuthenticationFailed("invalid token answer from " + tokenUrl + ": " + c.refused));
    EXPECT_EQ(result.status, 1);
    // Only standard output needs the search: standard error was compared as a whole above.
    EXPECT_EQ(result.out.find("S3CR3T"), std::string::npos);
    EXPECT_EQ(config_.ReadFile(".cf/config.json"), before);  // the login as it was
  }
}

TEST_F(HostileLoginTest, NoConfigurationIsWrittenThatWouldNotBeReadBack) {
  // Just under the 16 MiB a host file may have; the new tokens go over.
  json cf = CFConfig();
  const std::size_t size = cf.dump(2).size();
  // The 40 bytes make room for what surrounds the value. As a new key in dump(2) it costs 18 of
  // them (comma, line feed, two blanks, quoted name, colon, blank, two quotes), so the file ends
  // 22 bytes short of 16777216, too few for a token of 2000 characters in place of a short one.
  cf["HostOnly"] = std::string((std::size_t{16} << 20) - size - 40, 'x');
  config_.WriteFile(".cf/config.json", cf.dump(2));
  const std::string before = config_.ReadFile(".cf/config.json");
  ExpireTheToken(
      reply(200, R"({"access_token":")" + std::string(2000, 'n') + R"(","token_type":"bearer"})"));
  ProcessResult result = Run({"policy-show", "myapp", "--json"});
  EXPECT_EQ(result.out, "configuration error: write " + CFPath() +
                            ": File too large (more than 16 MiB, which would not be read back)\n");
  EXPECT_EQ(result.status, 1);
  // EXPECT_TRUE and not EXPECT_EQ, which would print two texts of 16 MiB on failure.
  EXPECT_TRUE(config_.ReadFile(".cf/config.json") == before);
}

// --- Locks ---

TEST_F(HostileLoginTest, AWaitForAStoppedRefreshIsBoundedAndTold) {
  StoppedLockHolder holder(CFPath());
  // Without the lock the run would simply refresh, and every check below would fail for the wrong
  // reason.
  ASSERT_TRUE(holder.Stopped());
  ExpireTheToken();
  ProcessOptions options = Options({"policy-show", "myapp"});
  // Keeps the test short; the same 3 has to show up in both the notice and the error.
  options.env["AS_LOCK_WAIT"] = "3";
  const std::string before = config_.ReadFile(".cf/config.json");
  ProcessResult result = test_support::RunAutoScaling(options);
  EXPECT_EQ(result.err, "Waiting for another process that is refreshing the login in " + CFPath() +
                            " (at most 3 seconds; AS_LOCK_WAIT sets how long)...\n" +
                            AuthenticationFailed("lock " + CFPath() +
                                                 ": still held by another process after 3 "
                                                 "seconds"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(Requests("POST", "/oauth/token"), 0);  // the refresh token was not spent
  EXPECT_EQ(config_.ReadFile(".cf/config.json"), before);
}

TEST_F(HostileLoginTest, ATokenAnotherProcessRefreshedIsTakenWithoutALock) {
  struct Case {
    const char* name;
    bool readOnly;
    bool locked;
  };
  const Case cases[] = {
      {"a file made read-only", true, false},
      {"the lock held by a stopped process", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::WriteHostConfig(config_.Path(), login_);
    // Lives for one case: its destructor frees the lock at the end of the pass, before the next
    // case begins.
    std::optional<StoppedLockHolder> holder;
    if (c.locked) holder.emplace(CFPath());
    std::string refreshed;
    // While the request is on its way, another terminal's run refreshes.
    beforeRefusal_ = [&] {
      // Runs inside the server's handler, after the old token was sent and before its 401 comes
      // back. So the token that was refused is no longer the one in the file.
      json cf = CFConfig();
      cf["AccessToken"] = "bearer other-access";
      cf["RefreshToken"] = "other-refresh";
      refreshed = cf.dump(2);
      config_.WriteFile(".cf/config.json", refreshed);
      if (c.readOnly) chmod(CFPath().c_str(), 0400);
    };
    ExpireTheToken();
    ProcessOptions options = Options({"policy-show", "myapp", "--json"});
    // No waiting at all: a run that needed the held lock would fail at once, and the empty
    // standard error shows that it did not.
    options.env["AS_LOCK_WAIT"] = "0";
    ProcessResult result = test_support::RunAutoScaling(options);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(Requests("POST", "/oauth/token"), 0);
    // The last request is the repeated lookup or one after it, and it carries the token taken from
    // the file.
    EXPECT_EQ(server_.Requests().back().Header("Authorization"), "bearer other-access");
    EXPECT_EQ(config_.ReadFile(".cf/config.json"), refreshed);
    chmod(CFPath().c_str(), 0600);
  }
  // The hook holds references to the loop's locals, which are gone by now.
  beforeRefusal_ = nullptr;
}

// --- Files ---

TEST_F(HostileLoginTest, ANonRegularConfigurationFileIsRefusedWithoutWaiting) {
  struct Case {
    const char* name;
    const char* file;
    std::function<void(const std::string&)> make;
  };
  // Each kind would trap a plain open and read: opening a pipe for reading blocks until a writer
  // comes, and /dev/zero never ends.
  const Case cases[] = {
      {"core file as a pipe", "config.json",
       [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
      {"CF file as a pipe", ".cf/config.json",
       [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
      {"core file as a device", "config.json",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
      {"CF file as a directory", ".cf/config.json",
       [](const std::string& path) { std::filesystem::create_directory(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::WriteHostConfig(config_.Path(), login_);
    const std::string path = config_.Join(c.file);
    // mkfifo, create_symlink and create_directory do not replace an existing file, so the one from
    // WriteHostConfig has to go first.
    std::filesystem::remove(path);
    c.make(path);
    ProcessResult result = Run({"policy-show", "myapp"});
    EXPECT_EQ(result.out, "configuration error: " + path + ": not a regular file\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 1);
    // Removes the link and not /dev/zero. A pipe left here could block the next case when it
    // writes its configuration.
    std::filesystem::remove_all(path);
  }
}

TEST_F(HostileLoginTest, ASignalDuringTheSaveLeavesNoTemporaryFile) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    work_.WriteFile("policy.json", R"({"old": "policy"})");
    ProcessOptions save = Options({"policy-create"});
    save.stdinText = std::string(kCreateAnswers) + "policy.json\n";
    // The signal arrives while the new content is flushed to disk.
    save.env["LD_PRELOAD"] = AS_RAISE_AT_FSYNC;
    save.env["AS_TEST_RAISE_AT_FSYNC"] = std::to_string(signal);
    // AddressSanitizer by default refuses to start when another library is loaded ahead of its
    // runtime, as LD_PRELOAD does here; this turns that check off.
    save.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    ProcessResult result = test_support::RunAutoScaling(save);
    // The shell's convention for an end by signal: 130 for SIGINT (2), 143 for SIGTERM (15).
    EXPECT_EQ(result.status, 128 + signal) << result.err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(work_.Path())) {
      left.push_back(entry.path().filename().string());
    }
    // directory_iterator has no fixed order. The full list is compared, so a leftover shows
    // whatever its name.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ca.pem", "policy.json"}));
    const std::string saved = work_.ReadFile("policy.json");
    // Either content may win, depending on how far the save had come, but it has to be whole.
    EXPECT_TRUE(saved == R"({"old": "policy"})" || isPolicyDocument(saved)) << saved;
  }
}

TEST_F(HostileLoginTest, AFileInADirectoryTheUserMayNotWriteIsWrittenInPlace) {
  if (std::optional<std::string> reason = NoRunsAsUser()) GTEST_SKIP() << *reason;
  GiveConfigurationToUser();
  const std::string directory = work_.Join("shared-by-root");  // root's, 0755
  std::filesystem::create_directory(directory);
  chmod(directory.c_str(), 0755);
  const std::string path = directory + "/policy.json";
  const std::string old = R"({"old": "policy"})";
  struct Case {
    const char* name;
    std::string limit;  // a shell command before the run
    int status;
    std::string said;  // in the output
  };
  // Under ulimit -f 0 a write that needs room raises SIGXFSZ, which by default kills the process.
  // Status 1 with "File too large" shows that the run got the error instead and reported it.
  const Case cases[] = {
      {"written", "", 0, ""},
      // No room for the new content: the old content stays whole.
      {"no room", "ulimit -f 0", 1,
       "Failed to save policy file '" + path + "'. Error: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    work_.WriteFile("shared-by-root/policy.json", old);
    chown(path.c_str(), kUser, kUser);
    chmod(path.c_str(), 0640);
    // The same inode afterwards proves that the content was written into the existing file; a
    // temporary file renamed over it would bring a new one.
    const ino_t inode = lstatOf(path).st_ino;
    ProcessOptions save = Options({"policy-create"});
    save.stdinText = std::string(kCreateAnswers) + path + "\n";
    ProcessResult result = RunAsUser(save, c.limit);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    // An empty text is found at position 0, so this checks nothing in the "written" case.
    EXPECT_NE(result.out.find(c.said), std::string::npos) << result.out;
    const std::string saved = work_.ReadFile("shared-by-root/policy.json");
    EXPECT_TRUE(c.status == 0 ? isPolicyDocument(saved) : saved == old) << saved;
    const struct stat info = lstatOf(path);
    EXPECT_EQ(info.st_ino, inode);
    EXPECT_EQ(info.st_uid, kUser);
    // The mask drops the file type, which st_mode also holds, and keeps the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Counts the entries: 1 is policy.json alone, with no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                            std::filesystem::directory_iterator()),
              1);
  }
}

TEST_F(HostileLoginTest, ALinkOfAnotherUserInAStickyDirectoryIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make links of other users";
  const std::string victim = work_.Join("victim.json");
  const std::string directory = work_.Join("tmp");
  const std::string link = directory + "/policy.json";
  struct Case {
    const char* name;
    mode_t directoryMode;
    uid_t directoryOwner;
    uid_t linkOwner;
    bool followed;
  };
  // The run is root's. A link is refused only if the directory is both sticky and writable for
  // everyone and the link belongs neither to root nor to the directory's owner. The first case
  // meets all of that; each other case changes one condition, such as 01775, which lacks the write
  // bit for others.
  const Case cases[] = {
      {"another user's link in a sticky shared directory", 01777, 0, kUser, false},
      {"root's own link there", 01777, 0, 0, true},
      {"the directory owner's link", 01777, kUser, kUser, true},
      {"a directory without the sticky bit", 0777, 0, kUser, true},
      {"a sticky directory not everyone may write", 01775, 0, kOtherUser, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    work_.WriteFile("victim.json", "root's own file");
    std::filesystem::remove_all(directory);
    std::filesystem::create_directory(directory);
    chown(directory.c_str(), c.directoryOwner, c.directoryOwner);
    // create_directory is subject to the umask, so the exact mode, sticky bit included, is set
    // afterwards.
    chmod(directory.c_str(), c.directoryMode);
    // A relative target is resolved from the link's own directory, so tmp/policy.json leads to
    // victim.json in work_.
    std::filesystem::create_symlink("../victim.json", link);
    // A plain chown would follow the link and change the owner of victim.json.
    lchown(link.c_str(), c.linkOwner, c.linkOwner);
    ProcessOptions save = Options({"policy-create"});
    save.stdinText = std::string(kCreateAnswers) + link + "\n";
    ProcessResult result = test_support::RunAutoScaling(save);
    // Holds in every case: even a followed link stays a link, and the new content goes to its
    // target.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    if (c.followed) {
      EXPECT_EQ(result.status, 0) << result.out << result.err;
      EXPECT_TRUE(isPolicyDocument(work_.ReadFile("victim.json")));
      continue;
    }
    EXPECT_NE(result.out.find("Failed to save policy file '" + link +
                              "'. Error: Permission denied (a link of another user in a sticky "
                              "directory that everyone may write is not followed)"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.status, 1);  // asked again until the input ended
    EXPECT_EQ(work_.ReadFile("victim.json"), "root's own file");
  }
}

}  // namespace
