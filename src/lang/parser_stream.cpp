/*
 * Writes and reads the body of a compiled parser stream in a fixed order: settings, keyword tree,
 * handler records, default token table, context sets, state records, per-state token tables, then
 * the anchor, bound and start state sets and the custom-parse flag. ReadParserBody has to follow
 * the same order as WriteParserBody. Each sparse 256-slot table is written as a count followed by
 * pairs of slot byte and record, in ascending slot order. Reading checks each count against its
 * limit and the bytes left, and checks that slots strictly ascend, throwing EReadError on any
 * breach. Char groups are written by contents and, on reading, take whatever id AddGroup returns.
 */
#include "lang/parser_stream.h"

#include <string>

#include "lang/char_group.h"
#include "lang/parser_tables.h"
#include "lang/sm_settings.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/stream_io.h"

namespace quintor {

namespace {

// Every format fault becomes an EReadError whose message starts with "Invalid parser data: ".
[[noreturn]] void Damaged(const char* what) { throw EReadError(std::string("Invalid parser data: ") + what); }

std::int64_t Left(TStream& in) { return in.GetSize() - in.GetPosition(); }

// A count of at most limit entries of at least entrySize bytes each.
int ReadCount(TStream& in, int limit, std::int64_t entrySize, const char* what) {
  // Checking against the bytes left stops a damaged count from driving a long run of reads: a
  // count of 10 with entrySize 40 needs 400 bytes, so with 399 left, 399 / 40 = 9 < 10 and the
  // read fails.
  const std::int32_t count = ReadInt32(in);
  if (count < 0 || count > limit || count > Left(in) / entrySize) Damaged(what);
  return count;
}

// The smallest records, for bounding counts: a group is 37 bytes, a part matcher at least 39, an end
// matcher at least 3, a token record at least 39 + 32 + 39 + 3 + 1.
constexpr std::int64_t kGroupSize = 37;
// Repeat flag, group and BuiltIn flag; a built-in part adds a flag and an int32, so this is the
// minimum.
constexpr std::int64_t kPartSize = 1 + kGroupSize + 1;
// Include flag, BuiltIn flag and a zero count byte.
constexpr std::int64_t kEndSize = 3;
// Start part, 32-byte state set, body part, end matcher and value byte: 39 + 32 + 39 + 3 + 1 = 114
// bytes.
constexpr std::int64_t kTokenSize = kPartSize + 32 + kPartSize + kEndSize + 1;

// ---- writing

void WriteGroup(TStream& out, const TLanguageTables& tables, std::uint16_t setId) {
  // Groups are written by contents, not by id, because ids are given out again on reading.
  const TSM_CharGroupManager& groups = tables.Keywords->Groups();
  if (setId < groups.Count()) {
    groups.Get(setId).SaveToStream(out);
  } else {
    TSM_CharGroup().SaveToStream(out);  // an id no group has matches nothing, as the empty group does
  }
}

void WritePart(TStream& out, const TLanguageTables& tables, const TPartMatcher& part) {
  // Custom and Id are written only for a built-in part, and ReadPart reads them under the same
  // condition.
  WriteFlag(out, part.Repeat);
  WriteGroup(out, tables, part.SetId);
  WriteFlag(out, part.BuiltIn);
  if (part.BuiltIn) {
    WriteFlag(out, part.Custom);
    WriteInt32(out, part.Id);
  }
}

void WriteEnd(TStream& out, const TLanguageTables& tables, const TEndMatcher& end) {
  WriteFlag(out, end.Include);
  WriteFlag(out, end.BuiltIn);
  if (end.BuiltIn) {
    WriteFlag(out, end.Custom);
    WriteInt32(out, end.Id);
    return;
  }
  // Clamped to kMaxCount, because ReadEnd rejects anything longer.
  const int count = end.Count > TEndMatcher::kMaxCount ? TEndMatcher::kMaxCount : end.Count;
  WriteByte(out, static_cast<std::uint8_t>(count));
  for (int i = 0; i < count; ++i) WriteGroup(out, tables, end.SetIds[static_cast<std::size_t>(i)]);
}

// The record keeps its start as three separate fields, packed into a TPartMatcher here so that it
// shares the part layout. Its other fields are written as a default TPartMatcher holds them, and
// ReadToken drops them again.
void WriteToken(TStream& out, const TLanguageTables& tables, const TTokenRecord& record) {
  TPartMatcher start;
  start.SetId = record.StartSetId;
  start.BuiltIn = record.StartBuiltIn;
  start.Id = record.StartRecognizer;
  WritePart(out, tables, start);
  record.ValidStates.SaveToStream(out);
  WritePart(out, tables, record.Body);
  WriteEnd(out, tables, record.End);
  WriteByte(out, record.Value);
}

void WriteTokenTable(TStream& out, const TLanguageTables& tables, const TTokenTable& table, bool withRanges) {
  WriteInt32(out, table.Count());
  for (int c = 0; c < 256; ++c) {
    const TTokenRecord* record = table.Get(static_cast<std::uint8_t>(c));
    if (record == nullptr) continue;
    WriteByte(out, static_cast<std::uint8_t>(c));
    WriteToken(out, tables, *record);
    if (withRanges) WriteInt32(out, 0);
  }
}

// ---- reading

std::uint16_t ReadGroup(TStream& in, TLanguageTables& tables) {
  TSM_CharGroup group;
  group.LoadFromStream(in);
  return static_cast<std::uint16_t>(tables.AddGroup(group));
}

TPartMatcher ReadPart(TStream& in, TLanguageTables& tables) {
  TPartMatcher part;
  part.Repeat = ReadFlag(in);
  part.SetId = ReadGroup(in, tables);
  part.BuiltIn = ReadFlag(in);
  if (part.BuiltIn) {
    part.Custom = ReadFlag(in);
    part.Id = ReadInt32(in);
  }
  return part;
}

TEndMatcher ReadEnd(TStream& in, TLanguageTables& tables) {
  TEndMatcher end;
  end.Include = ReadFlag(in);
  end.BuiltIn = ReadFlag(in);
  if (end.BuiltIn) {
    end.Custom = ReadFlag(in);
    end.Id = ReadInt32(in);
    return end;
  }
  const std::uint8_t count = ReadByte(in);
  if (count > TEndMatcher::kMaxCount) Damaged("end sequence longer than four");
  for (int i = 0; i < count; ++i) end.SetIds[static_cast<std::size_t>(i)] = ReadGroup(in, tables);
  end.Count = count;
  return end;
}

TTokenRecord ReadToken(TStream& in, TLanguageTables& tables) {
  TTokenRecord record;
  const TPartMatcher start = ReadPart(in, tables);
  record.StartSetId = start.SetId;
  record.StartBuiltIn = start.BuiltIn;
  record.StartRecognizer = start.Id;
  record.ValidStates.LoadFromStream(in);
  record.Body = ReadPart(in, tables);
  record.End = ReadEnd(in, tables);
  record.Value = ReadByte(in);
  return record;
}

// Entries in ascending order of their byte, each at most once.
std::uint8_t ReadKey(TStream& in, int& previous, const char* what) {
  const std::uint8_t key = ReadByte(in);
  // previous starts at -1, so key 0 is accepted first; keys 3 then 3 fail because 3 <= 3.
  if (key <= previous) Damaged(what);
  previous = key;
  return key;
}

void ReadTokenTable(TStream& in, TLanguageTables& tables, TTokenTable& table, bool withRanges) {
  // Each entry needs at least its slot byte and one token record.
  const int count = ReadCount(in, 256, 1 + kTokenSize, "token table size");
  int previous = -1;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t c = ReadKey(in, previous, "token table order");
    table.Set(c, ReadToken(in, tables));
    if (!withRanges) continue;
    // Each range needs at least its two 16-bit bounds and one token record.
    const int ranges = ReadCount(in, 256, 4 + kTokenSize, "range list size");
    for (int r = 0; r < ranges; ++r) {
      TTokenTable::TRange range;
      range.Low = ReadUInt16(in);
      range.High = ReadUInt16(in);
      range.Record = std::make_unique<TTokenRecord>(ReadToken(in, tables));
      table.Ranges.push_back(std::move(range));
    }
  }
}

}  // namespace

