/*
 * Presents two configuration files, the core file and the Cloud Foundry file, as one ReadWriter.
 * The factories at the end build one record per file over its persistor and give both to the
 * repository, which forwards calls to the record that holds the value. Clearing the session,
 * unsetting the API and a few shared settings touch both files, and the repository then updates
 * the core file first. Tokens take their own route: they are set by file key through SetRaw, or
 * renewed through UpdateRaw. Identity details are not stored but decoded from the current token on
 * each call.
 */
#include "sdk/tarvenn/configuration/core_config.h"

#include <algorithm>
#include <utility>

#include "sdk/common/strings.h"
#include "sdk/tarvenn/client_credentials.h"
#include "sdk/tarvenn/configuration/cf_config_data.h"
#include "sdk/tarvenn/configuration/config_helpers.h"
#include "sdk/tarvenn/configuration/host_file_record.h"
#include "sdk/tarvenn/configuration/persistor.h"
#include "sdk/tarvenn/configuration/tn_config_data.h"
#include "sdk/tarvenn/configuration/token_info.h"
#include "sdk/tarvenn/version.h"

namespace sdk::tarvenn::configuration {
namespace {

using common::types::Timestamp;

// The plugin repository preset in the defaults when the CF file does not exist yet.
constexpr std::string_view kCFCommunityName = "CF-Community";
constexpr std::string_view kCFCommunityURL = "https://plugins.cloudfoundry.org";

using coreRecord = HostFileRecord<TNConfigData>;
using cfRecord = HostFileRecord<CFConfigData>;

// The token pair of `record` renewed from what its file holds now.
template <class Data>
common::Result<TokenPair> renewTokens(HostFileRecord<Data>& record, std::string Data::*accessToken,
                                      std::string_view accessKey, std::string Data::*refreshToken,
                                      std::string_view refreshKey, const TokenRenewal& renew) {
  using Record = HostFileRecord<Data>;
  // Holds the two member pointers by value, which lets the same template serve the IAM fields of
  // the core file and the UAA fields of the CF file.
  auto pairOf = [=](const Data& onDisk) {
    return TokenPair{onDisk.*accessToken, onDisk.*refreshToken};
  };
  // Stays an empty function when the caller gave no Keep, so that UpdateRaw can see there is none;
  // wrapping it regardless would hide that.
  typename Record::RawKeep keep;
  if (renew.Keep) keep = [&](const Data& onDisk) { return renew.Keep(pairOf(onDisk)); };
  // The order is access token, then refresh token in three places: this field list, the vector the
  // lambda returns and the indexes read at the end. If one of them differed, the two tokens would
  // change places without any compile error, as both are strings.
  typename Record::RawValues values =
      record.UpdateRaw({{accessToken, accessKey}, {refreshToken, refreshKey}}, keep,
                       [&](const Data& onDisk) -> typename Record::RawValues {
                         // Renew is given the pair passed in from the file, not one its caller
                         // read earlier, which may be out of date.
                         common::Result<TokenPair> renewed = renew.Renew(pairOf(onDisk));
                         // A failed renewal becomes the lambda's own error, so it offers no values
                         // to store.
                         if (!renewed) return std::unexpected(std::move(renewed.error()));
                         return std::vector<std::string>{std::move(renewed->AccessToken),
                                                         std::move(renewed->RefreshToken)};
                       });
  if (!values) return std::unexpected(std::move(values.error()));
  return TokenPair{std::move((*values)[0]), std::move((*values)[1])};
}

// The CF file's operations.
class cfFileConfig : public CFConfig {
 public:
  // Keeps only a reference, so the record must outlive this object.
  explicit cfFileConfig(cfRecord& record) : record_(record) {}

