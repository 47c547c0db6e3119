// The RPC round trips of operation 0 (item lookup) and operation 9 (commit sale) over TLS
// beside the same calls in plain DCE/RPC and a raw TCP exchange of the plain call's byte
// counts (the plain bench's minimal peer of plain socket calls), interleaved in one run; and
// the set-up of a connection (connect, TLS handshake, bind and the first op 0) in plain and
// TLS. Prints medians and p99s, TLS / plain and plain / raw.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/rpc/fragments.h"
#include "platform/rpc/pdu.h"
#include "platform/rpc/rpc_server.h"
#include "platform/tls/shop_authority.h"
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
// Samples by name and kind, such as "op 0 tls". Measure and BM_SetUp append to them and Summary
// reads them by the same keys, so a key changed in one place must change in the other. Repeated
// runs of a benchmark add to the same vectors.
std::map<std::string, std::vector<double>> g_latencies;  // microseconds

// The clock is read before the caller stores the result, so the growth of a vector is not part of
// the sample it holds.
double Micros(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// Rounds up to whole fragments and adds one header for each. If a fragment held 4000 stub bytes, a
// stub of 10000 would take (10000 + 3999) / 4000 = 3 fragments, hence 3 headers. An empty stub
// still travels in one fragment.
std::size_t WireBytes(std::size_t stub) {
  const std::size_t per = rpc::StubPerFragment(rpc::kTcpFragment);
  const std::size_t frags = stub == 0 ? 1 : (stub + per - 1) / per;
  return stub + frags * rpc::kCallHeaderSize;
}

// Encodes a zero-filled image of the record and takes the length of the result, so the size comes
// from the real encoder and follows a change in the record.
std::size_t StubOf(Op op, bool reply) {
  const Operation& o = OperationOf(op);
  std::vector<std::uint8_t> img(PackedSize(reply ? o.reply : o.request));
  return reply ? EncodeReplyStub(o, img, 0).size() : EncodeRequestStub(o, img).size();
}

// Answers op 0 and op 9 as a server would and does nothing else.
class BenchService final : public OrvoService {
 public:
  // A fixed filling, so each lookup copies and sends the same bytes. It relies on ItemRecord being
  // plain data.
  BenchService() { std::memset(&item_, 0x41, sizeof item_); }
  // The request is ignored, so any key gets the same item.
  Status itemLookup(const ItemLookupRequest&, ItemRecord& out) override {
    out = item_;
    return Status::Ok();
  }
  Status commitSale(const TransactionRecord&, std::int32_t& result) override {
    result = 21;
    return Status::Ok();
  }
  Status customerLookup(const CustomerLookupRequest&, CustomerRecord&) override { return No(); }
  Status getParameters(ParametersRecord&) override { return No(); }
  Status nextCustomerNumber(CustomerNumberText&) override { return No(); }
  Status pictureChunk(PictureChunk&) override { return No(); }
  Status firstButtonPage(ButtonPage&) override { return No(); }
  Status nextButtonPage(ButtonPage&) override { return No(); }
  Status addCustomer(const CustomerRecord&, std::int32_t&) override { return No(); }
  Status amendCustomer(const CustomerRecord&, std::int32_t&) override { return No(); }
  Status commitRefund(const TransactionRecord&, std::int32_t&) override { return No(); }
  Status cataloguePage(CataloguePage&) override { return No(); }
  Status operatorLogon(OperatorLogon&) override { return No(); }
  Status forwardSale(const ForwardedSale&, std::int32_t&) override { return No(); }

 private:
  // An error, so that a benchmark calling one of these operations fails its ok() check.
  static Status No() { return Status::Invalid("not measured"); }
  ItemRecord item_;
};

// A shop CA with the server's and one till's certificate, in a temporary folder.
struct Credentials {
  // The authority comes first because it signs both certificates. Its own key stays in this
  // constructor and is not written to the folder; value() is taken without a check, as the bench
  // cannot go on without credentials.
  Credentials() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvo-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    auto ca = tls::MakeAuthority("Bench CA", 30).value();
    write("ca.pem", ca.certificate);
    auto server = tls::IssueCertificate(ca, {"", tls::CertificateUse::kServer}).value();
    write("server.pem", server.certificate);
    write("server-key.pem", server.key);
    auto till = tls::IssueCertificate(ca, {"TILL-1", tls::CertificateUse::kClient}).value();
    write("till.pem", till.certificate);
    write("till-key.pem", till.key);
    // The contexts load from paths, so the files must be complete by now.
    serverTls = tls::TlsContext::Load(tls::TlsContext::Role::kServer, files("server")).value();
    tillTls = tls::TlsContext::Load(tls::TlsContext::Role::kClient, files("till")).value();
  }
  ~Credentials() { std::filesystem::remove_all(dir); }
  // The stream is a temporary that closes at the end of the statement, so the text is on file when
  // write returns.
  void write(const char* name, const std::string& text) { std::ofstream(dir / name) << text; }
  // files("till") names till.pem, till-key.pem and ca.pem. Both sides get the same ca.pem, the
  // authority that signed the other side's certificate.
  tls::CredentialFiles files(const std::string& who) const {
    return {(dir / (who + ".pem")).string(), (dir / (who + "-key.pem")).string(),
            (dir / "ca.pem").string()};
  }
  std::filesystem::path dir;
  std::shared_ptr<const tls::TlsContext> serverTls, tillTls;
};

