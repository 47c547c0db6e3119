// Fuzzes PDU parsing and reassembly from both sides: the input is a byte stream as a peer
// would send it. The server's association takes it PDU by PDU as its connection would; the
// client's decoders and reassembler take the same PDUs as replies; the first byte also picks
// a string binding to parse from the rest.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rpc/fragments.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/server_association.h"
#include "platform/rpc/string_binding.h"
#include "platform/rpc/tcp_endpoint.h"

namespace {

using namespace orvo;
using namespace orvo::rpc;

const SyntaxId kIf{Uuid::Of("4ba0d271-91f4-4284-a0ce-237bd90ae0d2"), 1, 0};

void AsServer(ByteSpan stream) {
  static const std::vector<RpcInterface> interfaces = {{kIf, 11, [](const RpcCall& c, Bytes& out) {
                                                          out.assign(c.stub.begin(), c.stub.end());
                                                          return Status::Ok();
                                                        }}};
  RpcServerOptions options;
  options.maxCallStub = 1 << 16;
  ServerAssociation assoc(interfaces, options, 1, "7135", "fuzz");
  std::vector<Bytes> out;
  Reader in(stream);
  while (in.remaining() >= kHeaderSize) {
    auto h = ParseHeader(stream.subspan(in.position()));
    if (!h) return;
    if (h->fragLength > assoc.maxReceive()) {
      assoc.onTooLong(*h, out);
      return;
    }
    ByteSpan pdu = in.Take(h->fragLength);
    if (!in.ok()) return;
    out.clear();
    if (!assoc.onPdu(*h, pdu, out)) return;
    // What goes back is whole PDUs, none beyond the negotiated fragment size.
    for (const Bytes& reply : out) {
      for (std::size_t at = 0; at < reply.size();) {
        auto r = ParseHeader(ByteSpan(reply).subspan(at));
        if (!r || r->fragLength > assoc.fragment() || at + r->fragLength > reply.size())
          __builtin_trap();
        at += r->fragLength;
      }
    }
  }
}

void AsClient(ByteSpan stream) {
  Reassembler reply(1 << 16);
  Reader in(stream);
  while (in.remaining() >= kHeaderSize) {
    auto h = ParseHeader(stream.subspan(in.position()));
    if (!h) return;
    ByteSpan pdu = in.Take(h->fragLength);
    if (!in.ok()) return;
    switch (h->type) {
      case PduType::kBindAck:
      case PduType::kAlterContextResp:
        (void)DecodeBindAck(pdu);
        break;
      case PduType::kBindNak:
        (void)DecodeBindNak(pdu);
        break;
      case PduType::kFault:
        (void)DecodeFault(pdu);
        break;
      case PduType::kResponse: {
        auto r = DecodeResponse(pdu);
        if (!r || !reply.add({h->type, h->flags, h->callId, r->contextId, 0, r->stub}).ok()) return;
        if (reply.complete()) (void)reply.take();
        break;
      }
      default:
        break;
    }
  }
}

void Binding(ByteSpan data) {
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  auto b = StringBinding::Parse(text);
  if (!b.ok()) return;
  (void)ResolveTcpEndpoint(*b);
  auto composed = b->Compose();
  if (!composed.ok()) return;
  auto again = StringBinding::Parse(*composed);
  if (!again.ok() || again->networkAddress != b->networkAddress || again->endpoint != b->endpoint ||
      again->protseq != b->protseq)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ByteSpan rest(data + 1, size - 1);
  if (data[0] == 'B') {
    Binding(rest);
  } else {
    AsServer(rest);
    AsClient(rest);
  }
  return 0;
}
