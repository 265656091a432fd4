// The terminal key decoder on any bytes from the sysop's terminal. Bytes that arrive well
// inside the ESC timeout decode the same whether read at once or cut into chunks; bytes
// that arrive slowly (some ESCs time out between them) decode without fault too. Either
// way the output is whole PC keys: every 0 is followed by a scan code, and once the
// timeout has passed nothing is left waiting.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/host/terminal/key_decoder.h"

namespace {

using host::KeyDecoder;

std::string Drain(KeyDecoder& d) {
  std::string out;
  while (auto b = d.Next()) out.push_back(static_cast<char>(*b));
  return out;
}

// Ends every waiting ESC and takes the keys.
std::string Finish(KeyDecoder& d, double now_ms) {
  const double end_ms = now_ms + KeyDecoder::kEscTimeoutMs;
  d.Tick(end_ms);
  fuzz::Check(!d.TimeoutLeftMs(end_ms).has_value(), "nothing waits once the timeout passed");
  return Drain(d);
}

void CheckKeys(const std::string& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '\0') continue;
    fuzz::Check(i + 1 < keys.size() && keys[i + 1] != '\0', "an extended key has its scan code");
    ++i;
  }
}

void CheckTimeLeft(const KeyDecoder& d, double now_ms) {
  const std::optional<double> left = d.TimeoutLeftMs(now_ms);
  fuzz::Check(!left || (*left >= 0 && *left <= KeyDecoder::kEscTimeoutMs),
              "the time left lies within the timeout");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = fuzz::Bytes(data, size);

  KeyDecoder whole;
  whole.Feed(in, 0);
  const std::string keys = Finish(whole, 0);
  CheckKeys(keys);

  // Chunks so close together that the whole input ends inside the timeout.
  KeyDecoder cut;
  const double step_ms = KeyDecoder::kEscTimeoutMs / 2 / static_cast<double>(in.size() + 1);
  double now_ms = 0;
  std::string cut_keys;
  fuzz::InChunks(in, [&](std::string_view chunk) {
    cut.Feed(chunk, now_ms);
    CheckTimeLeft(cut, now_ms);
    cut_keys += Drain(cut);
    now_ms += step_ms;
  });
  cut_keys += Finish(cut, now_ms);
  fuzz::Check(cut_keys == keys, "cut reads give the same keys as one read");

  // Chunks 20 ms apart, with the decoder ticked between them as the host's wait does.
  KeyDecoder slow;
  now_ms = 0;
  std::string slow_keys;
  fuzz::InChunks(in, [&](std::string_view chunk) {
    slow.Feed(chunk, now_ms);
    now_ms += 20;
    slow.Tick(now_ms);
    CheckTimeLeft(slow, now_ms);
    slow_keys += Drain(slow);
  });
  slow_keys += Finish(slow, now_ms);
  CheckKeys(slow_keys);
  return 0;
}
