/*
 * Writes a logged-in state to disk as two JSON files. WriteHostConfig creates the directories,
 * builds the documents with coreFile and cfFile, and saves each through writeFile. The helpers
 * that touch the disk return an error text, with an empty optional meaning success, and the first
 * error ends the work. What was written before that point stays in place.
 */
#include "sandbox/server/host_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

namespace sandbox {
namespace {

using nlohmann::ordered_json;

// The trailing Z is literal text, which is correct only because gmtime_r fills in UTC. The result
// has 20 characters, well within the buffer.
std::string nowRfc3339() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::optional<std::string> makeDirectory(const std::string& path) {
  // An existing path counts as success, so a second run can reuse the directory, which then keeps
  // the mode it had. Only the last part of the path is created; its parent must exist.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return "cannot create directory '" + path + "': " + std::strerror(errno);
  }
  return std::nullopt;
}

std::optional<std::string> writeFile(const std::string& path, const std::string& text) {
  // The mode given here applies only when the file is created. O_TRUNC drops the old content, so a
  // shorter document leaves no tail of a longer one.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot write '" + path + "': " + std::strerror(errno);
  // An existing file keeps its mode on open; tokens are for the owner only.
  ::fchmod(fd, 0600);
  std::size_t written = 0;
  while (written < text.size()) {
    // write may take fewer bytes than offered: if 10 of 25 are taken, the next round offers the 15
    // that start at offset 10. An interrupted call wrote nothing and is simply repeated.
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before close, which could overwrite errno.
      std::string message = "cannot write '" + path + "': " + std::strerror(errno);
      ::close(fd);
      return message;
    }
    written += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only on close, so its result counts as well.
  if (::close(fd) != 0) return "cannot write '" + path + "': " + std::strerror(errno);
  return std::nullopt;
}

// Carries no tokens: the IAM fields stay empty and the login lives in the other file. ordered_json
// keeps the keys in the order written here. Note that SSLDisabled is the negation of
// options.sslVerify.
ordered_json coreFile(const std::string& url, const Options& options, const std::string& loginAt) {
  return {{"APIEndpoint", url},
          {"ConsoleEndpoint", url},
          {"CloudType", "public"},
          {"CloudName", "as-sandbox"},
          {"Region", "sandbox"},
          {"RegionID", "sandbox"},
          {"IAMEndpoint", url},
          {"IAMToken", ""},
          {"IAMRefreshToken", ""},
          {"Account", {{"GUID", ""}, {"Name", ""}, {"Owner", ""}}},
          {"ResourceGroup",
           {{"GUID", ""}, {"Name", ""}, {"State", ""}, {"Default", false}, {"QuotaID", ""}}},
          {"LoginAt", loginAt},
          {"MEROTargeted", false},
          {"MEROEnvID", ""},
          {"PluginRepos", nullptr},
          {"SSLDisabled", !options.sslVerify},
          {"Locale", options.locale},
          {"Trace", options.trace},
          {"ColorEnabled", ""},
          {"HTTPTimeout", 0},
          {"CLIInfoEndpoint", ""},
          {"CheckCLIVersionDisabled", true},
          {"UsageStatsDisabled", true},
          {"SDKVersion", "0.3.0"},
          {"UpdateCheckInterval", 0},
          {"UpdateRetryCheckInterval", 0},
          {"UpdateNotificationInterval", 0}};
}

// Sends every endpoint that is filled in to the one sandbox URL, and takes the client,
// organization and space names from the options. The access token is stored with its "bearer "
// prefix, the refresh token as it is.
ordered_json cfFile(const std::string& url, const TokenPair& tokens, const Options& options,
                    const std::string& loginAt) {
  ordered_json quota = {{"name", "default"},           {"memory_limit", 102400},
                        {"instance_memory_limit", -1}, {"total_routes", 1000},
                        {"total_services", 100},       {"non_basic_services_allowed", true},
                        {"app_instance_limit", -1}};
  return {
      {"ConfigVersion", 3},
      {"Target", url},
      {"APIVersion", "2.164.0"},
      {"AuthorizationEndpoint", url},
      {"LoggregatorEndpoint", ""},
      {"DopplerEndpoint", ""},
      {"UaaEndpoint", url},
      {"RoutingAPIEndpoint", ""},
      {"LoginAt", loginAt},
      {"AccessToken", "bearer " + tokens.accessToken},
      {"RefreshToken", tokens.refreshToken},
      {"UAAOAuthClient", options.clientId},
      {"UAAOAuthClientSecret", options.clientSecret},
      {"SSHOAuthClient", "ssh-proxy"},
      {"OrganizationFields",
       {{"GUID", "3b1f8a9c-7d2e-4c5b-8f6a-1e9d0c2b4a77"},
        {"Name", options.orgName},
        {"QuotaDefinition", quota}}},
      {"SpaceFields",
       {{"GUID", options.spaceGuid}, {"Name", options.spaceName}, {"AllowSSH", true}}},
      {"SSLDisabled", !options.sslVerify},
      {"AsyncTimeout", 0},
      {"Trace", ""},
      {"ColorEnabled", ""},
      {"Locale", ""},
      {"PluginRepos", {{{"Name", "CF-Community"}, {"URL", "https://plugins.cloudfoundry.org"}}}},
      {"MinCLIVersion", ""},
      {"MinRecommendedCLIVersion", ""}};
}

}  // namespace

std::optional<std::string> WriteHostConfig(const std::string& directory, const std::string& url,
                                           const TokenPair& tokens, const Options& options) {
  // Taken once, so that both files carry the same login time even if the clock ticks between the
  // writes.
  const std::string loginAt = nowRfc3339();
  const std::string cfDirectory = directory + "/.cf";
  // The outer directory has to come first, because mkdir does not create parents and .cf lies
  // inside it.
  if (auto problem = makeDirectory(directory)) return problem;
  if (auto problem = makeDirectory(cfDirectory)) return problem;
  if (auto problem =
          writeFile(directory + "/config.json", coreFile(url, options, loginAt).dump(2))) {
    return problem;
  }
  // The result of the last write is passed on directly: nothing on success, otherwise its message.
  return writeFile(cfDirectory + "/config.json", cfFile(url, tokens, options, loginAt).dump(2));
}

}  // namespace sandbox
