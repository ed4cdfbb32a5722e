// Any bytes into the room protocol's decoder: no crash, no sanitizer report,
// and whatever is accepted encodes again to a message that decodes again.

#include <cstdint>
#include <cstdlib>

#include "net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::net;
  const DecodeResult r = decode({data, size}, kMaxServerPacket);
  if (!r.message) return 0;
  const auto again = encode(*r.message);
  if (again.empty() || !decode(again, kMaxServerPacket).message) std::abort();
  return 0;
}
