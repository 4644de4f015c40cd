#pragma once

#include <string>

namespace test_support {

// A certificate and its private key, both PEM.
struct Certificate {
  std::string certPem;
  std::string keyPem;
};

// Certificates made once per test process with OpenSSL. Every leaf except
// `selfSigned` is signed by the authority whose certificate is `caPem`.
struct TestCertificates {
  std::string caPem;       // the test authority; trust it to accept `valid`
  Certificate valid;       // 127.0.0.1 and localhost, valid now
  Certificate otherHost;   // only the name other.invalid, valid now
  Certificate expired;     // 127.0.0.1 and localhost, expired yesterday
  Certificate selfSigned;  // 127.0.0.1 and localhost, signed by itself
};

const TestCertificates& Certificates();

}  // namespace test_support
