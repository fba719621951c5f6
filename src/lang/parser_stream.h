// The compiled form of a language: its settings, keywords and tables as one byte stream, so that a
// program needs no script at run time. The body is stored behind a version word and its length,
// compressed.
#pragma once

#include <cstdint>

namespace quintor {

class TLanguageTables;
class TSM_Settings;
class TStream;

// The version this program writes. Streams of version 50 and later are read; version 50 has no gutter
// font in its settings.
constexpr std::uint16_t kParserStreamVersion = 51;
constexpr std::uint16_t kOldestParserStreamVersion = 50;

// The uncompressed body: settings, keywords, handlers, the default token table, context sets, state
// records, per-state tables, the anchor, bound and start states and the custom-parse flag.
void WriteParserBody(TStream& out, const TLanguageTables& tables, const TSM_Settings& settings);
// Reads a body into tables and settings, which must be freshly cleared (the caller reads into scratch
// objects and keeps them only when the whole body was read). Every count and index is checked against
// its table and the bytes left; damage raises EReadError (or the error of the part that found it).
void ReadParserBody(TStream& in, int version, TLanguageTables& tables, TSM_Settings& settings);

}  // namespace quintor
