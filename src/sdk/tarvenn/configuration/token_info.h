#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sdk/common/types/unix_time.h"

namespace sdk::tarvenn::configuration {

// The claims of a stored access token. Nothing checks the token's
// signature or expiry.

struct AccountsInfo {
  std::string AccountID;
  std::string KAVAccountID;
  bool Valid = false;

  static constexpr std::string_view kJsonName = "AccountsInfo";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("bss", self.AccountID);
    fields("kav", self.KAVAccountID);
    fields("valid", self.Valid);
  }
};

struct IAMTokenInfo {
  std::string IAMID;
  std::string ID;
  std::string RealmID;
  std::string Identifier;
  std::string Firstname;
  std::string Lastname;
  std::string Fullname;
  std::string UserEmail;
  AccountsInfo Accounts;
  std::string Subject;
  std::string SubjectType;
  std::string Issuer;
  std::string GrantType;
  std::string Scope;
  common::types::UnixTime Expiry;
  common::types::UnixTime IssueAt;

  static constexpr std::string_view kJsonName = "IAMTokenInfo";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("iam_id", self.IAMID);
    fields("id", self.ID);
    fields("realmid", self.RealmID);
    fields("identifier", self.Identifier);
    fields("given_name", self.Firstname);
    fields("family_name", self.Lastname);
    fields("name", self.Fullname);
    fields("email", self.UserEmail);
    fields("account", self.Accounts);
    fields("sub", self.Subject);
    fields("sub_type", self.SubjectType);
    fields("iss", self.Issuer);
    fields("grant_type", self.GrantType);
    fields("scope", self.Scope);
    fields("exp", self.Expiry);
    fields("iat", self.IssueAt);
  }
};

struct UAATokenInfo {
  std::string Username;
  std::string Email;
  std::string UserGUID;
  common::types::UnixTime Expiry;
  common::types::UnixTime IssueAt;

  static constexpr std::string_view kJsonName = "UAATokenInfo";
  template <class Self, class Fields>
  static void JsonFields(Self& self, Fields& fields) {
    fields("user_name", self.Username);
    fields("email", self.Email);
    fields("user_id", self.UserGUID);
    fields("exp", self.Expiry);
    fields("iat", self.IssueAt);
  }
};

// The claims of a stored token text (token type, a blank and the token).
// Anything that fails (fewer than three "."-separated pieces, a payload that
// is not URL-safe unpadded base64, a payload that is not a JSON object of
// the right kinds) gives the empty record; never an error.
IAMTokenInfo NewIAMTokenInfo(std::string_view token);
UAATokenInfo NewUAATokenInfo(std::string_view token);

// Decodes unpadded base64 in the URL-safe alphabet; nothing on bad input.
std::optional<std::string> DecodeBase64URL(std::string_view text);

}  // namespace sdk::tarvenn::configuration