  std::string APIEndpoint() const override { return record_.Field(&CFConfigData::Target); }
  std::string APIVersion() const override { return record_.Field(&CFConfigData::APIVersion); }
  std::string AuthenticationEndpoint() const override {
    return record_.Field(&CFConfigData::AuthorizationEndpoint);
  }
  // Ends the login but keeps the endpoints, the API version and the SSH client, so a new login can
  // go to the same target. All five fields change in one Set, and a reader of the record is not
  // shown a token without its organization halfway through.
  void ClearSession() override {
    record_.Set([](CFConfigData& data) {
      data.AccessToken.clear();
      data.RefreshToken.clear();
      data.OrganizationFields = {};
      data.SpaceFields = {};
      data.LoginAt = Timestamp();
    });
  }
  models::OrganizationFields CurrentOrganization() const override {
    return record_.Field(&CFConfigData::OrganizationFields);
  }
  models::SpaceFields CurrentSpace() const override {
    return record_.Field(&CFConfigData::SpaceFields);
  }
  std::string DopplerEndpoint() const override {
    return record_.Field(&CFConfigData::DopplerEndpoint);
  }
  // Needs both values: after SetAPIEndpoint alone the answer is still false, and it turns true
  // once SetAPIVersion has stored a version too. Reading them in one Get compares values of the
  // same state.
  bool HasAPIEndpoint() const override {
    return record_.Get(
        [](const CFConfigData& data) { return !data.APIVersion.empty() && !data.Target.empty(); });
  }
  // An organization with a GUID but no name, or the reverse, does not count as targeted; the same
  // holds for the space below.
  bool HasTargetedOrganization() const override {
    return record_.Get([](const CFConfigData& data) {
      return !data.OrganizationFields.GUID.empty() && !data.OrganizationFields.Name.empty();
    });
  }
  bool HasTargetedSpace() const override {
    return record_.Get([](const CFConfigData& data) {
      return !data.SpaceFields.GUID.empty() && !data.SpaceFields.Name.empty();
    });
  }
  // Only the presence of a token counts; it is not decoded here, so its expiry has no influence.
  bool IsLoggedIn() const override { return !UAAToken().empty(); }
  std::string LoggregatorEndpoint() const override {
    return record_.Field(&CFConfigData::LoggregatorEndpoint);
  }
  Timestamp LoginAt() const override { return record_.Field(&CFConfigData::LoginAt); }
  std::string MinCFCLIVersion() const override {
    return record_.Field(&CFConfigData::MinCLIVersion);
  }
  std::string MinRecommendedCFCLIVersion() const override {
    return record_.Field(&CFConfigData::MinRecommendedCLIVersion);
  }
  std::string RoutingAPIEndpoint() const override {
    return record_.Field(&CFConfigData::RoutingAPIEndpoint);
  }
  std::string SSHOAuthClient() const override {
    return record_.Field(&CFConfigData::SSHOAuthClient);
  }
  void SetAPIEndpoint(std::string endpoint) override {
    record_.SetField(&CFConfigData::Target, std::move(endpoint));
  }
  void SetAPIVersion(std::string version) override {
    record_.SetField(&CFConfigData::APIVersion, std::move(version));
  }
  void SetAuthenticationEndpoint(std::string endpoint) override {
    record_.SetField(&CFConfigData::AuthorizationEndpoint, std::move(endpoint));
  }
  void SetDopplerEndpoint(std::string endpoint) override {
    record_.SetField(&CFConfigData::DopplerEndpoint, std::move(endpoint));
  }
  void SetLoggregatorEndpoint(std::string endpoint) override {
    record_.SetField(&CFConfigData::LoggregatorEndpoint, std::move(endpoint));
  }
  void SetLoginAt(Timestamp loginAt) override { record_.SetField(&CFConfigData::LoginAt, loginAt); }
  void SetMinCFCLIVersion(std::string version) override {
    record_.SetField(&CFConfigData::MinCLIVersion, std::move(version));
  }
  void SetMinRecommendedCFCLIVersion(std::string version) override {
    record_.SetField(&CFConfigData::MinRecommendedCLIVersion, std::move(version));
  }
  void SetOrganization(models::OrganizationFields organization) override {
    record_.SetField(&CFConfigData::OrganizationFields, std::move(organization));
  }
  void SetRoutingAPIEndpoint(std::string endpoint) override {
    record_.SetField(&CFConfigData::RoutingAPIEndpoint, std::move(endpoint));
  }
  void SetSSHOAuthClient(std::string client) override {
    record_.SetField(&CFConfigData::SSHOAuthClient, std::move(client));
  }
  void SetSpace(models::SpaceFields space) override {
    record_.SetField(&CFConfigData::SpaceFields, std::move(space));
  }
  void SetUAAEndpoint(std::string endpoint) override {
    record_.SetField(&CFConfigData::UaaEndpoint, std::move(endpoint));
  }
  // Tokens go through SetRaw with the key spelled out. The key must equal the one in
  // CFConfigData::JsonFields, or the value would be stored under a name that reading does not look
  // for.
  void SetUAARefreshToken(std::string token) override {
    record_.SetRaw(&CFConfigData::RefreshToken, "RefreshToken", std::move(token));
  }
  void SetUAAToken(std::string token) override {
    record_.SetRaw(&CFConfigData::AccessToken, "AccessToken", std::move(token));
  }
  // The keys are the same as in the two token setters above, and each must stay beside its own
  // member.
  common::Result<TokenPair> RenewUAATokens(const TokenRenewal& renew) override {
    return renewTokens(record_, &CFConfigData::AccessToken, "AccessToken",
                       &CFConfigData::RefreshToken, "RefreshToken", renew);
  }
  std::string UAAEndpoint() const override { return record_.Field(&CFConfigData::UaaEndpoint); }
  std::string UAARefreshToken() const override {
    return record_.Field(&CFConfigData::RefreshToken);
  }
  std::string UAAToken() const override { return record_.Field(&CFConfigData::AccessToken); }
  // Forgets where the API is but keeps the tokens, organization, space and login time, which
  // ClearSession handles. Afterwards HasAPIEndpoint is false, since Target and APIVersion are both
  // empty.
  void UnsetAPI() override {
    record_.Set([](CFConfigData& data) {
      data.APIVersion.clear();
      data.Target.clear();
      data.AuthorizationEndpoint.clear();
      data.UaaEndpoint.clear();
      data.RoutingAPIEndpoint.clear();
      data.LoggregatorEndpoint.clear();
      data.DopplerEndpoint.clear();
    });
  }
  // Decodes the token anew on each call, so the answer follows the latest SetUAAToken with nothing
  // else to update. The two getters below work the same way.
  std::string UserEmail() const override { return NewUAATokenInfo(UAAToken()).Email; }
  std::string UserGUID() const override { return NewUAATokenInfo(UAAToken()).UserGUID; }
  std::string Username() const override { return NewUAATokenInfo(UAAToken()).Username; }