// Made once, at the first use, since generating keys and certificates is slow and no part of what
// is measured.
Credentials& Creds() {
  static Credentials c;
  return c;
}

// One server taking both plain (loopback) and TLS, and a till of each kind.
struct Links {
  Links() : server(Options()) {
    // The operations are registered before the server listens, so that no call can arrive ahead of
    // them.
    ServeOrvo(server, service);
    auto port = server.listen("127.0.0.1", 0);
    if (!port.ok()) std::abort();
    address = "127.0.0.1:" + std::to_string(*port);
    rpc::RpcClientOptions secure;
    secure.tls = Creds().tillTls;
    tlsApi = std::make_unique<OrvoClientStub>(secure);
    // Both stubs use the same address: one port answers plain and TLS callers.
    if (!plainApi.bind(address).ok() || !tlsApi->bind(address).ok()) std::abort();
  }
  // Static because it runs in the initialiser list, before the server member exists.
  static rpc::RpcServerOptions Options() {
    rpc::RpcServerOptions o = rpc::PlainOnLoopback();
    o.tls = Creds().serverTls;
    return o;
  }
  // The order of the members matters: they are destroyed from the last to the first, so both stubs
  // go before the server, and the server before the service it calls.
  BenchService service;
  rpc::RpcServer server;
  std::string address;
  OrvoClientStub plainApi;
  std::unique_ptr<OrvoClientStub> tlsApi;
};

// Times one TLS call, one plain call and one raw exchange in each iteration, so a slow spell of
// the machine falls on all three. The time the benchmark library reports is their sum; the
// separate figures come from Summary.
template <typename Call>
void Measure(benchmark::State& state, Op op, const std::string& name, Call call) {
  Links links;
  // Sized by the plain call's bytes, without what TLS adds, so TLS and plain are held against the
  // same floor.
  RawLink raw(WireBytes(StubOf(op, false)), WireBytes(StubOf(op, true)));
  auto& tlsLat = g_latencies[name + " tls"];
  auto& plainLat = g_latencies[name + " plain"];
  auto& rawLat = g_latencies[name + " raw"];
  // One untimed call on each link, so that work done just on a first call stays out of the
  // samples; BM_SetUp measures that part.
  if (!call(*links.tlsApi) || !call(links.plainApi)) state.SkipWithError("first call failed");
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!call(*links.tlsApi)) state.SkipWithError("TLS call failed");
    tlsLat.push_back(Micros(t0));
    t0 = Clock::now();
    if (!call(links.plainApi)) state.SkipWithError("plain call failed");
    plainLat.push_back(Micros(t0));
    t0 = Clock::now();
    if (!raw.exchange()) state.SkipWithError("raw exchange failed");
    rawLat.push_back(Micros(t0));
  }
}

