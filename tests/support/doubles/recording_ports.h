// Ports that keep every message written to them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ports/ports.h"

namespace orvo {

// Every write to every port, as text, in order.
class RecordingPorts : public Ports {
 public:
  std::vector<std::pair<std::string, std::string>> writes;  // port, bytes

  // Any name succeeds, and each call makes a new handle. Handles refer back to this recorder, so
  // it must outlive them; two handles on one name write to the same log.
  Result<std::unique_ptr<Port>> open(std::string_view name) override {
    return std::unique_ptr<Port>(std::make_unique<RecordedPort>(*this, std::string(name)));
  }
  // The text must lie within a single write: "AB" and "CD" written separately do not match "BC".
  bool wrote(std::string_view port, std::string_view text) const {
    for (const auto& [p, bytes] : writes)
      if (p == port && bytes.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  class RecordedPort : public Port {
   public:
    RecordedPort(RecordingPorts& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    Status setLine(const LineSettings&) override { return Status::Ok(); }
    Status write(ByteSpan bytes) override {
      // Copied by range, so zero bytes stay in the log.
      owner_.writes.emplace_back(name_, std::string(bytes.begin(), bytes.end()));
      return Status::Ok();
    }

   private:
    RecordingPorts& owner_;
    std::string name_;
  };
};

}  // namespace orvo
