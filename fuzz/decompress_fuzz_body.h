// Feeds arbitrary bytes to a decompressor as a container, once as they are and once with the method's
// magic in place of their first four bytes: it must either raise the compressor's error or write
// exactly the size the container declares, never touching memory outside its buffers. The same
// bytes, compressed with the method, must decompress to themselves. Included by one fuzz target per
// method, which defines kMethod and kMagic first.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "lang/compressor.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

using quintor::TCompressor;

std::string Run(const std::string& input, bool compress, int method, std::int64_t* written) {
  quintor::TReadOnlyMemoryStream in(input.data(), static_cast<std::int64_t>(input.size()));
  quintor::TMemoryStream out;
  TCompressor c;
  c.SetStreamMode(true);
  c.SetMethod(method);
  c.SetInputStream(&in);
  c.SetOutputStream(&out);
  *written = compress ? c.Compress() : c.Decompress();
  return std::string(static_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

void CheckContainer(const std::string& container) {
  std::int64_t written = -1;
  std::string out;
  try {
    out = Run(container, false, kMethod, &written);  // the method plays no part in decoding
  } catch (const quintor::ECompressorException&) {
    return;
  }
  // A container that decoded has its 8-byte header.
  std::uint32_t declared = 0;
  for (int i = 0; i < 4; ++i) declared |= static_cast<std::uint32_t>(static_cast<unsigned char>(container[4 + i])) << (8 * i);
  if (written != static_cast<std::int32_t>(declared) || static_cast<std::int64_t>(out.size()) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckContainer(bytes);
  if (size >= 4) CheckContainer(std::string(kMagic) + bytes.substr(4));

  std::int64_t packedSize = -1;
  const std::string packed = Run(bytes, true, kMethod, &packedSize);
  std::int64_t unpackedSize = -1;
  if (packedSize != static_cast<std::int64_t>(packed.size()) || packed.compare(0, 4, kMagic) != 0) std::abort();
  if (Run(packed, false, kMethod, &unpackedSize) != bytes || unpackedSize != static_cast<std::int64_t>(size)) {
    std::abort();
  }
  return 0;
}
