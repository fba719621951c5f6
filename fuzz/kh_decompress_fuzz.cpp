// The KH decompressor fed arbitrary containers; the checks are shared with the other method.
#include "lang/compressor.h"

namespace {
constexpr int kMethod = quintor::TCompressor::cmKH;
constexpr const char* kMagic = "WRZL";
}  // namespace

#include "decompress_fuzz_body.h"