  // Kept in step with the core file by the repository; not part of CFConfig.
  void SetSSLDisabled(bool disabled) { record_.SetField(&CFConfigData::SSLDisabled, disabled); }
  void SetTrace(std::string trace) { record_.SetField(&CFConfigData::Trace, std::move(trace)); }
  void SetColorEnabled(std::string enabled) {
    record_.SetField(&CFConfigData::ColorEnabled, std::move(enabled));
  }
  void SetLocale(std::string locale) { record_.SetField(&CFConfigData::Locale, std::move(locale)); }

 protected:
  cfRecord& record_;
};

// The CF side as the repository hands it out: unsetting the API also
// clears the core file's MERO target.
class linkedCFFileConfig final : public cfFileConfig {
 public:
  // Both records are held by reference and belong to the repository.
  linkedCFFileConfig(cfRecord& cf, coreRecord& core) : cfFileConfig(cf), core_(core) {}

  // A MERO target means nothing without a CF API, so both core fields go with it. The base version
  // is named explicitly; a plain UnsetAPI() here would call this override again without end.
  void UnsetAPI() override {
    cfFileConfig::UnsetAPI();
    core_.SetField(&TNConfigData::MEROEnvID, std::string());
    core_.SetField(&TNConfigData::MEROTargeted, false);
  }

 private:
  coreRecord& core_;
};

// Owns both records and the CF view over them. Values of the core file are answered here directly,
// while those of the CF file go through cfSide_, the same object that CFConfig() hands out.
class hostFilesRepository final : public ReadWriter {
 public:
  hostFilesRepository(std::unique_ptr<coreRecord> core, std::unique_ptr<cfRecord> cf)
      : core_(std::move(core)), cf_(std::move(cf)), cfSide_(*cf_, *core_) {}

