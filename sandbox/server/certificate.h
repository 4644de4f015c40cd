#pragma once

#include <string>

namespace sandbox {

// A certificate and its private key, both PEM.
struct CertificatePem {
  std::string certificate;
  std::string privateKey;
};

// Makes a fresh self-signed server certificate for 127.0.0.1 and localhost,
// valid from a day ago for a year, with a new P-256 key. Throws
// std::runtime_error when OpenSSL fails.
CertificatePem MakeSelfSignedCertificate();

}  // namespace sandbox