void BM_Op0(benchmark::State& state) {
  ItemLookupRequest req{};
  req.key = -1;
  ItemRecord item{};
  Measure(state, Op::kItemLookup, "op 0",
          [&](OrvoClientStub& api) { return api.itemLookup(req, item).ok(); });
}

void BM_Op9(benchmark::State& state) {
  auto sale = std::make_unique<TransactionRecord>();
  // Fills the record with a fixed non-zero byte. The service does not look at the sale, so the
  // contents need not make sense.
  std::memset(sale.get(), 0x33, sizeof *sale);
  std::int32_t r = 0;
  Measure(state, Op::kCommitSale, "op 9",
          [&](OrvoClientStub& api) { return api.commitSale(*sale, r).ok(); });
}

// A new binding each time: connect (and TLS handshake), bind, one op 0.
void BM_SetUp(benchmark::State& state) {
  // One server serves all iterations; just the client's side is new each time.
  Links links;
  ItemLookupRequest req{};
  req.key = -1;
  ItemRecord item{};
  rpc::RpcClientOptions secure;
  secure.tls = Creds().tillTls;
  for (auto _ : state) {
    {
      // Built before the clock starts, so a sample covers bind and the first lookup. The inner
      // block closes the connection before the plain one is timed.
      OrvoClientStub api(secure);
      auto t0 = Clock::now();
      if (!api.bind(links.address).ok() || !api.itemLookup(req, item).ok())
        state.SkipWithError("TLS set-up failed");
      g_latencies["set-up tls"].push_back(Micros(t0));
    }
    {
      OrvoClientStub api;
      auto t0 = Clock::now();
      if (!api.bind(links.address).ok() || !api.itemLookup(req, item).ok())
        state.SkipWithError("plain set-up failed");
      g_latencies["set-up plain"].push_back(Micros(t0));
    }
  }
}

// Fixed counts, so the percentiles rest on a known number of samples. Set-up gets fewer, as each
// pass makes two new connections.
BENCHMARK(BM_Op0)->Iterations(10000);
BENCHMARK(BM_Op9)->Iterations(5000);
BENCHMARK(BM_SetUp)->Iterations(300);

// Takes the samples by value because sorting reorders them. With 300 samples and p = 0.5 the index
// is 150; the min keeps it on the last sample when p * size reaches the size. No samples give 0.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

void Summary() {
  std::printf("\n%-8s %10s %10s %10s %10s %10s %10s %9s %9s\n", "what", "tls p50", "plain p50",
              "raw p50", "tls p99", "plain p99", "raw p99", "tls/plain", "plain/raw");
  for (const char* what : {"op 0", "op 9", "set-up"}) {
    const std::string w(what);
    const double t50 = Percentile(g_latencies[w + " tls"], 0.5);
    const double p50 = Percentile(g_latencies[w + " plain"], 0.5);
    // Set-up has no raw counterpart: the lookup creates an empty vector, whose percentile is 0. A
    // benchmark left out by a filter shows zeros in the same way.
    const double r50 = Percentile(g_latencies[w + " raw"], 0.5);
    const double t99 = Percentile(g_latencies[w + " tls"], 0.99);
    const double p99 = Percentile(g_latencies[w + " plain"], 0.99);
    const double r99 = Percentile(g_latencies[w + " raw"], 0.99);
    // A ratio with a zero divisor is printed as 0, as plain/raw is for set-up.
    std::printf("%-8s %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f %9.2f %9.2f\n", what, t50, p50, r50,
                t99, p99, r99, p50 > 0 ? t50 / p50 : 0, r50 > 0 ? p50 / r50 : 0);
  }
  std::printf("(microseconds; set-up = connect, TLS handshake, bind and a first op 0)\n");
}

}  // namespace
}  // namespace orvo

// Summary must follow the benchmarks, which fill the samples it prints.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  orvo::Summary();
  return 0;
}
