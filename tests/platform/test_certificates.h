/*
 * Builds P-256 keys with matching X.509 certificates through OpenSSL and turns certificates into
 * PEM text. A chain starts with a CA made without an issuer, whose Credential is then passed as
 * issuer for each leaf. Failure to make a key, an extension or a signature throws
 * std::runtime_error.
 */
#pragma once

// Throwaway certificates made at run time for the HTTPS tests: a CA, leaves
// it signs and self-signed certificates. Keys live only in memory.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace probetest {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

// An issuer needs both parts: the certificate gives its name and key identifier, the key signs.
struct Credential {
    KeyPtr key;
    CertPtr cert;
};

inline void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    // The context lets "hash" find the subject's public key and "keyid" the issuer's key
    // identifier.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        throw std::runtime_error("test certificate: bad extension");
    // The certificate stores its own copy, so the local extension is still freed here; -1 appends.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// `altNames` in the configuration form, e.g. "IP:127.0.0.1,DNS:localhost";
// without `issuer` the certificate signs itself.
inline Credential makeCertificate(const char* commonName, const std::string& altNames, bool isCa,
                                  const Credential* issuer, long serial)
{
    Credential made;
    made.key.reset(EVP_EC_gen("P-256"));
    made.cert.reset(X509_new());
    X509* cert = made.cert.get();
    if (made.key == nullptr || cert == nullptr)
        throw std::runtime_error("test certificate: out of memory");
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from an hour ago until a day from now, so a slightly slow clock still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, made.key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tallowbrook tests"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                               -1, 0);
    X509* issuerCert = issuer != nullptr ? issuer->cert.get() : cert;
    EVP_PKEY* issuerKey = issuer != nullptr ? issuer->key.get() : made.key.get();
    X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
    // Hashes the public key, so it must come after X509_set_pubkey.
    addExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
    if (isCa) {
        addExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, issuerCert, NID_key_usage, "critical,digitalSignature");
        addExtension(cert, issuerCert, NID_ext_key_usage, "serverAuth");
        // "always" makes a missing issuer key identifier an error; a self-signed leaf goes without
        // this extension.
        if (issuer != nullptr)
            addExtension(cert, issuerCert, NID_authority_key_identifier, "keyid:always");
    }
    if (!altNames.empty())
        addExtension(cert, issuerCert, NID_subject_alt_name, altNames.c_str());
    // Must come last, since the signature covers every field and extension set above. The return
    // value is the signature's size, 0 on failure.
    if (X509_sign(cert, issuerKey, EVP_sha256()) == 0)
        throw std::runtime_error("test certificate: signing failed");
    return made;
}

inline std::string toPem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    // The data stays in the BIO's own buffer without a terminating null, so it is copied by length
    // before BIO_free.
    const long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(length));
    BIO_free(bio);
    return pem;
}

}  // namespace probetest
