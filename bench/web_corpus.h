// A deterministic generator of real-looking web pages: documents with a head, style sheets, scripts,
// comments, tables, links, images, entities and server-page blocks, in the proportions of pages found
// on the web. The scanning benchmarks lex it; the same size and seed always give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quintor::bench {

// Pages follow one another until the text is exactly `bytes` long (the last one may be cut short).
// Lines end with LF.
[[nodiscard]] std::string GenerateWebPages(std::size_t bytes, std::uint64_t seed = 0x3EB'9A6E5ULL);

}  // namespace quintor::bench