  std::string APIEndpoint() const override { return core_->Field(&TNConfigData::APIEndpoint); }
  // The reference points into this repository and must not be used after it is destroyed. Since
  // UnsetAPI is virtual, callers get the linked version, which also resets the MERO fields.
  configuration::CFConfig& CFConfig() override { return cfSide_; }
  std::string MEROEnvID() const override { return core_->Field(&TNConfigData::MEROEnvID); }
  std::string CLIInfoEndpoint() const override {
    return core_->Field(&TNConfigData::CLIInfoEndpoint);
  }
  bool CheckCLIVersionDisabled() const override {
    return core_->Field(&TNConfigData::CheckCLIVersionDisabled);
  }
  // Logs out of both sides. Endpoints, region, plugin repositories and display settings remain, so
  // only the login and what was chosen under it are lost.
  void ClearSession() override {
    core_->Set([](TNConfigData& data) {
      data.IAMToken.clear();
      data.IAMRefreshToken.clear();
      data.Account = {};
      data.ResourceGroup = {};
      data.LoginAt = Timestamp();
    });
    cfSide_.ClearSession();
  }
  std::string CloudName() const override { return core_->Field(&TNConfigData::CloudName); }
  std::string CloudType() const override { return core_->Field(&TNConfigData::CloudType); }
  std::string ColorEnabled() const override { return core_->Field(&TNConfigData::ColorEnabled); }
  std::string ConsoleEndpoint() const override {
    return core_->Field(&TNConfigData::ConsoleEndpoint);
  }
  models::Account CurrentAccount() const override { return core_->Field(&TNConfigData::Account); }
  // Reads the id and the name in one Get, so they belong to the same region even if SetRegion is
  // called between two reads.
  models::Region CurrentRegion() const override {
    return core_->Get([](const TNConfigData& data) {
      return models::Region{data.RegionID, data.Region};
    });
  }
  models::ResourceGroup CurrentResourceGroup() const override {
    return core_->Field(&TNConfigData::ResourceGroup);
  }
  std::int64_t HTTPTimeout() const override { return core_->Field(&TNConfigData::HTTPTimeout); }
  bool HasAPIEndpoint() const override { return !APIEndpoint().empty(); }
  bool HasTargetedAccount() const override { return !CurrentAccount().GUID.empty(); }
  // The CF file decides this; the core file's own APIEndpoint has no say.
  bool HasTargetedCF() const override { return cfSide_.HasAPIEndpoint(); }
  // This and HasTargetedPublicCF split the targeted case between them. With a CF target, the MERO
  // flag makes exactly one of them true; without one, both are false, whatever the flag says.
  bool HasTargetedMERO() const override { return HasTargetedCF() && merotargeted(); }
  bool HasTargetedPublicCF() const override { return HasTargetedCF() && !merotargeted(); }
  // Tests the name only: a region stored with just an id counts as not targeted.
  bool HasTargetedRegion() const override { return !core_->Field(&TNConfigData::Region).empty(); }
  // Works on one copy of the group, so GUID and name are compared from the same state.
  bool HasTargetedResourceGroup() const override {
    models::ResourceGroup group = CurrentResourceGroup();
    return !group.GUID.empty() && !group.Name.empty();
  }
  std::string IAMEndpoint() const override { return core_->Field(&TNConfigData::IAMEndpoint); }
  std::string IAMID() const override { return NewIAMTokenInfo(IAMToken()).IAMID; }
  std::string IAMRefreshToken() const override {
    return core_->Field(&TNConfigData::IAMRefreshToken);
  }
  std::string IAMToken() const override { return core_->Field(&TNConfigData::IAMToken); }
  std::string KAVAccountID() const override {
    return NewIAMTokenInfo(IAMToken()).Accounts.KAVAccountID;
  }
  // Either login is enough: with an empty IAM token but a stored UAA token the answer is true.
  bool IsLoggedIn() const override { return !IAMToken().empty() || cfSide_.IsLoggedIn(); }
  // The token is read once, so the one found not empty is the one decoded. The subject type must
  // match "ServiceId" exactly, including case.
  bool IsLoggedInWithServiceID() const override {
    std::string token = IAMToken();
    return !token.empty() && NewIAMTokenInfo(token).SubjectType == "ServiceId";
  }
  bool IsSSLDisabled() const override { return core_->Field(&TNConfigData::SSLDisabled); }
  std::string Locale() const override { return core_->Field(&TNConfigData::Locale); }
  Timestamp LoginAt() const override { return core_->Field(&TNConfigData::LoginAt); }
  // Compares names without regard to ASCII case and returns a copy of the first match. With "Repo"
  // and "repo" both stored, in that order, either spelling finds "Repo".
  std::optional<models::PluginRepo> PluginRepo(std::string_view name) const override {
    for (const models::PluginRepo& repo : PluginRepos()) {
      if (common::EqualIgnoringAsciiCase(repo.Name, name)) return repo;
    }
    return std::nullopt;
  }
  // A file without a list and one with an empty list look alike to callers; only the stored
  // optional tells them apart.
  std::vector<models::PluginRepo> PluginRepos() const override {
    return core_->Get([](const TNConfigData& data) {
      return data.PluginRepos.value_or(std::vector<models::PluginRepo>());
    });
  }
  std::string SDKVersion() const override { return core_->Field(&TNConfigData::SDKVersion); }
  void SetAPIEndpoint(std::string endpoint) override {
    core_->SetField(&TNConfigData::APIEndpoint, std::move(endpoint));
  }
  void SetAccount(models::Account account) override {
    core_->SetField(&TNConfigData::Account, std::move(account));
  }
  void SetMEROEnvID(std::string id) override {
    core_->SetField(&TNConfigData::MEROEnvID, std::move(id));
  }
  void SetMEROTargeted(bool targeted) override {
    core_->SetField(&TNConfigData::MEROTargeted, targeted);
  }
  void SetCLIInfoEndpoint(std::string endpoint) override {
    core_->SetField(&TNConfigData::CLIInfoEndpoint, std::move(endpoint));
  }
  void SetCheckCLIVersionDisabled(bool disabled) override {
    core_->SetField(&TNConfigData::CheckCLIVersionDisabled, disabled);
  }
  void SetCloudName(std::string name) override {
    core_->SetField(&TNConfigData::CloudName, std::move(name));
  }
  void SetCloudType(std::string type) override {
    core_->SetField(&TNConfigData::CloudType, std::move(type));
  }
  // Stored in both files. The core record gets a copy and the CF record the moved string, so the
  // order matters: moving first would leave the core file with an unspecified value. SetLocale and
  // SetTrace follow the same pattern.
  void SetColorEnabled(std::string enabled) override {
    core_->SetField(&TNConfigData::ColorEnabled, enabled);
    cfSide_.SetColorEnabled(std::move(enabled));
  }
  void SetConsoleEndpoint(std::string endpoint) override {
    core_->SetField(&TNConfigData::ConsoleEndpoint, std::move(endpoint));
  }
  void SetHTTPTimeout(std::int64_t timeout) override {
    core_->SetField(&TNConfigData::HTTPTimeout, timeout);
  }
  void SetIAMEndpoint(std::string endpoint) override {
    core_->SetField(&TNConfigData::IAMEndpoint, std::move(endpoint));
  }
  // Written by key like the UAA tokens; the key has to be the one under which TNConfigData reads
  // the member.
  void SetIAMRefreshToken(std::string token) override {
    core_->SetRaw(&TNConfigData::IAMRefreshToken, "IAMRefreshToken", std::move(token));
  }
  void SetIAMToken(std::string token) override {
    core_->SetRaw(&TNConfigData::IAMToken, "IAMToken", std::move(token));
  }
  // Shares renewTokens with the CF side, on the core record and with the IAM fields and keys.
  common::Result<TokenPair> RenewIAMTokens(const TokenRenewal& renew) override {
    return renewTokens(*core_, &TNConfigData::IAMToken, "IAMToken", &TNConfigData::IAMRefreshToken,
                       "IAMRefreshToken", renew);
  }
  void SetLocale(std::string locale) override {
    core_->SetField(&TNConfigData::Locale, locale);
    cfSide_.SetLocale(std::move(locale));
  }
  void SetLoginAt(Timestamp loginAt) override { core_->SetField(&TNConfigData::LoginAt, loginAt); }
  // Appends without looking for an existing name, so adding the same repository twice stores two
  // entries. The list is created on first use, as it may be absent.
  void SetPluginRepo(models::PluginRepo repo) override {
    core_->Set([&](TNConfigData& data) {
      if (!data.PluginRepos) data.PluginRepos.emplace();
      // Moves the argument out, so this lambda can be applied only once.
      data.PluginRepos->push_back(std::move(repo));
    });
  }
  // The region's MCCPID is stored as RegionID and its name as Region, the reverse of what
  // CurrentRegion puts together. Both change in one Set, so id and name stay a pair.
  void SetRegion(models::Region region) override {
    core_->Set([&](TNConfigData& data) {
      data.Region = std::move(region.Name);
      data.RegionID = std::move(region.MCCPID);
    });
  }
  void SetResourceGroup(models::ResourceGroup group) override {
    core_->SetField(&TNConfigData::ResourceGroup, std::move(group));
  }
  void SetSSLDisabled(bool disabled) override {
    core_->SetField(&TNConfigData::SSLDisabled, disabled);
    cfSide_.SetSSLDisabled(disabled);
  }
  void SetTrace(std::string trace) override {
    core_->SetField(&TNConfigData::Trace, trace);
    cfSide_.SetTrace(std::move(trace));
  }
  // Stored as a plain count of nanoseconds: 30 minutes become 1800000000000. The getters turn the
  // number back into a duration, so both ends must keep this unit.
  void SetUpdateCheckInterval(std::chrono::nanoseconds interval) override {
    core_->SetField(&TNConfigData::UpdateCheckInterval, interval.count());
  }
  void SetUpdateNotificationInterval(std::chrono::nanoseconds interval) override {
    core_->SetField(&TNConfigData::UpdateNotificationInterval, interval.count());
  }
  void SetUpdateRetryCheckInterval(std::chrono::nanoseconds interval) override {
    core_->SetField(&TNConfigData::UpdateRetryCheckInterval, interval.count());
  }
  void SetUsageStatsDisabled(bool disabled) override {
    core_->SetField(&TNConfigData::UsageStatsDisabled, disabled);
  }
  std::string Trace() const override { return core_->Field(&TNConfigData::Trace); }
  // Forgets the cloud, region and endpoints of the core file, then the CF side's API. The IAM
  // tokens, account and resource group stay; ClearSession is the call that drops those.
  void UnsetAPI() override {
    core_->Set([](TNConfigData& data) {
      data.APIEndpoint.clear();
      data.Region.clear();
      data.RegionID.clear();
      data.ConsoleEndpoint.clear();
      data.IAMEndpoint.clear();
      data.CloudName.clear();
      data.CloudType.clear();
    });
    SetMEROTargeted(false);
    SetMEROEnvID("");
    // Goes through the linked CF side, so the CF endpoints are cleared in the other file too.
    cfSide_.UnsetAPI();
  }
  // Removes the first match only, with the same comparison as PluginRepo. If "Repo" and "repo" are
  // stored, one call with "REPO" erases "Repo" and the next lookup finds "repo". An absent list or
  // an unknown name leaves the data as it was.
  void UnsetPluginRepo(std::string_view name) override {
    core_->Set([&](TNConfigData& data) {
      if (!data.PluginRepos) return;
      auto found = std::find_if(data.PluginRepos->begin(), data.PluginRepos->end(),
                                [&](const models::PluginRepo& repo) {
                                  return common::EqualIgnoringAsciiCase(repo.Name, name);
                                });
      // The check is needed because erasing the end iterator is undefined.
      if (found != data.PluginRepos->end()) data.PluginRepos->erase(found);
    });
  }
  std::chrono::nanoseconds UpdateCheckInterval() const override {
    return std::chrono::nanoseconds(core_->Field(&TNConfigData::UpdateCheckInterval));
  }
  std::chrono::nanoseconds UpdateNotificationInterval() const override {
    return std::chrono::nanoseconds(core_->Field(&TNConfigData::UpdateNotificationInterval));
  }
  std::chrono::nanoseconds UpdateRetryCheckInterval() const override {
    return std::chrono::nanoseconds(core_->Field(&TNConfigData::UpdateRetryCheckInterval));
  }
  bool UsageStatsDisabled() const override {
    return core_->Field(&TNConfigData::UsageStatsDisabled);
  }
  // Falls back to the token's subject when it carries no email, so that there is still something
  // to show for such a login.
  std::string UserDisplayText() const override {
    IAMTokenInfo info = NewIAMTokenInfo(IAMToken());
    return info.UserEmail.empty() ? info.Subject : info.UserEmail;
  }
  // The IAM token has precedence; the UAA token is decoded only when the first gives no email.
  std::string UserEmail() const override {
    std::string email = NewIAMTokenInfo(IAMToken()).UserEmail;
    return email.empty() ? cfSide_.UserEmail() : email;
  }

