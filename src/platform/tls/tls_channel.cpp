// TLS channels over OpenSSL 3.
#include "platform/tls/tls_channel.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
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

}  // namespace

// The socket under OpenSSL. send() has MSG_NOSIGNAL, so that a peer that has gone is an error
// return (as on the plain socket) and never a SIGPIPE. The descriptor stays blocking: a wait
// with a deadline polls and then reads without waiting, a wait without one simply blocks (one
// system call, as on the plain socket).
struct TlsSocket {
  int fd = -1;
  bool block = false;
  std::string* collect = nullptr;  // set: records are gathered here and sent by the caller
};

namespace {

TlsSocket& SocketOf(BIO* bio) { return *static_cast<TlsSocket*>(BIO_get_data(bio)); }

int SocketWrite(BIO* bio, const char* data, int n) {
  BIO_clear_retry_flags(bio);
  const TlsSocket& s = SocketOf(bio);
  if (s.collect) {
    s.collect->append(data, static_cast<std::size_t>(n));
    return n;
  }
  ssize_t r;
  do {
    r = ::send(s.fd, data, static_cast<std::size_t>(n),
               MSG_NOSIGNAL | (s.block ? 0 : MSG_DONTWAIT));
  } while (r < 0 && errno == EINTR);
  if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_write(bio);
  return static_cast<int>(r);
}

int SocketRead(BIO* bio, char* data, int n) {
  BIO_clear_retry_flags(bio);
  const TlsSocket& s = SocketOf(bio);
  ssize_t r;
  do {
    r = ::recv(s.fd, data, static_cast<std::size_t>(n), s.block ? 0 : MSG_DONTWAIT);
  } while (r < 0 && errno == EINTR);
  if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) BIO_set_retry_read(bio);
  return static_cast<int>(r);
}

long SocketCtrl(BIO*, int cmd, long, void*) { return cmd == BIO_CTRL_FLUSH ? 1 : 0; }

int SocketCreate(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

BIO_METHOD* SocketMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "orvo socket");
    BIO_meth_set_write(m, SocketWrite);
    BIO_meth_set_read(m, SocketRead);
    BIO_meth_set_ctrl(m, SocketCtrl);
    BIO_meth_set_create(m, SocketCreate);
    return m;
  }();
  return method;
}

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
  // AES-128 first: as strong as the link needs, and the cheapest with AES instructions.
  SSL_CTX_set_ciphersuites(ctx,
                           "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:"
                           "TLS_CHACHA20_POLY1305_SHA256");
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
  SSL_CTX_set_read_ahead(ctx, 1);  // a record's header and body (and what follows) in one recv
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
  TlsSocket socket;
  std::string wire;  // the records of the write under way
  SSL* ssl = nullptr;
  ~Impl() { SSL_free(ssl); }
};

TlsChannel::TlsChannel(std::shared_ptr<const TlsContext> context, int fd)
    : impl_(std::make_unique<Impl>()), fd_(fd) {
  impl_->context = std::move(context);
  impl_->socket.fd = fd;
  impl_->ssl = SSL_new(impl_->context->impl_->ctx);
  BIO* bio = impl_->ssl ? BIO_new(SocketMethod()) : nullptr;
  if (bio) {
    BIO_set_data(bio, &impl_->socket);
    SSL_set_bio(impl_->ssl, bio, bio);
    if (impl_->context->role() == TlsContext::Role::kServer) {
      SSL_set_accept_state(impl_->ssl);
    } else {
      SSL_set_connect_state(impl_->ssl);
      // Without the name check any certificate of the CA (a till's) would pass for the
      // server's: a channel that cannot have it has no handshake at all.
      if (SSL_set1_host(impl_->ssl, kServerName) != 1) {
        SSL_free(impl_->ssl);
        impl_->ssl = nullptr;
        ERR_clear_error();
      }
    }
  }
}

TlsChannel::~TlsChannel() = default;

Status TlsChannel::handshake(Clock::time_point deadline) {
  SSL* ssl = impl_->ssl;
  if (!ssl) return Status::IoError("TLS set-up failed");
  ERR_clear_error();
  impl_->socket.block = false;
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
  impl_->socket.block = timeout.count() == 0;
  // With a deadline, waiting first saves a read that would find nothing (the usual case
  // between calls).
  if (!impl_->socket.block && !SSL_has_pending(ssl) && !Wait(fd_, POLLIN, deadline))
    return Status::IoError("timeout");
  for (;;) {
    std::size_t got = 0;
    const int r = SSL_read_ex(ssl, dst, capacity, &got);
    if (r == 1) return got;
    const int e = SSL_get_error(ssl, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      // A blocking read that would block ran into the socket's own receive timeout.
      if (impl_->socket.block) return Status::IoError("timeout");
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
  // The records of one write go out in one send, as the plain socket's gathered write does:
  // a fragmented call is not cut into a send per record.
  std::string& wire = impl_->wire;
  wire.clear();
  impl_->socket.collect = &wire;
  auto seal = [&](const std::uint8_t* data, std::size_t n) -> Status {
    std::size_t done = 0;
    if (SSL_write_ex(ssl, data, n, &done) == 1 && done == n) return Status::Ok();
    return Status::IoError(TakeOpenSslError("TLS write failed"));
  };
  Status s = Status::Ok();
  scratch_.clear();
  for (const ByteSpan& part : parts) {
    std::size_t at = 0;
    while (s.ok() && at < part.size()) {
      if (scratch_.empty() && part.size() - at >= kRecord) {
        s = seal(part.data() + at, kRecord);
        at += kRecord;
        continue;
      }
      const std::size_t k = std::min(part.size() - at, kRecord - scratch_.size());
      scratch_.insert(scratch_.end(), part.begin() + at, part.begin() + at + k);
      at += k;
      if (scratch_.size() == kRecord) {
        s = seal(scratch_.data(), scratch_.size());
        scratch_.clear();
      }
    }
  }
  if (s.ok() && !scratch_.empty()) s = seal(scratch_.data(), scratch_.size());
  impl_->socket.collect = nullptr;
  if (!s.ok()) return s;
  std::size_t sent = 0;
  while (sent < wire.size()) {
    const ssize_t n = ::send(fd_, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        return Status::IoError("timeout");  // SO_SNDTIMEO
      return Status::IoError(std::string("send: ") + std::strerror(errno));
    }
    sent += static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

bool TlsChannel::pending() const { return impl_->ssl && SSL_has_pending(impl_->ssl) == 1; }

void TlsChannel::closeNotify() {
  if (impl_->ssl && SSL_is_init_finished(impl_->ssl)) {
    SSL_shutdown(impl_->ssl);
    ERR_clear_error();
  }
}

}  // namespace orvo::tls
