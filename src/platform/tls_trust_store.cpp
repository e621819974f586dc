#include "platform/tls_trust_store.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>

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
    // Guards against a failure that reads nothing (out of memory): no real
    // bundle has this many damaged entries in a row.
    constexpr int kMaxDamagedInARow = 64;
    int damagedInARow = 0;
    for (;;) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long length = 0;
        if (PEM_read_bio(bio, &name, &header, &data, &length) != 1) {
            // The end of the input shows as "no start line". Any other failure
            // is one damaged block, already read past: skip it, so that one
            // bad entry does not hide the certificates after it.
            const unsigned long error = ERR_peek_last_error();
            ERR_clear_error();
            if ((ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE) ||
                BIO_eof(bio) || ++damagedInARow >= kMaxDamagedInARow)
                break;
            continue;
        }
        damagedInARow = 0;
        if (std::strcmp(name, PEM_STRING_X509) == 0 || std::strcmp(name, PEM_STRING_X509_OLD) == 0 ||
            std::strcmp(name, PEM_STRING_X509_TRUSTED) == 0) {
            const unsigned char* cursor = data;
            X509* certificate = d2i_X509(nullptr, &cursor, length);
            if (certificate != nullptr) {
                // A duplicate is refused by the store; that changes nothing.
                X509_STORE_add_cert(store, certificate);
                X509_free(certificate);
                ++count;
            }
        }
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
    }
    ERR_clear_error();
    return count > 0 ? count : -1;
}
