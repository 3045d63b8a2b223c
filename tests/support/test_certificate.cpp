/*
 * Builds a key and a self-signed certificate with OpenSSL in memory and hands both out as PEM
 * text. generate() fills in the certificate, signs it and then writes it and the key through
 * memory BIOs; require() turns a failed step into an exception naming that step. The OpenSSL
 * objects are held by unique_ptr, so such an exception releases them. The result is kept in a
 * static and shared by all callers.
 */
#include "test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace tessholm::test {

namespace {

// The free function is part of the type, so the deleter has no state and the pointer needs no
// function passed at construction.
template <typename T, void (*Free)(T*)>
struct OpenSslDeleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using CertificatePtr = std::unique_ptr<X509, OpenSslDeleter<X509, X509_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, OpenSslDeleter<X509_EXTENSION, X509_EXTENSION_free>>;
using BioPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>>;

void require(bool ok, const char* step) {
    if (!ok) {
        throw std::runtime_error(std::string("test certificate: ") + step + " failed");
    }
}

std::string bio_text(BIO* bio) {
    char* data = nullptr;
    // data points into the BIO's own buffer, so the text is copied before the BIO is freed.
    const long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(length));
}

TestCertificate generate() {
    KeyPtr key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key generation");

    CertificatePtr certificate(X509_new());
    require(certificate != nullptr, "X509_new");
    // Version numbers count from zero: 2 stands for X.509 v3, the version that allows extensions.
    require(X509_set_version(certificate.get(), 2) == 1, "version");
    require(ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1) == 1, "serial number");
    // Starting an hour back tolerates small clock differences between the two sides.
    require(X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600) != nullptr, "not before");
    require(X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400) != nullptr, "not after");
    require(X509_set_pubkey(certificate.get(), key.get()) == 1, "public key");
    // The name still belongs to the certificate and must not be freed here. Entries added to it
    // change the certificate directly.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                                       -1, -1, 0) == 1,
            "subject");
    // Issuer and subject being equal, together with signing by the certificate's own key, makes it
    // self-signed.
    require(X509_set_issuer_name(certificate.get(), name) == 1, "issuer");

    // The names match the loopback address, so only the missing trust can fail a check.
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    ExtensionPtr alternative_names(
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"));
    require(alternative_names != nullptr, "subject alternative names");
    // X509_add_ext stores a copy, so alternative_names still frees its own extension.
    require(X509_add_ext(certificate.get(), alternative_names.get(), -1) == 1, "adding names");
    // Signing comes after all fields are set, because the signature covers them. The call returns
    // the signature's length, hence the test for more than 0.
    require(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signing");

    TestCertificate result;
    BioPtr certificate_bio(BIO_new(BIO_s_mem()));
    require(PEM_write_bio_X509(certificate_bio.get(), certificate.get()) == 1, "writing certificate");
    result.certificate_pem = bio_text(certificate_bio.get());
    BioPtr key_bio(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase are given, so the key is written unencrypted and a server can
    // load it without a prompt.
    require(PEM_write_bio_PrivateKey(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
            "writing key");
    result.private_key_pem = bio_text(key_bio.get());
    return result;
}

}  // namespace

const TestCertificate& self_signed_loopback_certificate() {
    // Initialising a local static is thread-safe, so servers starting at the same time share one
    // certificate. If generate() throws, the next call tries again.
    static const TestCertificate certificate = generate();
    return certificate;
}

}  // namespace tessholm::test
