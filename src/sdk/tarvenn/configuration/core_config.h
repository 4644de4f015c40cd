#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/error.h"
#include "sdk/common/file_helpers/file_lock.h"
#include "sdk/common/types/timestamp.h"
#include "sdk/tarvenn/models/models.h"

namespace sdk::tarvenn::configuration {

class Persistor;

// Receives every load or save error of a host configuration file, with the
// underlying reason in its message (file-system or decoder text). It may
// throw (the plug-in's handler aborts); otherwise the operation goes on with
// the values in memory.
using OnError = std::function<void(const common::Error&)>;

// An access token (token type, a blank, the token) and its refresh token.
struct TokenPair {
  std::string AccessToken;
  std::string RefreshToken;
};

// A token refresh, decided from the pair a host file holds now. `Keep` tells
// whether that pair serves as it is (another process has renewed it
// meanwhile); it may be empty (never). Otherwise `Renew` makes the new pair
// to store, or fails.
struct TokenRenewal {
  std::function<bool(const TokenPair& stored)> Keep;
  std::function<common::Result<TokenPair>(const TokenPair& stored)> Renew;
};

// The Cloud Foundry configuration file.
//
// Each host file is read once, at the first operation on it (getter or
// setter), under a reader-writer lock; later changes by other processes are
// not seen. A missing file and its directory are created with the defaults
// at that point (directory 0700, file 0600). A read error goes to OnError
// and leaves the file on disk untouched. Setters write the file at once:
// a full write replaces it with exactly the modelled keys; the token setters
// do a raw write, which keeps every key of the file, modelled or not.
class CFConfig {
 public:
  virtual ~CFConfig() = default;

  virtual std::string APIEndpoint() const = 0;  // Target
  virtual std::string APIVersion() const = 0;
  virtual std::string AuthenticationEndpoint() const = 0;  // AuthorizationEndpoint
  // Empties AccessToken, RefreshToken, the organization and the space, and
  // sets LoginAt to the zero timestamp.
  virtual void ClearSession() = 0;
  virtual models::OrganizationFields CurrentOrganization() const = 0;
  virtual models::SpaceFields CurrentSpace() const = 0;
  virtual std::string DopplerEndpoint() const = 0;
  virtual bool HasAPIEndpoint() const = 0;  // APIVersion and Target both set
  virtual bool HasTargetedOrganization() const = 0;
  virtual bool HasTargetedSpace() const = 0;  // space GUID and name both set
  virtual bool IsLoggedIn() const = 0;        // AccessToken not empty
  virtual std::string LoggregatorEndpoint() const = 0;
  virtual common::types::Timestamp LoginAt() const = 0;
  virtual std::string MinCFCLIVersion() const = 0;
  virtual std::string MinRecommendedCFCLIVersion() const = 0;
  virtual std::string RoutingAPIEndpoint() const = 0;
  virtual std::string SSHOAuthClient() const = 0;
  virtual void SetAPIEndpoint(std::string endpoint) = 0;
  virtual void SetAPIVersion(std::string version) = 0;
  virtual void SetAuthenticationEndpoint(std::string endpoint) = 0;
  virtual void SetDopplerEndpoint(std::string endpoint) = 0;
  virtual void SetLoggregatorEndpoint(std::string endpoint) = 0;
  virtual void SetLoginAt(common::types::Timestamp loginAt) = 0;
  virtual void SetMinCFCLIVersion(std::string version) = 0;
  virtual void SetMinRecommendedCFCLIVersion(std::string version) = 0;
  virtual void SetOrganization(models::OrganizationFields organization) = 0;
  virtual void SetRoutingAPIEndpoint(std::string endpoint) = 0;
  virtual void SetSSHOAuthClient(std::string client) = 0;
  virtual void SetSpace(models::SpaceFields space) = 0;
  virtual void SetUAAEndpoint(std::string endpoint) = 0;
  virtual void SetUAARefreshToken(std::string token) = 0;  // raw write
  virtual void SetUAAToken(std::string token) = 0;         // raw write
  // A token refresh that never undoes another process's. Re-reads the
  // stored AccessToken and RefreshToken; when `renew.Keep` takes them, they
  // serve, and nothing is locked or written. Otherwise, with the file locked
  // against other processes that do the same (an advisory lock on the file
  // itself, awaited as long as the persistor's LockWait says), re-reads them
  // again and, unless `renew.Keep` takes them now, calls `renew.Renew`,
  // whose pair replaces just these two keys of the file as it is now (a raw
  // write). Either way the pair in effect is returned and is what UAAToken
  // and UAARefreshToken answer from then on. An error of `renew.Renew` is
  // returned and nothing is stored; file errors go to OnError (a read-only
  // file fails before `renew.Renew` is called) and are returned, as is,
  // without OnError, a lock another process holds past the wait limit
  // (ETIMEDOUT in Error::Code()).
  virtual common::Result<TokenPair> RenewUAATokens(const TokenRenewal& renew) = 0;
  virtual std::string UAAEndpoint() const = 0;      // UaaEndpoint
  virtual std::string UAARefreshToken() const = 0;  // RefreshToken
  virtual std::string UAAToken() const = 0;         // AccessToken: token type, blank, token
  // Empties APIVersion, Target and the five endpoints; through the
  // repository also clears the core file's MERO target.
  virtual void UnsetAPI() = 0;
  virtual std::string UserEmail() const = 0;  // claims of AccessToken
  virtual std::string UserGUID() const = 0;
  virtual std::string Username() const = 0;
};

// The repository of the host's two configuration files: the core file's
// operations, with a few that combine both files, and the CF file behind
// CFConfig(). Durations count nanoseconds.
class ReadWriter {
 public:
  virtual ~ReadWriter() = default;

