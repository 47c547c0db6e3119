// Round-trip latency of operation 0 (item lookup) and operation 9 (commit sale) on loopback,
// beside a raw TCP exchange of the same byte counts in the same run (a minimal peer of plain
// socket calls): the floor an RPC call cannot beat. Prints median and p99 of each and the
// ratio RPC / raw. Run pinned to one CPU (taskset -c N) so client, server and peer share it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/rpc/fragments.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/rpc_server.h"
#include "raw_peer.h"
#include "serverlink/item_record.h"
#include "serverlink/lookup_requests.h"
#include "serverlink/operations.h"
#include "serverlink/orvo_client_stub.h"
#include "serverlink/orvo_server_skeleton.h"
#include "serverlink/transaction_record.h"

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

double Micros(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// Answers with what a server would send and does nothing else, so the figures are the
// runtime's, not a service's.
class BenchService final : public OrvoService {
 public:
  BenchService() { std::memset(&item_, 0x41, sizeof item_); }
  Status itemLookup(const ItemLookupRequest&, ItemRecord& out) override {
    out = item_;
    return Status::Ok();
  }
  Status commitSale(const TransactionRecord&, std::int32_t& result) override {
    result = 21;
    return Status::Ok();
  }
  Status customerLookup(const CustomerLookupRequest&, CustomerRecord&) override { return Unused(); }
  Status getParameters(ParametersRecord&) override { return Unused(); }
  Status nextCustomerNumber(CustomerNumberText&) override { return Unused(); }
  Status pictureChunk(PictureChunk&) override { return Unused(); }
  Status firstButtonPage(ButtonPage&) override { return Unused(); }
  Status nextButtonPage(ButtonPage&) override { return Unused(); }
  Status addCustomer(const CustomerRecord&, std::int32_t&) override { return Unused(); }
  Status amendCustomer(const CustomerRecord&, std::int32_t&) override { return Unused(); }
  Status commitRefund(const TransactionRecord&, std::int32_t&) override { return Unused(); }
  Status cataloguePage(CataloguePage&) override { return Unused(); }
  Status operatorLogon(OperatorLogon&) override { return Unused(); }
  Status forwardSale(const ForwardedSale&, std::int32_t&) override { return Unused(); }

 private:
  static Status Unused() { return Status::Invalid("not measured"); }
  ItemRecord item_;
};

struct Rpc {
  Rpc() {
    ServeOrvo(server, service);
    auto port = server.listen("127.0.0.1", 0);
    if (!port.ok() || !api.bind("127.0.0.1:" + std::to_string(*port)).ok()) std::abort();
  }
  BenchService service;
  rpc::RpcServer server{rpc::PlainOnLoopback()};
  OrvoClientStub api;
};

std::size_t StubOf(Op op, bool reply) {
  const Operation& o = OperationOf(op);
  std::vector<std::uint8_t> img(PackedSize(reply ? o.reply : o.request));
  return reply ? EncodeReplyStub(o, img, 0).size() : EncodeRequestStub(o, img).size();
}

// Each iteration makes one call and one raw exchange of the call's byte counts, one after
// the other, so that both see the same machine.
template <typename Call>
void Measure(benchmark::State& state, Op op, const std::string& name, Call call) {
  RawLink raw(WireBytes(StubOf(op, false)), WireBytes(StubOf(op, true)));
  auto& rpcLat = g_latencies[name + " rpc"];
  auto& rawLat = g_latencies[name + " raw"];
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!call()) state.SkipWithError("call failed");
    rpcLat.push_back(Micros(t0));
    t0 = Clock::now();
    if (!raw.exchange()) state.SkipWithError("raw exchange failed");
    rawLat.push_back(Micros(t0));
  }
}

void BM_Op0(benchmark::State& state) {
  Rpc rpc;
  ItemLookupRequest req{};
  req.key = -1;
  ItemRecord item{};
  Measure(state, Op::kItemLookup, "op 0", [&] { return rpc.api.itemLookup(req, item).ok(); });
}

void BM_Op9(benchmark::State& state) {
  Rpc rpc;
  auto sale = std::make_unique<TransactionRecord>();
  std::memset(sale.get(), 0x33, sizeof *sale);
  std::int32_t r = 0;
  Measure(state, Op::kCommitSale, "op 9", [&] { return rpc.api.commitSale(*sale, r).ok(); });
}

// Time per iteration is one call plus one raw exchange.
BENCHMARK(BM_Op0)->Iterations(20000);
BENCHMARK(BM_Op9)->Iterations(10000);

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
