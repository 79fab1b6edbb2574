/*
 * Creates a self-signed EC P-256 certificate authority in memory and issues server certificates
 * that it signs, with OpenSSL objects owned through unique_ptr deleters. The constructor makes the
 * CA key and its certificate. Issue gives each server a fresh key and signs that server's
 * certificate with the CA key. WritePem and WriteIdentity export the results as PEM files, and
 * failures of the checked OpenSSL calls become std::runtime_error.
 */
#pragma once
// A certificate authority made at run time, and the server certificates it
// signs, so https peers on 127.0.0.1 are verified for real. Nothing is
// committed or downloaded; EC P-256 keys keep it fast.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace host_sdk::test {

// Lets X509Ptr and KeyPtr release their objects through OpenSSL's own free functions.
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// What an https peer serves.
struct ServerIdentity {
  X509Ptr cert;
  KeyPtr key;
};

// Holds the CA key and certificate; its unique_ptr members make it move-only.
class TestAuthority {
 public:
  // key_ is built in the initializer list, before the body runs. The CA is self-signed: there is
  // no issuer, and key_ is both the signing and the subject key. CA:TRUE with keyCertSign lets it
  // sign the server certificates.
  explicit TestAuthority(const std::string& name = "Loopback Test Authority") : key_(NewKey()) {
    cert_ = NewCert(name, nullptr, key_.get(), key_.get(),
                    {{NID_basic_constraints, "critical,CA:TRUE"},
                     {NID_key_usage, "critical,keyCertSign,cRLSign"},
                     {NID_subject_key_identifier, "hash"}});
  }

  // A server certificate for the given subject alternative names.
  ServerIdentity Issue(const std::string& altNames = "IP:127.0.0.1,DNS:localhost") const {
    ServerIdentity id;
    id.key = NewKey();
    // Signed with the CA key; "keyid:always" takes the authority key identifier from the CA
    // certificate set as issuer in NewCert.
    id.cert = NewCert("loopback peer", cert_.get(), key_.get(), id.key.get(),
                      {{NID_basic_constraints, "CA:FALSE"},
                       {NID_key_usage, "critical,digitalSignature"},
                       {NID_ext_key_usage, "serverAuth"},
                       {NID_subject_alt_name, altNames},
                       {NID_subject_key_identifier, "hash"},
                       {NID_authority_key_identifier, "keyid:always"}});
    return id;
  }

  // The authority's certificate as a PEM file, for the client's extra CA setting.
  void WritePem(const std::filesystem::path& file) const {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    Check(f != nullptr, "open the CA file");
    const bool ok = PEM_write_X509(f, cert_.get()) == 1;
    // The file is closed before Check, so a failed write does not leave it open.
    std::fclose(f);
    Check(ok, "write the CA file");
  }

  // A server's certificate and key as PEM files, for servers that read files.
  static void WriteIdentity(const ServerIdentity& id, const std::filesystem::path& certFile,
                            const std::filesystem::path& keyFile) {
    std::FILE* f = std::fopen(certFile.c_str(), "wb");
    Check(f != nullptr, "open the certificate file");
    bool ok = PEM_write_X509(f, id.cert.get()) == 1;
    std::fclose(f);
    Check(ok, "write the certificate file");
    f = std::fopen(keyFile.c_str(), "wb");
    Check(f != nullptr, "open the key file");
    // The private key is written unencrypted, with no cipher and no passphrase.
    ok = PEM_write_PrivateKey(f, id.key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    Check(ok, "write the key file");
  }

 private:
  static void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test authority: could not ") + what);
  }

  static KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "make a key");
    return key;
  }

  static X509Ptr NewCert(const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey, EVP_PKEY* subjectKey,
                         const std::vector<std::pair<int, std::string>>& extensions) {
    // Seeded once per process from the low 24 bits of the time, times 16, then incremented
    // atomically. A time value of 0x10 gives 256, so the first certificate gets 257.
    static std::atomic<long> serial{static_cast<long>(std::time(nullptr) & 0xFFFFFF) * 16};
    X509Ptr cert(X509_new());
    Check(cert != nullptr, "make a certificate");
    // The value 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
    // Valid from an hour before now until a day after.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    // With no issuer, the issuer name is the certificate's own subject name, which makes it
    // self-signed.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    Check(X509_set_pubkey(cert.get(), subjectKey) == 1, "set the public key");
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // For the CA, the certificate itself stands as issuer, so its key identifiers come from its
    // own key.
    X509V3_set_ctx(&ctx, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
    for (const auto& [nid, value] : extensions) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
      Check(ext != nullptr, "make an extension");
      const bool added = X509_add_ext(cert.get(), ext, -1) == 1;
      // X509_add_ext keeps its own copy, so this extension is freed either way.
      X509_EXTENSION_free(ext);
      Check(added, "add an extension");
    }
    // X509_sign returns the signature size, which is positive on success.
    Check(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "sign the certificate");
    return cert;
  }

  // Declared before cert_, so key_ exists when the constructor body signs with it.
  KeyPtr key_;
  X509Ptr cert_;
};

}  // namespace host_sdk::test
