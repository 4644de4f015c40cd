/*
 * Returns the client credentials that the build sets as macros; each must expand to lasting text,
 * since callers get only a view.
 */
#include "sdk/tarvenn/client_credentials.h"

#ifndef AS_UAA_CLIENT_ID
#error "AS_UAA_CLIENT_ID must be defined by the build"
#endif

namespace sdk::tarvenn {

std::string_view UAAClientID() { return AS_UAA_CLIENT_ID; }
std::string_view UAAClientSecret() { return AS_UAA_CLIENT_SECRET; }
std::string_view IAMClientID() { return AS_IAM_CLIENT_ID; }
std::string_view IAMClientSecret() { return AS_IAM_CLIENT_SECRET; }

}  // namespace sdk::tarvenn
