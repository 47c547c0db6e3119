// Round-trip latency of operation 0 (item lookup) and operation 9 (commit sale) on loopback,
// beside a raw TCP exchange of the same byte counts in the same run: the floor an RPC call
// cannot beat. Prints median and p99 of each and the ratio RPC / raw.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/rpc/fragments.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/tcp_socket.h"
#include "serverlink/fixed_server/fixed_orvo_server.h"
#include "serverlink/operations.h"
#include "serverlink/rpc_server_api.h"

namespace orvo {
namespace {

using Clock = std::chrono::steady_clock;
std::map<std::string, std::vector<double>> g_latencies;  // microseconds per round trip

// The PDU bytes one call puts on the wire each way at the default fragment size.
std::size_t WireBytes(std::size_t stub) {
  const std::size_t per = rpc::StubPerFragment(rpc::kTcpFragment);
  const std::size_t frags = stub == 0 ? 1 : (stub + per - 1) / per;
  return stub + frags * rpc::kCallHeaderSize;
}

// Reads `in` bytes, answers `out` bytes, until the client goes.
class RawPeer {
 public:
  RawPeer(std::size_t in, std::size_t out) : in_(in), out_(out) {
    listener_ = std::move(rpc::TcpListener::Listen("127.0.0.1", 0).value());
    thread_ = std::thread([this] {
      auto s = listener_.accept();
      if (!s.ok() || !s->valid()) return;
      Bytes buf(in_), reply(out_, 0x5A);
      while (s->readExact(buf.data(), in_, std::chrono::milliseconds(0)).ok())
        if (!s->writeAll(reply).ok()) return;
    });
  }
  ~RawPeer() {
    listener_.wake();
    thread_.join();
  }
  std::uint16_t port() const { return listener_.port(); }

 private:
  std::size_t in_, out_;
  rpc::TcpListener listener_;
  std::thread thread_;
};

void RawExchange(benchmark::State& state, const std::string& name, std::size_t in, std::size_t out) {
  RawPeer peer(in, out);
  auto s = rpc::TcpSocket::Connect("127.0.0.1", peer.port(), std::chrono::milliseconds(2000));
  Bytes req(in, 0x33), rep(out);
  auto& lat = g_latencies[name];
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!s->writeAll(req).ok() || !s->readExact(rep.data(), out, std::chrono::milliseconds(0)).ok())
      state.SkipWithError("raw exchange failed");
    lat.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
}

struct Rpc {
  Rpc() {
    if (!api.bind(server.serverName()).ok()) std::abort();
  }
  FixedOrvoServer server;
  RpcServerApi api;
};

void BM_Op0(benchmark::State& state) {
  Rpc rpc;
  ItemLookupRequest req{};
  req.key = -1;
  ItemRecord item{};
  auto& lat = g_latencies["op 0 rpc"];
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!rpc.api.itemLookup(req, item).ok()) state.SkipWithError("call failed");
    lat.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
}

void BM_Op9(benchmark::State& state) {
  Rpc rpc;
  auto sale = std::make_unique<TransactionRecord>();
  FillPattern(*sale, 3);
  std::int32_t r = 0;
  auto& lat = g_latencies["op 9 rpc"];
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!rpc.api.commitSale(*sale, r).ok()) state.SkipWithError("call failed");
    lat.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
}

std::size_t StubOf(Op op, bool reply) {
  const Operation& o = OperationOf(op);
  std::vector<std::uint8_t> img(PackedSize(reply ? o.reply : o.request));
  return reply ? EncodeReplyStub(o, img, 0).size() : EncodeRequestStub(o, img).size();
}

void BM_Raw0(benchmark::State& state) {
  RawExchange(state, "op 0 raw", WireBytes(StubOf(Op::kItemLookup, false)),
              WireBytes(StubOf(Op::kItemLookup, true)));
}
void BM_Raw9(benchmark::State& state) {
  RawExchange(state, "op 9 raw", WireBytes(StubOf(Op::kCommitSale, false)),
              WireBytes(StubOf(Op::kCommitSale, true)));
}

// Interleaved so that both sides of each ratio see the same machine load.
BENCHMARK(BM_Raw0)->Iterations(4000)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Op0)->Iterations(4000)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Raw9)->Iterations(2000)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Op9)->Iterations(2000)->Repetitions(3)->ReportAggregatesOnly(true);

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

void Summary() {
  std::printf("\n%-10s %12s %12s %12s %12s %8s %8s\n", "operation", "rpc p50 us", "raw p50 us",
              "rpc p99 us", "raw p99 us", "p50 x", "p99 x");
  for (const char* op : {"op 0", "op 9"}) {
    const auto& rpcLat = g_latencies[std::string(op) + " rpc"];
    const auto& rawLat = g_latencies[std::string(op) + " raw"];
    const double r50 = Percentile(rpcLat, 0.5), w50 = Percentile(rawLat, 0.5);
    const double r99 = Percentile(rpcLat, 0.99), w99 = Percentile(rawLat, 0.99);
    std::printf("%-10s %12.1f %12.1f %12.1f %12.1f %8.2f %8.2f\n", op, r50, w50, r99, w99,
                w50 > 0 ? r50 / w50 : 0, w99 > 0 ? r99 / w99 : 0);
  }
}

}  // namespace
}  // namespace orvo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  orvo::Summary();
  return 0;
}
