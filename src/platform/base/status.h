// Errors as values: a cheap success, one factory per kind of failure, and a message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace orvo {

// [[nodiscard]]: a Status dropped on the floor is a failure nobody hears of; a result left
// unchecked on purpose is cast to void with a comment saying why.
class [[nodiscard]] Status {
 public:
  enum class Code : std::uint8_t { kOk, kNotFound, kCorrupt, kIoError, kInvalid, kRefused, kRpc };

  Status() = default;
  static Status Ok() { return {}; }
  static Status NotFound(std::string msg) { return {Code::kNotFound, std::move(msg)}; }
  static Status Corrupt(std::string msg) { return {Code::kCorrupt, std::move(msg)}; }
  static Status IoError(std::string msg) { return {Code::kIoError, std::move(msg)}; }
  static Status Invalid(std::string msg) { return {Code::kInvalid, std::move(msg)}; }
  static Status Refused(std::string msg) { return {Code::kRefused, std::move(msg)}; }
  // A failed remote call; `rpcStatus` is the Windows RPC status code (0x6BA, 0x6BE, ...).
  static Status Rpc(std::uint32_t rpcStatus, std::string msg) {
    Status s{Code::kRpc, std::move(msg)};
    s.rpc_ = rpcStatus;
    return s;
  }

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  std::uint32_t rpcStatus() const { return rpc_; }
  const std::string& message() const { return msg_; }
  std::string ToString() const;

 private:
  Status(Code c, std::string m) : code_(c), msg_(std::move(m)) {}
  Code code_ = Code::kOk;
  std::uint32_t rpc_ = 0;
  std::string msg_;
};

// A value or the Status that says why there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}         // NOLINT: implicit by design
  Result(Status status) : v_(std::move(status)) {}  // NOLINT: implicit by design
  bool ok() const { return std::holds_alternative<T>(v_); }
  const T& value() const& { return std::get<T>(v_); }
  T& value() & { return std::get<T>(v_); }
  T&& value() && { return std::get<T>(std::move(v_)); }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }
  Status status() const { return ok() ? Status::Ok() : std::get<Status>(v_); }

 private:
  std::variant<T, Status> v_;
};

}  // namespace orvo
