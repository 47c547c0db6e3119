// The key file holds the 32-byte seed; the key pair is derived from it on every open.
#include "journal/journal_key.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/pg_db.h"

namespace orvo::journal {

std::string JournalKey::pathFor(const std::string& database) {
  return ShopFilesBase(database) + ".journal-key";
}

Result<JournalKey> JournalKey::open(const std::string& path, bool create) {
  if (sodium_init() < 0) return Status::IoError("cannot initialise libsodium");
  std::array<std::uint8_t, crypto_sign_SEEDBYTES> seed{};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Only a missing file leads to a new key. Any other failure, such as a denied permission, is
  // reported, since a new key would not match the signatures made so far.
  if (fd < 0 && errno == ENOENT && create) {
    // O_EXCL makes this fail if another process has created the file since the first open, so its
    // seed is not overwritten.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
      return Status::IoError("cannot create the journal key " + path + ": " + std::strerror(errno));
    randombytes_buf(seed.data(), seed.size());
    const bool written =
        ::write(fd, seed.data(), seed.size()) == static_cast<ssize_t>(seed.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    // A partly written file left here would be reported as damaged on every later open.
    if (!written) {
      ::unlink(path.c_str());
      return Status::IoError("cannot write the journal key " + path);
    }
  } else if (fd < 0) {
    return Status::IoError("cannot open the journal key " + path + ": " + std::strerror(errno));
  } else {
    std::uint8_t extra = 0;
    const ssize_t n = ::read(fd, seed.data(), seed.size());
    // Looks for a byte past the seed: a file of 31 bytes fails on `n`, one of 33 on `more`.
    const ssize_t more = ::read(fd, &extra, 1);
    ::close(fd);
    if (n != static_cast<ssize_t>(seed.size()) || more != 0)
      return Status::Corrupt("the journal key " + path + " is damaged");
  }
  JournalKey key;
  crypto_sign_seed_keypair(key.public_.data(), key.secret_.data(), seed.data());
  // Unlike a plain memset, this is not optimised away for a buffer no longer used.
  sodium_memzero(seed.data(), seed.size());
  return key;
}

Signature JournalKey::sign(const Hash& hash) const {
  Signature sig{};
  crypto_sign_detached(sig.data(), nullptr, hash.data(), hash.size(), secret_.data());
  return sig;
}

bool SignatureValid(const PublicKey& key, const Hash& hash, ByteSpan signature) {
  // The length is checked first because the verify call takes no length and reads 64 bytes.
  return signature.size() == crypto_sign_BYTES &&
         crypto_sign_verify_detached(signature.data(), hash.data(), hash.size(), key.data()) == 0;
}

}  // namespace orvo::journal