 private:
  bool merotargeted() const { return core_->Field(&TNConfigData::MEROTargeted); }

  // Declared before cfSide_ because members are built in this order: cfSide_ takes references to
  // both records, so they must exist first. Destruction runs in reverse, so the view goes before
  // what it refers to.
  std::unique_ptr<coreRecord> core_;
  std::unique_ptr<cfRecord> cf_;
  linkedCFFileConfig cfSide_;
};

}  // namespace

// Resolves both paths once, at this call; a later change of the environment does not move an
// existing repository.
std::unique_ptr<ReadWriter> NewCoreConfig(OnError onError,
                                          const common::file_helpers::LockWait& lockWait) {
  // The CF path comes first. Both are strings, so exchanging them would compile and make each
  // record read the other's file.
  return NewCoreConfigFromPath(CFConfigFilePath(), ConfigFilePath(), std::move(onError), lockWait);
}

// Each file gets its own DiskPersistor, and both are given the same lock wait.
std::unique_ptr<ReadWriter> NewCoreConfigFromPath(std::string cfConfigPath,
                                                  std::string coreConfigPath, OnError onError,
                                                  const common::file_helpers::LockWait& lockWait) {
  return NewCoreConfigFromPersistor(
      std::make_unique<DiskPersistor>(std::move(cfConfigPath), lockWait),
      std::make_unique<DiskPersistor>(std::move(coreConfigPath), lockWait), std::move(onError));
}

// Takes over both persistors, neither of which may be null: the CF one is asked at once whether
// its file exists. Note that the CF persistor comes first here, while the repository's constructor
// takes the core record first.
std::unique_ptr<ReadWriter> NewCoreConfigFromPersistor(std::unique_ptr<Persistor> cfPersistor,
                                                       std::unique_ptr<Persistor> corePersistor,
                                                       OnError onError) {
  // The values the CF record starts from; only the client id is always preset, while the client
  // secret field is left empty.
  CFConfigData cfDefaults;
  cfDefaults.UAAOAuthClient = std::string(UAAClientID());
  // Asked before the persistor is moved into its record, as the pointer is null afterwards. The
  // preset depends on the file being missing, so a user who removed the community repository from
  // an existing file does not get it back through these defaults.
  if (!cfPersistor->Exists()) {
    cfDefaults.PluginRepos = std::vector<models::PluginRepo>{
        {std::string(kCFCommunityName), std::string(kCFCommunityURL)}};
  }
  // Every full write of the core file stamps the SDK's version into it.
  auto core = std::make_unique<coreRecord>(
      TNConfigData(), std::move(corePersistor), onError,
      [](TNConfigData& data) { data.SDKVersion = kSDKVersion.String(); });
  // Built after the core record because it moves onError away, of which the core record was given
  // a copy. It gets no stamping function, so the SDK version goes into the core file alone.
  auto cf = std::make_unique<cfRecord>(std::move(cfDefaults), std::move(cfPersistor), onError);
  return std::make_unique<hostFilesRepository>(std::move(core), std::move(cf));
}

}  // namespace sdk::tarvenn::configuration
