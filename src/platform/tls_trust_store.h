#pragma once

#include <string>

#include <openssl/ssl.h>

// Fills the trust store of a TLS client context with root certificates.
class TlsTrustStore {
public:
    // The distribution's CA bundle: the path compiled into the TLS library.
    // Environment variables (SSL_CERT_FILE, SSL_CERT_DIR) are not consulted.
    static std::string systemBundlePath();

    // Adds every certificate of the system bundle to `context`'s trust store.
    // Returns the number of certificates read; -1 when the bundle could not
    // be read. Duplicates are ignored.
    static int addSystemRoots(SSL_CTX* context);

    // Adds the PEM certificates of `pem` instead (tests use their own CA this
    // way). Returns the number read; -1 when `pem` holds none.
    static int addPemRoots(SSL_CTX* context, const std::string& pem);

private:
    static int addFromBio(SSL_CTX* context, BIO* bio);
};
