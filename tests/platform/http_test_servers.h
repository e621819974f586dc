/*
 * Runs a plain HTTP server and a TLS server inside the test process. Each wraps a TcpServer whose
 * handler runs on a thread per connection: it reads a request head, stores what it saw under a
 * mutex, then sends the fixed reply. The test thread connects to port() and, once it has the
 * reply, asks for the recorded values, which a later connection overwrites. Handlers use the other
 * members, so server_ must stay declared last: it is then built last and destroyed first, joining
 * its threads while the rest still exists.
 */
#pragma once

// An HTTP server and a TLS server on loopback for the probe tests: each
// answers every request with a fixed reply and records what it saw.

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/loopback_servers.h"
#include "platform/test_certificates.h"

namespace probetest {

inline std::string statusLineReply(const std::string& statusLine)
{
    return statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// An HTTP server that answers every request with a fixed reply and records
// the last request head.
class HttpServer {
public:
    explicit HttpServer(std::string reply)
        : reply_(std::move(reply)), server_([this](const Connection& c) {
              const std::string head = c.readRequestHead();
              {
                  // Stored before the reply goes out, so a client that has its answer finds its
                  // own request in lastRequest(). The slow read stays outside the lock.
                  std::lock_guard<std::mutex> lock(mutex_);
                  lastRequest_ = head;
              }
              c.sendText(reply_);
          })
    {
    }
    std::uint16_t port() const { return server_.port(); }
    std::string lastRequest() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastRequest_;
    }

private:
    std::string reply_;
    mutable std::mutex mutex_;
    std::string lastRequest_;
    TcpServer server_;
};

struct SslCtxDeleter {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

// A TLS server on loopback presenting `credential`; answers one request per
// connection and records the server name the client sent.
class TlsServer {
public:
    TlsServer(const Credential& credential, std::string reply)
        : context_(SSL_CTX_new(TLS_server_method())), reply_(std::move(reply)),
          server_([this](const Connection& c) { serve(c); })
    {
        // The context takes its own references to certificate and key, so `credential` need not
        // outlive the server.
        SSL_CTX_use_certificate(context_.get(), credential.cert.get());
        SSL_CTX_use_PrivateKey(context_.get(), credential.key.get());
    }
    std::uint16_t port() const { return server_.port(); }
    std::string lastServerName() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastServerName_;
    }
    std::string lastRequest() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastRequest_;
    }
    int handshakes() const { return handshakes_.load(); }

private:
    void serve(const Connection& c)
    {
        // Three seconds per blocking read or write: a client that goes silent in the handshake
        // would otherwise hold this thread, and the TcpServer destructor that joins it, for good.
        timeval tv{3, 0};
        ::setsockopt(c.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(c.fd(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        SSL* ssl = SSL_new(context_.get());
        SSL_set_fd(ssl, c.fd());
        if (SSL_accept(ssl) == 1) {
            ++handshakes_;
            // The name belongs to the SSL object, so it is copied into a string before SSL_free.
            const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
            std::string head;
            char buffer[1024];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const int got = SSL_read(ssl, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // An empty string means a completed handshake without a server name; "(none)"
                // means that no connection has got this far.
                lastServerName_ = name != nullptr ? name : "";
                lastRequest_ = head;
            }
            SSL_write(ssl, reply_.data(), static_cast<int>(reply_.size()));
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        ERR_clear_error();
    }

    std::unique_ptr<SSL_CTX, SslCtxDeleter> context_;
    std::string reply_;
    mutable std::mutex mutex_;
    std::string lastServerName_ = "(none)";
    std::string lastRequest_;
    std::atomic<int> handshakes_{0};
    TcpServer server_;
};

} // namespace probetest
