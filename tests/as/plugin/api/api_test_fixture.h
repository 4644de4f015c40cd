#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "as/plugin/api/api_client.h"
#include "as/plugin/api/rest_client.h"
#include "sdk/common/rest/client.h"
#include "sdk/common/rest/curl_transport.h"
#include "sdk/plugin/plugin_context.h"
#include "sdk/tarvenn/http/trace_logging_transport.h"
#include "sdk/tarvenn/terminal/color.h"
#include "support/certificates.h"
#include "support/host_config.h"
#include "support/loopback_https_server.h"
#include "support/temp_dir.h"

namespace as::plugin::api::testing {

// A logged-in host configuration whose Cloud Foundry API and UAA are two
// loopback servers, and clients that trust the test authority (the token
// refresh goes through the default transport, replaced here).
class ApiTestFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the host files for `login` (endpoints filled in) and opens the
  // context over them.
  void Login(test_support::HostLogin login);
  // Opens the context afresh over the files as they are now.
  void Reopen();
  // A client over a traced transport that trusts the test authority, or
  // verifies nothing when `verify` is false.
  APIClient Client(bool verify = true);
  // The Cloud Foundry file as written now.
  std::string CFFile() const;

  test_support::LoopbackHttpsServer api_;
  test_support::LoopbackHttpsServer uaa_;
  test_support::TempDir dir_;
  test_support::HostLogin login_;
  std::unique_ptr<sdk::plugin::PluginContext> context_;
};

// Header-only: the test build compiles *_test.cpp files alone.
using sdk::common::rest::CurlOptions;
using sdk::common::rest::CurlTransport;

inline void ApiTestFixture::SetUp() {
  sdk::tarvenn::terminal::SetColorEnabled(false);
  unsetenv("AS_SERVER");
  sdk::common::rest::SetDefaultTransport(std::make_shared<CurlTransport>(
      CurlOptions{true, false, test_support::Certificates().caPem}));
  test_support::HostLogin login;
  Login(login);
}

inline void ApiTestFixture::TearDown() {
  sdk::common::rest::SetDefaultTransport(nullptr);
  SetSharedRestClient(nullptr);
}

inline void ApiTestFixture::Login(test_support::HostLogin login) {
  login.cfApiEndpoint = api_.Url();
  login.uaaEndpoint = uaa_.Url();
  login_ = login;
  test_support::WriteHostConfig(dir_.Path(), login);
  Reopen();
}

inline void ApiTestFixture::Reopen() {
  context_ = sdk::plugin::NewPluginContextForConfigDir(
      dir_.Path(), "auto-scaling", [](const sdk::common::Error& error) {
        throw std::runtime_error("configuration error: " + error.Message());
      });
}

inline APIClient ApiTestFixture::Client(bool verify) {
  auto client = std::make_shared<sdk::common::rest::Client>();
  client->HTTPClient = sdk::tarvenn::http::NewTraceLoggingTransport(std::make_shared<CurlTransport>(
      CurlOptions{verify, false, test_support::Certificates().caPem}));
  return APIClient(client, *context_);
}

inline std::string ApiTestFixture::CFFile() const { return dir_.ReadFile(".cf/config.json"); }

}  // namespace as::plugin::api::testing
