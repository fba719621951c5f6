// The LZH decompressor fed arbitrary containers; the checks are shared with the other method.
#include "lang/compressor.h"

namespace {
constexpr int kMethod = quintor::TCompressor::cmLZH;
constexpr const char* kMagic = "!HZL";
}  // namespace

#include "decompress_fuzz_body.h"
