/*
 * Builds a short-lived TLS identity in memory with OpenSSL and hands it back as PEM text.
 * MakeSelfSignedCertificate fills in the fields, adds the extensions, signs last and then encodes
 * both objects through toPem. Failures noticed by check become exceptions, and the unique_ptr
 * owners release the key and certificate on the way out.
 */
#include "sandbox/server/certificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace sandbox {
namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("cannot make the certificate: ") + what);
}

void addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The certificate is given as both issuer and subject, because it signs itself. The "hash" value
  // needs this context to reach the subject's public key, so the key must be set before extensions
  // are added.
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  check(extension != nullptr, "extension");
  // Position -1 appends. The certificate takes a copy, so the extension is still ours to free.
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

template <class Write>
std::string toPem(Write write) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  check(bio != nullptr && write(bio.get()) == 1, "PEM encoding");
  char* data = nullptr;
  long length = BIO_get_mem_data(bio.get(), &data);
  // `data` points into the BIO's own buffer, so the text is copied before the BIO is released.
  return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

CertificatePem MakeSelfSignedCertificate() {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  check(key != nullptr, "key");
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
  check(cert != nullptr, "certificate");

  unsigned char serial[16];
  check(RAND_bytes(serial, sizeof serial) == 1, "serial");
  // The top bit is the sign in DER: a first byte of 0xff becomes 0x7f.
  serial[0] &= 0x7f;  // a positive serial number
  std::unique_ptr<BIGNUM, decltype(&BN_free)> number(BN_bin2bn(serial, sizeof serial, nullptr),
                                                     &BN_free);
  check(number != nullptr && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert.get())),
        "serial");

  constexpr long kDay = 24 * 60 * 60;
  // Versions count from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  // Starting a day back tolerates a client clock that runs somewhat behind.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDay);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365 * kDay);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("as-sandbox"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // The same name as subject and issuer is what makes it self-issued.
  X509_set_issuer_name(cert.get(), name);
  addExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE");
  addExtension(cert.get(), NID_key_usage, "critical,digitalSignature");
  addExtension(cert.get(), NID_ext_key_usage, "serverAuth");
  addExtension(cert.get(), NID_subject_key_identifier, "hash");
  // Clients match the host against these entries, so an address missing here fails the name check
  // whatever the CN says.
  addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  // The signature covers everything set above; any later change would make it invalid.
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

  CertificatePem result;
  result.certificate = toPem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); });
  result.privateKey = toPem([&](BIO* bio) {
    // With no cipher given, the key is written unencrypted.
    return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  });
  return result;
}

}  // namespace sandbox
