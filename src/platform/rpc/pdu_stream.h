// Reads one PDU from a connection: the 16-byte header, checked, then frag_length − 16 more.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/rpc/pdu.h"
#include "platform/rpc/tcp_socket.h"

namespace orvo::rpc {

struct PduRead {
  // kClosed: the peer closed between PDUs; kTruncated: it closed inside one.
  enum Outcome { kOk, kClosed, kTimeout, kIoError, kMalformed, kTooLong, kTruncated };
  Outcome outcome = kOk;
  PduHeader header;  // valid for kOk and kTooLong (so a fault can echo the call id)
  ByteSpan pdu;      // the whole PDU for kOk: in the socket's buffer (valid until the next
                     // read) or in `storage`
  Bytes storage;
  bool begun = false;  // a byte of it came (a timeout is then the PDU's deadline)
};

// `maxLength` is the largest fragment accepted. `firstByteTimeout` bounds the wait for a PDU
// to begin and `restTimeout` the time from its first byte to its last (0 = no limit).
PduRead ReadPdu(TcpSocket& socket, std::size_t maxLength,
                std::chrono::milliseconds firstByteTimeout, std::chrono::milliseconds restTimeout);

}  // namespace orvo::rpc
