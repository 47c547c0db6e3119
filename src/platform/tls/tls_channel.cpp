// TLS channels over OpenSSL 3.
#include "platform/tls/tls_channel.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <cstring>

#include "platform/tls/openssl_errors.h"

namespace orvo::tls {
namespace {

constexpr std::size_t kRecord = 16 * 1024;  // the largest TLS record's payload

std::string Hex(const unsigned char* p, unsigned n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (unsigned i = 0; i < n; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}

// Waits for `events` until `deadline` (time_point::max() = for ever). False on timeout.
bool Wait(int fd, short events, TlsChannel::Clock::time_point deadline) {
  for (;;) {
    int ms = -1;
    if (deadline != TlsChannel::Clock::time_point::max()) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - TlsChannel::Clock::now());
      if (left.count() <= 0) return false;
      ms = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
    }
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, ms);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return true;  // the next SSL call reports the failure
  }
}

// OpenSSL writes to the socket with write(), which raises SIGPIPE when the peer has gone. The
// signal is held back on this thread while OpenSSL runs and a pending one is taken away, so
// a closed peer is an error return, as for the plain socket's send(MSG_NOSIGNAL).
class NoSigpipe {
 public:
  NoSigpipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~NoSigpipe() {
    if (!wasPending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipe_, nullptr, &zero) == -1 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  NoSigpipe(const NoSigpipe&) = delete;
  NoSigpipe& operator=(const NoSigpipe&) = delete;

 private:
  sigset_t pipe_, old_;
  bool wasPending_ = false;
};

TlsChannel::Clock::time_point DeadlineAfter(std::chrono::milliseconds timeout) {
  return timeout.count() > 0 ? TlsChannel::Clock::now() + timeout
                             : TlsChannel::Clock::time_point::max();
}

}  // namespace

struct TlsContext::Impl {
  SSL_CTX* ctx = nullptr;
  ~Impl() { SSL_CTX_free(ctx); }
};

TlsContext::TlsContext(Role role, std::unique_ptr<Impl> impl)
    : role_(role), impl_(std::move(impl)) {}
TlsContext::~TlsContext() = default;

Result<std::shared_ptr<TlsContext>> TlsContext::Load(Role role, const CredentialFiles& files) {
  ERR_clear_error();
  auto impl = std::make_unique<Impl>();
  const bool server = role == Role::kServer;
  impl->ctx = SSL_CTX_new(server ? TLS_server_method() : TLS_client_method());
  SSL_CTX* ctx = impl->ctx;
  if (!ctx) return Status::IoError(TakeOpenSslError("TLS set-up failed"));
  SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
  if (SSL_CTX_use_certificate_file(ctx, files.certificate.c_str(), SSL_FILETYPE_PEM) != 1)
    return Status::Corrupt(
        TakeOpenSslError(("cannot read certificate " + files.certificate).c_str()));
  if (SSL_CTX_use_PrivateKey_file(ctx, files.key.c_str(), SSL_FILETYPE_PEM) != 1)
    return Status::Corrupt(TakeOpenSslError(("cannot read key " + files.key).c_str()));
  if (SSL_CTX_check_private_key(ctx) != 1)
    return Status::Corrupt(
        TakeOpenSslError((files.key + " is not the key of " + files.certificate).c_str()));
  if (SSL_CTX_load_verify_locations(ctx, files.authority.c_str(), nullptr) != 1)
    return Status::Corrupt(
        TakeOpenSslError(("cannot read certificate authority " + files.authority).c_str()));
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | (server ? SSL_VERIFY_FAIL_IF_NO_PEER_CERT : 0),
                     nullptr);
  // A till's certificate must never pass for the server's, nor the other way round.
  SSL_CTX_set_purpose(ctx, server ? X509_PURPOSE_SSL_CLIENT : X509_PURPOSE_SSL_SERVER);
  SSL_CTX_set_mode(ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (server) {
    // Tills do not resume sessions: every connection shows its certificate again, so a
    // revoked till cannot come back on an old ticket.
    SSL_CTX_set_num_tickets(ctx, 0);
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    if (STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(files.authority.c_str()))
      SSL_CTX_set_client_CA_list(ctx, names);
  }
  ERR_clear_error();
  return std::shared_ptr<TlsContext>(new TlsContext(role, std::move(impl)));
}

struct TlsChannel::Impl {
  std::shared_ptr<const TlsContext> context;
  SSL* ssl = nullptr;
  ~Impl() { SSL_free(ssl); }
};

