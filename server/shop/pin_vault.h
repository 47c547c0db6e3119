// Operator PINs at rest: encrypted with a key kept in a file beside the database (owner-only
// permissions). The server must send PINs to the tills in clear, so they are encrypted, not
// hashed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "store/pg_db.h"

namespace orvo {

class PinVault {
 public:
  // Reads the key file, creating it with a fresh random key when `create` is set.
  static Result<PinVault> open(const std::string& keyPath, bool create);
  static std::string keyPathFor(const std::string& dbPath) {
    return ShopFilesBase(dbPath) + ".key";
  }

  std::vector<std::uint8_t> seal(const std::string& pin) const;
  Result<std::string> open(const std::vector<std::uint8_t>& sealed) const;

 private:
  std::array<std::uint8_t, 32> key_{};
};

}  // namespace orvo
