// Reading PDUs from a TCP stream.
#include "platform/rpc/pdu_stream.h"

#include <cstring>

namespace orvo::rpc {
namespace {

// Outcomes are told apart by the status text, so the strings "closed" and "timeout" must stay
// those the socket reports; any other text becomes kIoError.
PduRead::Outcome OutcomeOf(const Status& s) {
  if (s.message() == "closed") return PduRead::kClosed;
  if (s.message() == "timeout") return PduRead::kTimeout;
  return PduRead::kIoError;
}

}  // namespace

PduRead ReadPdu(TcpSocket& socket, std::size_t maxLength,
                std::chrono::milliseconds firstByteTimeout, std::chrono::milliseconds restTimeout) {
  PduRead r;
  // Most PDUs arrive whole in one read: they are taken from the socket's buffer in place.
  if (ByteSpan head = socket.peek(kHeaderSize); !head.empty()) {
    auto h = ParseHeader(head);
    if (h && h->fragLength <= maxLength) {
      if (ByteSpan whole = socket.peek(h->fragLength); !whole.empty()) {
        socket.consume(h->fragLength);
        r.header = *h;
        r.pdu = whole;
        return r;
      }
    }
  }
  std::uint8_t header[kHeaderSize];
  Status s = socket.readExact(header, 1, firstByteTimeout);
  if (!s.ok()) {
    r.outcome = OutcomeOf(s);
    return r;
  }
  r.begun = true;
  // The whole PDU by one deadline from its first byte, however the bytes are spread.
  const bool bounded = restTimeout.count() > 0;
  const auto deadline = std::chrono::steady_clock::now() + restTimeout;
  auto rest = [&](std::uint8_t* dst, std::size_t n) {
    return bounded ? socket.readExactBy(dst, n, deadline) : socket.readExact(dst, n, restTimeout);
  };
  s = rest(header + 1, kHeaderSize - 1);
  if (!s.ok()) {
    r.outcome = OutcomeOf(s) == PduRead::kClosed ? PduRead::kTruncated : OutcomeOf(s);
    return r;
  }
  auto h = ParseHeader(ByteSpan(header, kHeaderSize));
  if (!h) {
    r.outcome = PduRead::kMalformed;
    return r;
  }
  r.header = *h;
  if (h->fragLength > maxLength) {
    r.outcome = PduRead::kTooLong;
    return r;
  }
  r.storage.resize(h->fragLength);
  std::memcpy(r.storage.data(), header, kHeaderSize);
  s = rest(r.storage.data() + kHeaderSize, h->fragLength - kHeaderSize);
  if (!s.ok()) r.outcome = OutcomeOf(s) == PduRead::kClosed ? PduRead::kTruncated : OutcomeOf(s);
  r.pdu = r.storage;
  return r;
}

}  // namespace orvo::rpc