TlsChannel::TlsChannel(std::shared_ptr<const TlsContext> context, int fd)
    : impl_(std::make_unique<Impl>()), fd_(fd) {
  impl_->context = std::move(context);
  impl_->ssl = SSL_new(impl_->context->impl_->ctx);
  if (impl_->ssl) {
    SSL_set_fd(impl_->ssl, fd);
    if (impl_->context->role() == TlsContext::Role::kServer) {
      SSL_set_accept_state(impl_->ssl);
    } else {
      SSL_set_connect_state(impl_->ssl);
      SSL_set1_host(impl_->ssl, kServerName);
    }
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

TlsChannel::~TlsChannel() = default;

Status TlsChannel::handshake(Clock::time_point deadline) {
  SSL* ssl = impl_->ssl;
  if (!ssl) return Status::IoError("TLS set-up failed");
  ERR_clear_error();
  NoSigpipe guard;
  for (;;) {
    const int r = SSL_do_handshake(ssl);
    if (r == 1) break;
    const int e = SSL_get_error(ssl, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      if (!Wait(fd_, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline))
        return Status::IoError("timeout");
      continue;
    }
    const long verify = SSL_get_verify_result(ssl);
    if (verify != X509_V_OK) {
      ERR_clear_error();
      return Status::Refused(std::string("certificate refused: ") +
                             X509_verify_cert_error_string(verify));
    }
    if ((e == SSL_ERROR_SYSCALL || e == SSL_ERROR_ZERO_RETURN) && ERR_peek_error() == 0)
      return Status::IoError("closed");
    return Status::Refused(TakeOpenSslError("TLS handshake failed"));
  }
  if (X509* cert = SSL_get0_peer_certificate(ssl)) {
    char cn[256] = {};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn, sizeof cn) > 0)
      peer_.commonName = cn;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    if (X509_digest(cert, EVP_sha256(), md, &n) == 1) peer_.fingerprint = Hex(md, n);
  }
  return Status::Ok();
}

Result<std::size_t> TlsChannel::read(std::uint8_t* dst, std::size_t capacity,
                                     std::chrono::milliseconds timeout) {
  SSL* ssl = impl_->ssl;
  const Clock::time_point deadline = DeadlineAfter(timeout);
  ERR_clear_error();
  NoSigpipe guard;
  for (;;) {
    std::size_t got = 0;
    const int r = SSL_read_ex(ssl, dst, capacity, &got);
    if (r == 1) return got;
    const int e = SSL_get_error(ssl, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      if (!Wait(fd_, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline))
        return Status::IoError("timeout");
      continue;
    }
    if (e == SSL_ERROR_ZERO_RETURN) return Status::IoError("closed");
    if (e == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) {
      if (errno == EINTR) continue;
      return Status::IoError("closed");  // end of stream without close_notify
    }
    return Status::IoError(TakeOpenSslError("TLS read failed"));
  }
}

Status TlsChannel::write(std::span<const ByteSpan> parts) {
  SSL* ssl = impl_->ssl;
  ERR_clear_error();
  NoSigpipe guard;
  auto flush = [&](const std::uint8_t* data, std::size_t n) -> Status {
    while (n > 0) {
      std::size_t done = 0;
      const int r = SSL_write_ex(ssl, data, n, &done);
      if (r == 1) {
        data += done;
        n -= done;
        continue;
      }
      const int e = SSL_get_error(ssl, r);
      if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
        Wait(fd_, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, Clock::time_point::max());
        continue;
      }
      if (e == SSL_ERROR_SYSCALL && ERR_peek_error() == 0 && errno == EINTR) continue;
      return Status::IoError(TakeOpenSslError("TLS write failed"));
    }
    return Status::Ok();
  };
  // Small parts (PDU headers between stub slices) are gathered into full records.
  scratch_.clear();
  for (const ByteSpan& part : parts) {
    std::size_t at = 0;
    while (at < part.size()) {
      if (scratch_.empty() && part.size() - at >= kRecord) {
        if (Status s = flush(part.data() + at, kRecord); !s.ok()) return s;
        at += kRecord;
        continue;
      }
      const std::size_t k = std::min(part.size() - at, kRecord - scratch_.size());
      scratch_.insert(scratch_.end(), part.begin() + at, part.begin() + at + k);
      at += k;
      if (scratch_.size() == kRecord) {
        if (Status s = flush(scratch_.data(), scratch_.size()); !s.ok()) return s;
        scratch_.clear();
      }
    }
  }
  if (!scratch_.empty()) return flush(scratch_.data(), scratch_.size());
  return Status::Ok();
}

bool TlsChannel::pending() const { return impl_->ssl && SSL_pending(impl_->ssl) > 0; }

void TlsChannel::closeNotify() {
  if (impl_->ssl && SSL_is_init_finished(impl_->ssl)) {
    NoSigpipe guard;
    SSL_shutdown(impl_->ssl);
    ERR_clear_error();
  }
}

}  // namespace orvo::tls
