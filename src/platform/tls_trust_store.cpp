#include "platform/tls_trust_store.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

std::string TlsTrustStore::systemBundlePath()
{
    const char* path = X509_get_default_cert_file();
    return path != nullptr ? std::string(path) : std::string();
}

int TlsTrustStore::addSystemRoots(SSL_CTX* context)
{
    const std::string path = systemBundlePath();
    if (context == nullptr || path.empty())
        return -1;
    BIO* bio = BIO_new_file(path.c_str(), "r");
    if (bio == nullptr) {
        ERR_clear_error();
        return -1;
    }
    const int count = addFromBio(context, bio);
    BIO_free(bio);
    return count;
}

int TlsTrustStore::addPemRoots(SSL_CTX* context, const std::string& pem)
{
    if (context == nullptr || pem.empty())
        return -1;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr)
        return -1;
    const int count = addFromBio(context, bio);
    BIO_free(bio);
    return count;
}

int TlsTrustStore::addFromBio(SSL_CTX* context, BIO* bio)
{
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    if (store == nullptr)
        return -1;
    int count = 0;
    for (;;) {
        X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        if (certificate == nullptr)
            break;
        // A duplicate is refused by the store; that changes nothing.
        X509_STORE_add_cert(store, certificate);
        X509_free(certificate);
        ++count;
    }
    // The loop ends on the "no start line" error at the end of the input.
    ERR_clear_error();
    return count > 0 ? count : -1;
}
