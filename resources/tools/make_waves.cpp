// Build-time tool: writes the till's three short wave sounds (16-bit mono PCM).
// Usage: orvo_make_waves OUT_DIR   ->  149.wav (entry rejected), 150.wav (line removed),
// 151.wav (basket changed)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// One tone: frequency sweeping linearly from `from` to `to` Hz, with a soft start and end so
// it never clicks. `square` mixes in odd harmonics for a buzz.
struct Tone {
  double from, to, seconds, level;
  bool square;
};

void append(std::vector<std::int16_t>& pcm, const Tone& t) {
  const int n = static_cast<int>(t.seconds * kRate);
  const int fade = kRate / 200;  // 5 ms
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double f = t.from + (t.to - t.from) * i / n;
    phase += 2 * kPi * f / kRate;
    double s = std::sin(phase);
    if (t.square) s = 0.6 * s + 0.25 * std::sin(3 * phase) + 0.15 * std::sin(5 * phase);
    double env = 1;
    if (i < fade) env = static_cast<double>(i) / fade;
    if (n - i < fade) env = static_cast<double>(n - i) / fade;
    pcm.push_back(static_cast<std::int16_t>(std::lround(s * env * t.level * 32767)));
  }
}

void silence(std::vector<std::int16_t>& pcm, double seconds) {
  pcm.insert(pcm.end(), static_cast<std::size_t>(seconds * kRate), 0);
}

void put32(std::ofstream& o, std::uint32_t v) {
  const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  o.write(b, 4);
}
void put16(std::ofstream& o, std::uint16_t v) {
  const char b[2] = {char(v), char(v >> 8)};
  o.write(b, 2);
}

bool write(const std::string& path, const std::vector<std::int16_t>& pcm) {
  std::ofstream o(path, std::ios::binary | std::ios::trunc);
  const std::uint32_t data = static_cast<std::uint32_t>(pcm.size() * 2);
  o.write("RIFF", 4);
  put32(o, 36 + data);
  o.write("WAVEfmt ", 8);
  put32(o, 16);
  put16(o, 1);  // PCM
  put16(o, 1);  // mono
  put32(o, kRate);
  put32(o, kRate * 2);  // bytes per second
  put16(o, 2);          // block align
  put16(o, 16);         // bits per sample
  o.write("data", 4);
  put32(o, data);
  for (std::int16_t s : pcm) put16(o, static_cast<std::uint16_t>(s));
  return static_cast<bool>(o);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<std::int16_t> rejected, removed, added;
  append(rejected, {196, 196, 0.09, 0.45, true});
  silence(rejected, 0.05);
  append(rejected, {196, 196, 0.12, 0.45, true});
  append(removed, {880, 440, 0.14, 0.4, false});
  append(added, {1320, 1320, 0.05, 0.35, false});
  append(added, {1760, 1760, 0.07, 0.35, false});
  if (!write(dir + "/149.wav", rejected) || !write(dir + "/150.wav", removed) ||
      !write(dir + "/151.wav", added)) {
    std::fprintf(stderr, "cannot write the sounds into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