void WriteParserBody(TStream& out, const TLanguageTables& tables, const TSM_Settings& settings) {
  settings.WriteTo(out, kParserStreamVersion);
  tables.Keywords->SaveToStream(out);

  int handlers = 0;
  // The count comes first so the reader can bound it before reading any entry.
  for (const auto& h : tables.Handlers) handlers += h ? 1 : 0;
  WriteInt32(out, handlers);
  for (int v = 0; v < 256; ++v) {
    const THandlerRecord* h = tables.Handlers[static_cast<std::size_t>(v)].get();
    if (h == nullptr) continue;
    WriteByte(out, static_cast<std::uint8_t>(v));
    WritePart(out, tables, h->Body);
    WriteEnd(out, tables, h->End);
  }

  WriteTokenTable(out, tables, tables.DefaultTokens, false);

  // A context set equal to the start states is left out; so is an empty one (tables never compiled),
  // which restarting treats as the start states too.
  const auto omitted = [&tables](const TStateSet& set) { return set.Empty() || set == tables.StartStates; };
  int contexts = 0;
  for (const TStateSet& set : tables.ContextSets) contexts += omitted(set) ? 0 : 1;
  WriteInt32(out, contexts);
  for (int v = 0; v < 256; ++v) {
    const TStateSet& set = tables.ContextSets[static_cast<std::size_t>(v)];
    if (omitted(set)) continue;
    WriteByte(out, static_cast<std::uint8_t>(v));
    set.SaveToStream(out);
  }

  int records = 0;
  for (const auto& r : tables.StateRecords) records += r ? 1 : 0;
  WriteInt32(out, records);
  for (int v = 0; v < 256; ++v) {
    const TStateRecord* r = tables.StateRecords[static_cast<std::size_t>(v)].get();
    if (r == nullptr) continue;
    WriteByte(out, static_cast<std::uint8_t>(v));
    r->Valid.SaveToStream(out);
    r->Add.SaveToStream(out);
    r->Remove.SaveToStream(out);
    WriteFlag(out, r->Container);
    WriteFlag(out, r->NoChange);
    WriteByte(out, r->StackFlags);
  }

  int stateTables = 0;
  // With NoStateTables set, a zero count is written and no per-state table follows.
  if (!tables.NoStateTables) {
    for (const auto& t : tables.StateTables) stateTables += t ? 1 : 0;
  }
  WriteInt32(out, stateTables);
  if (stateTables > 0) {
    for (int s = 0; s < 256; ++s) {
      const TTokenTable* t = tables.StateTables[static_cast<std::size_t>(s)].get();
      if (t == nullptr) continue;
      WriteByte(out, static_cast<std::uint8_t>(s));
      WriteTokenTable(out, tables, *t, true);
    }
  }

  tables.AnchorSet.SaveToStream(out);
  tables.BoundStates.SaveToStream(out);
  tables.StartStates.SaveToStream(out);
  WriteFlag(out, tables.CustomParse);
}

