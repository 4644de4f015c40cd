/*
 * Generates the key pairs and certificates the HTTPS tests use, in memory with OpenSSL. A
 * self-signed authority is made first, then the leaves, each with its own key and signed by the
 * authority or by itself. Everything is turned into PEM text before the OpenSSL objects are freed,
 * and Certificates() hands out that one set for the rest of the process.
 */
#include "support/certificates.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace test_support {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

// Turns a failed OpenSSL result into an exception; `what` names the step.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate generation failed: ") + what);
}

KeyPtr newKey() {
  KeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  check(key != nullptr, "key");
  return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The context tells OpenSSL which certificates are subject and issuer. The "hash" value needs
  // it, as that identifier is computed from the subject's public key.
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  check(extension != nullptr, "extension");
  X509_add_ext(cert, extension, -1);
  // X509_add_ext stores a copy, so the extension made here still has to be freed.
  X509_EXTENSION_free(extension);
}

struct CertSpec {
  const char* commonName;
  const char* subjectAltName;  // null for none
  bool isAuthority;
  long notBeforeOffset;  // seconds from now
  long notAfterOffset;
};

// Makes a certificate for `key`, signed by `issuerKey` as `issuer` (or by
// itself when `issuer` is null).
CertPtr makeCert(const CertSpec& spec, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
  // Gives every certificate a different serial number, so no two from the same issuer share one.
  static long serial = 1;
  CertPtr cert(X509_new(), &X509_free);
  // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), spec.notBeforeOffset);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), spec.notAfterOffset);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(spec.commonName), -1, -1, 0);
  // When self-signed, the issuer name is copied from this certificate's own subject, so the
  // subject must be filled in before this point.
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (spec.isAuthority) {
    // Verifiers accept a certificate as the issuer of others only if it is marked as an authority.
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE");
    addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
  }
  addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (spec.subjectAltName != nullptr) {
    addExtension(cert.get(), signer, NID_subject_alt_name, spec.subjectAltName);
  }
  // Signing comes last because the signature covers all fields and extensions set above. X509_sign
  // returns the signature's size, or 0 on failure.
  check(X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "sign");
  return cert;
}

std::string pem(X509* cert) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  PEM_write_bio_X509(bio.get(), cert);
  char* data = nullptr;
  long length = BIO_get_mem_data(bio.get(), &data);
  // The data still belongs to the BIO, so it is copied out before the BIO is freed on return.
  return std::string(data, static_cast<size_t>(length));
}

std::string pem(EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  // With no cipher given, the key is written unencrypted and can be read without a password.
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(length));
}

constexpr long kDay = 24 * 60 * 60;
constexpr const char* kLoopbackNames = "IP:127.0.0.1,DNS:localhost";

TestCertificates generate() {
  TestCertificates result;
  KeyPtr caKey = newKey();
  // Starting a day in the past makes the certificate valid at once, even if clocks differ a
  // little.
  CertPtr ca = makeCert({"auto-scaling test authority", nullptr, true, -kDay, 30 * kDay},
                        caKey.get(), nullptr, nullptr);
  result.caPem = pem(ca.get());

  auto leaf = [&](const CertSpec& spec, bool selfSigned) {
    KeyPtr key = newKey();
    CertPtr cert = selfSigned ? makeCert(spec, key.get(), nullptr, nullptr)
                              : makeCert(spec, key.get(), ca.get(), caKey.get());
    return Certificate{pem(cert.get()), pem(key.get())};
  };
  result.valid = leaf({"127.0.0.1", kLoopbackNames, false, -kDay, 30 * kDay}, false);
  result.otherHost = leaf({"other.invalid", "DNS:other.invalid", false, -kDay, 30 * kDay}, false);
  // The validity ran from three days ago to one day ago; the names are those of `valid`, so only
  // the dates are wrong.
  result.expired = leaf({"127.0.0.1", kLoopbackNames, false, -3 * kDay, -kDay}, false);
  result.selfSigned = leaf({"127.0.0.1", kLoopbackNames, false, -kDay, 30 * kDay}, true);
  return result;
}

}  // namespace

const TestCertificates& Certificates() {
  // A function-local static is built on the first call, and concurrent callers wait for it, so the
  // serial counter needs no lock.
  static const TestCertificates certificates = generate();
  return certificates;
}

}  // namespace test_support
