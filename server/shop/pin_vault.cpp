// libsodium secretbox over operator PINs.
#include "shop/pin_vault.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvo {

// Encrypts short texts with one 32-byte key kept in a file. Opening the vault initialises
// libsodium and then reads the key or creates it. After that, seal puts a fresh random nonce
// before each ciphertext, and the other open takes it from there. A sealed value is nonce, MAC and
// ciphertext, so a four-digit PIN takes 24 + 16 + 4 = 44 bytes.
Result<PinVault> PinVault::open(const std::string& keyPath, bool create) {
  if (sodium_init() < 0) return Status::IoError("cannot initialise libsodium");
  PinVault v;
  int fd = ::open(keyPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) {
    // O_EXCL makes this fail if the file has appeared since the first attempt, so an existing key
    // is not overwritten.
    fd = ::open(keyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
      return Status::IoError("cannot create key file " + keyPath + ": " + std::strerror(errno));
    randombytes_buf(v.key_.data(), v.key_.size());
    const bool written =
        ::write(fd, v.key_.data(), v.key_.size()) == static_cast<ssize_t>(v.key_.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    if (!written) return Status::IoError("cannot write key file " + keyPath);
    return v;
  }
  if (fd < 0) {
    return Status::IoError("cannot open key file " + keyPath + ": " + std::strerror(errno));
  }
  const ssize_t n = ::read(fd, v.key_.data(), v.key_.size());
  ::close(fd);
  if (n != static_cast<ssize_t>(v.key_.size()))
    return Status::Corrupt("key file " + keyPath + " is damaged");
  return v;
}

std::vector<std::uint8_t> PinVault::seal(const std::string& pin) const {
  std::vector<std::uint8_t> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                pin.size());
  randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(pin.data()), pin.size(), out.data(),
                        key_.data());
  return out;
}

Result<std::string> PinVault::open(const std::vector<std::uint8_t>& sealed) const {
  const std::size_t head = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  if (sealed.size() < head) return Status::Corrupt("a stored PIN is damaged");
  // A value of exactly `head` bytes is a sealed empty text and opens as one.
  std::string pin(sealed.size() - head, '\0');
  // The MAC is verified first, so a wrong key or altered bytes give an error and not a garbled
  // PIN.
  if (crypto_secretbox_open_easy(
          reinterpret_cast<unsigned char*>(pin.data()), sealed.data() + crypto_secretbox_NONCEBYTES,
          sealed.size() - crypto_secretbox_NONCEBYTES, sealed.data(), key_.data()) != 0) {
    return Status::Corrupt("a stored PIN does not match this database's key file");
  }
  return pin;
}

}  // namespace orvo