void ReadParserBody(TStream& in, int version, TLanguageTables& tables, TSM_Settings& settings) {
  // Settings are read in the stream's version, then set back to the current one so that later
  // writes use the current layout.
  settings.StreamVersion = version;
  settings.LoadFromStream(in);
  settings.StreamVersion = TSM_Settings::kCurrentStreamVersion;
  tables.Keywords->LoadFromStream(in);
  // Case sensitivity follows the keyword tree just loaded.
  tables.CaseSensitive = tables.Keywords->CaseSensitive();

  // Each handler needs at least its slot byte, a minimal part and a minimal end matcher.
  const int handlers = ReadCount(in, 256, 1 + kPartSize + kEndSize, "handler count");
  int previous = -1;
  for (int i = 0; i < handlers; ++i) {
    const std::uint8_t v = ReadKey(in, previous, "handler order");
    THandlerRecord h;
    h.Body = ReadPart(in, tables);
    h.End = ReadEnd(in, tables);
    tables.SetHandler(v, h, true);
  }

  ReadTokenTable(in, tables, tables.DefaultTokens, false);

  const int contexts = ReadCount(in, 256, 1 + 32, "context set count");
  previous = -1;
  for (int i = 0; i < contexts; ++i) {
    const std::uint8_t v = ReadKey(in, previous, "context set order");
    tables.ContextSets[v].LoadFromStream(in);
  }

  // Slot byte, three 32-byte state sets, two flags and the stack byte: 1 + 96 + 3 = 100 bytes.
  const int records = ReadCount(in, 256, 1 + 3 * 32 + 3, "state record count");
  previous = -1;
  for (int i = 0; i < records; ++i) {
    const std::uint8_t v = ReadKey(in, previous, "state record order");
    TStateRecord r;
    r.Valid.LoadFromStream(in);
    r.Add.LoadFromStream(in);
    r.Remove.LoadFromStream(in);
    r.Container = ReadFlag(in);
    r.NoChange = ReadFlag(in);
    r.StackFlags = ReadByte(in);
    tables.StateRecords[v] = std::make_unique<TStateRecord>(r);
  }

  // Each table needs at least its slot byte and its own 4-byte entry count.
  const int stateTables = ReadCount(in, 256, 1 + 4, "per-state table count");
  previous = -1;
  for (int i = 0; i < stateTables; ++i) {
    const std::uint8_t s = ReadKey(in, previous, "per-state table order");
    ReadTokenTable(in, tables, tables.StateTable(s), true);
  }

  // Read in the order WriteParserBody wrote them: anchor, bound, start.
  tables.AnchorSet.LoadFromStream(in);
  tables.BoundStates.LoadFromStream(in);
  tables.StartStates.LoadFromStream(in);
  tables.CustomParse = ReadFlag(in);
  // Context sets equal to the start states were left out; they read back as the start states, as a
  // compile leaves them, so that the stream writes out the same again.
  tables.FinishTables();
  // Taken from the settings loaded at the start of this body.
  tables.KeywordTableKeywords = settings.KeyTableKeywords();
}

}  // namespace quintor