  virtual std::string APIEndpoint() const = 0;
  virtual configuration::CFConfig& CFConfig() = 0;
  virtual std::string MEROEnvID() const = 0;
  virtual std::string CLIInfoEndpoint() const = 0;
  virtual bool CheckCLIVersionDisabled() const = 0;
  virtual void ClearSession() = 0;  // both files
  virtual std::string CloudName() const = 0;
  virtual std::string CloudType() const = 0;
  virtual std::string ColorEnabled() const = 0;
  virtual std::string ConsoleEndpoint() const = 0;
  virtual models::Account CurrentAccount() const = 0;
  virtual models::Region CurrentRegion() const = 0;
  virtual models::ResourceGroup CurrentResourceGroup() const = 0;
  virtual std::int64_t HTTPTimeout() const = 0;
  virtual bool HasAPIEndpoint() const = 0;
  virtual bool HasTargetedAccount() const = 0;
  virtual bool HasTargetedCF() const = 0;
  virtual bool HasTargetedMERO() const = 0;
  virtual bool HasTargetedPublicCF() const = 0;
  virtual bool HasTargetedRegion() const = 0;
  virtual bool HasTargetedResourceGroup() const = 0;
  virtual std::string IAMEndpoint() const = 0;
  virtual std::string IAMID() const = 0;
  virtual std::string IAMRefreshToken() const = 0;
  virtual std::string IAMToken() const = 0;  // token type, blank, token
  virtual std::string KAVAccountID() const = 0;
  // True when the core file holds an IAM token or the CF file a UAA token.
  virtual bool IsLoggedIn() const = 0;
  virtual bool IsLoggedInWithServiceID() const = 0;
  virtual bool IsSSLDisabled() const = 0;
  virtual std::string Locale() const = 0;
  virtual common::types::Timestamp LoginAt() const = 0;
  // The first repository whose name equals `name` ignoring letter case.
  virtual std::optional<models::PluginRepo> PluginRepo(std::string_view name) const = 0;
  virtual std::vector<models::PluginRepo> PluginRepos() const = 0;
  virtual std::string SDKVersion() const = 0;
  virtual void SetAPIEndpoint(std::string endpoint) = 0;
  virtual void SetAccount(models::Account account) = 0;
  virtual void SetMEROEnvID(std::string id) = 0;
  virtual void SetMEROTargeted(bool targeted) = 0;
  virtual void SetCLIInfoEndpoint(std::string endpoint) = 0;
  virtual void SetCheckCLIVersionDisabled(bool disabled) = 0;
  virtual void SetCloudName(std::string name) = 0;
  virtual void SetCloudType(std::string type) = 0;
  virtual void SetColorEnabled(std::string enabled) = 0;  // both files
  virtual void SetConsoleEndpoint(std::string endpoint) = 0;
  virtual void SetHTTPTimeout(std::int64_t timeout) = 0;
  virtual void SetIAMEndpoint(std::string endpoint) = 0;
  virtual void SetIAMRefreshToken(std::string token) = 0;  // raw write
  virtual void SetIAMToken(std::string token) = 0;         // raw write
  // RenewUAATokens for the core file's IAMToken and IAMRefreshToken.
  virtual common::Result<TokenPair> RenewIAMTokens(const TokenRenewal& renew) = 0;
  virtual void SetLocale(std::string locale) = 0;  // both files
  virtual void SetLoginAt(common::types::Timestamp loginAt) = 0;
  virtual void SetPluginRepo(models::PluginRepo repo) = 0;  // appends
  virtual void SetRegion(models::Region region) = 0;
  virtual void SetResourceGroup(models::ResourceGroup group) = 0;
  virtual void SetSSLDisabled(bool disabled) = 0;  // both files
  virtual void SetTrace(std::string trace) = 0;    // both files
  virtual void SetUpdateCheckInterval(std::chrono::nanoseconds interval) = 0;
  virtual void SetUpdateNotificationInterval(std::chrono::nanoseconds interval) = 0;
  virtual void SetUpdateRetryCheckInterval(std::chrono::nanoseconds interval) = 0;
  virtual void SetUsageStatsDisabled(bool disabled) = 0;
  virtual std::string Trace() const = 0;
  virtual void UnsetAPI() = 0;
  virtual void UnsetPluginRepo(std::string_view name) = 0;
  virtual std::chrono::nanoseconds UpdateCheckInterval() const = 0;
  virtual std::chrono::nanoseconds UpdateNotificationInterval() const = 0;
  virtual std::chrono::nanoseconds UpdateRetryCheckInterval() const = 0;
  virtual bool UsageStatsDisabled() const = 0;
  virtual std::string UserDisplayText() const = 0;
  virtual std::string UserEmail() const = 0;
};

// The same operations under the name the host's other callers use.
using Repository = ReadWriter;

// The repository over the files at ConfigFilePath() and CFConfigFilePath(),
// computed once, here. Nothing is read yet. A token refresh waits for
// another process's as `lockWait` says.
std::unique_ptr<ReadWriter> NewCoreConfig(OnError onError,
                                          const common::file_helpers::LockWait& lockWait = {});
std::unique_ptr<ReadWriter> NewCoreConfigFromPath(
    std::string cfConfigPath, std::string coreConfigPath, OnError onError,
    const common::file_helpers::LockWait& lockWait = {});
// Over any two persistors. The CF record starts with the built-in UAA client
// id and, when the CF file does not exist yet, the "CF-Community" plug-in
// repository.
std::unique_ptr<ReadWriter> NewCoreConfigFromPersistor(std::unique_ptr<Persistor> cfPersistor,
                                                       std::unique_ptr<Persistor> corePersistor,
                                                       OnError onError);

}  // namespace sdk::tarvenn::configuration
