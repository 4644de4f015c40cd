#pragma once

#include <string_view>

namespace sdk::tarvenn {

// The built-in client credentials of the two token services, sent as HTTP
// Basic credentials on token requests. They are build settings
// (AS_UAA_CLIENT_ID and friends), so a distribution can change them without
// touching the code. The UAA client id is also the default UAAOAuthClient of
// the Cloud Foundry configuration file.
std::string_view UAAClientID();
std::string_view UAAClientSecret();
std::string_view IAMClientID();
std::string_view IAMClientSecret();

}  // namespace sdk::tarvenn
