#include "lang/scanner.h"

#include <atomic>

#include "lang/recognizers.h"

namespace quintor {

namespace {

// Every scanner gets its own number, so that digests of different languages never compare equal
// (even when a scanner is made where an earlier one lived).
std::atomic<std::uint64_t> nextScannerSerial{1};

constexpr std::uint64_t Mix(std::uint64_t h, std::uint64_t v) noexcept {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  return h;
}

}  // namespace

TScanner::TScanner(TLanguageTables& tables)
    : tables_(tables), serial_(nextScannerSerial.fetch_add(1, std::memory_order_relaxed)) {
  // Room for the deepest stack: a push never allocates after the stack itself took the entry.
  stackDigests_.reserve(TRTStack::kMaxDepth);
  ResetToToken(0);
}

std::uint64_t TScanner::StateDigest() const noexcept {
  std::uint64_t h = Mix(serial_, tables_.Generation());
  h = Mix(h, languageEpoch_);
  h = Mix(h, current_.Hash());
  h = Mix(h, static_cast<std::uint64_t>(stackDigests_.size()));
  if (!stackDigests_.empty()) h = Mix(h, stackDigests_.back());
  // The container's end is a position, which the next scan from elsewhere does not share; while inside
  // one only the saved states matter for what follows it.
  h = Mix(h, (inside_ ? 1u : 0u) | (designMode_ ? 2u : 0u));
  if (inside_) h = Mix(h, saved_.Hash());
  return h;
}

void TScanner::ResetToToken(int value) {
  const TStateSet context =
      value >= 0 && value <= 255 ? tables_.ContextSets[static_cast<std::size_t>(value)] : TStateSet{};
  ResetToStates(context.Empty() ? tables_.StartStates : context);
}

void TScanner::ResetToStates(const TStateSet& states) {
  RefreshGroups();
  // The tables may have been refilled since the last scan: the dispatch is worked out afresh.
  dispatches_.Clear();
  dispatch_ = nullptr;
  inside_ = false;
  containerEnd_ = 0;
  stack_.Clear();
  stackDigests_.clear();
  SetCurrent(states);
  saved_ = current_;
}

void TScanner::SetCurrent(const TStateSet& states) {
  if (useDispatch_) {
    SetCurrent(*dispatches_.Find(states, tables_.SelectTokenTable(states)));
    return;
  }
  current_ = states;
  dispatch_ = nullptr;
  selected_ = tables_.SelectTokenTable(current_);
  tables_.Keywords->SetActiveStates(current_);
  if (tables_.KeywordTableKeywords != nullptr) tables_.KeywordTableKeywords->SetActiveStates(current_);
}

void TScanner::SetCurrent(TScanDispatch& dispatch) {
  current_ = dispatch.States;
  dispatch_ = &dispatch;
  selected_ = dispatch.Selected;
  tables_.Keywords->SetActiveStates(current_);
  if (tables_.KeywordTableKeywords != nullptr) tables_.KeywordTableKeywords->SetActiveStates(current_);
}

void TScanner::RebuildGroups() {
  const TSM_CharGroupManager& groups = tables_.Keywords->Groups();
  groupBits_.resize(static_cast<std::size_t>(groups.Count()));
  for (int id = 0; id < groups.Count(); ++id) {
    const TSM_CharGroup& group = groups.Get(id);
    auto& bits = groupBits_[static_cast<std::size_t>(id)];
    bits = group.Members();
    if (group.Negated()) {
      for (auto& word : bits) word = ~word;
    }
  }
  groupsGeneration_ = tables_.Generation();
  groupsSource_ = &groups;
  groupsCount_ = groups.Count();
  tableKeywords_ = tables_.KeywordTableKeywords;
  // The per-state tables may have changed with the groups, and with them everything dispatched.
  selected_ = tables_.SelectTokenTable(current_);
  dispatches_.Clear();
  dispatch_ = nullptr;
}

inline void TScanner::PostProcess(TToken& token, bool fromKeywordTable) {
  TCustomEdStream& stream = token.stream;
  const TStateRecord* record = tables_.StateRecords[token.value].get();
  const bool rejected = (record != nullptr && !fromKeywordTable && !current_.Intersects(record->Valid)) ||
                        stream.CharPosition() <= token.start;
  if (rejected) {
    // One plain character, which changes no state and opens no container.
    Fail(token);
    record = nullptr;
  } else if (record != nullptr) {
    // The states before a token outside a container are saved for when a container ends. They are
    // read only while inside one, and only a container token enters one, so only its are kept.
    if (!inside_ && record->Container) saved_ = current_;
    ApplyStateChange(*record, token.value);
  }

  const int position = stream.CharPosition();
  const bool container = record != nullptr && record->Container;
  if (inside_) {
    if (position >= containerEnd_ || stream.AtEnd()) SetCurrent(saved_);
  } else if (container) {
    containerEnd_ = position;
  }
  inside_ = inside_ ? position < containerEnd_ : container;
}

std::uint8_t TScanner::GetToken(TCustomEdStream& stream, int& length) {
  // Inside a container every token is checked against the container's end: the full walk does that.
  // The dispatch is worked out afresh at every ResetToToken; between two, only a refill of the tables
  // (a new generation) is looked for here: the full walk checks the rest.
  if (useDispatch_ && !inside_ && groupsGeneration_ == tables_.Generation()) {
    const std::string_view window = stream.Contiguous();
    if (!window.empty()) {
      std::uint8_t value = 0;
      if (GetTokenDispatched(stream, window, length, value)) return value;
    }
  }
  return GetTokenWalk(stream, length);
}

TStartKind TScanner::Classify(TScanDispatch& d, std::uint8_t c) {
  TStartKind kind = TStartKind::kGeneral;
  TSyntaxKeywords& keywords = *tables_.Keywords;
  keywords.SetActiveStates(d.States);
  // Where a keyword may start, a handler extends plain text or the settings' keyword tables are asked,
  // only the full walk knows what the token is.
  if (tables_.KeywordTableKeywords == nullptr && keywords.MayStartWith(c)) {
    kind = TStartKind::kKeyword;
  } else if (tables_.KeywordTableKeywords == nullptr && tables_.Handlers[0] == nullptr) {
    const TTokenTable* table = tables_.TokenTable(d.Selected);
    const TTokenRecord* record = table != nullptr ? table->Get(c) : nullptr;
    if (record != nullptr && !record->ValidStates.Intersects(d.States)) record = nullptr;
    if (record == nullptr) {
      // A state record for plain text would make even a plain character change the states.
      if (tables_.StateRecords[0] == nullptr) kind = TStartKind::kPlain;
    } else if (record->StartBuiltIn) {
      if (record->StartRecognizer == kIdentifierRecognizer) kind = TStartKind::kIdentifier;
      else if (IsStandardTokenNumber(record->StartRecognizer)) kind = TStartKind::kStandard;
    } else if (!record->Body.BuiltIn && record->Body.Repeat && !record->End.BuiltIn && record->End.Count == 1 &&
               record->Body.SetId < groupBits_.size() && record->End.SetIds[0] < groupBits_.size()) {
      // A record stands under every character of its start group: its groups are worked out once.
      std::size_t index = d.Runs.size();
      for (int other = 0; other < 256; ++other) {
        if (d.Kinds[static_cast<std::size_t>(other)] == TStartKind::kGroupRun && d.Records[static_cast<std::size_t>(other)] == record) {
          index = d.RunIndex[static_cast<std::size_t>(other)];
          break;
        }
      }
      if (index == d.Runs.size()) {
        TGroupRun run;
        const auto& body = groupBits_[record->Body.SetId];
        const auto& end = groupBits_[record->End.SetIds[0]];
        for (std::size_t i = 0; i < run.Run.size(); ++i) {
          run.Run[i] = body[i] & ~end[i];
          run.End[i] = end[i];
        }
        d.Runs.push_back(run);
      }
      d.RunIndex[c] = static_cast<std::uint8_t>(index);
      kind = TStartKind::kGroupRun;
    }
    d.Records[c] = record;
  }
  d.Kinds[c] = kind;
  return kind;
}

bool TScanner::GetTokenDispatched(TCustomEdStream& stream, std::string_view window, int& length, std::uint8_t& value) {
  TScanDispatch* d = dispatch_;
  if (d == nullptr) {
    SetCurrent(*dispatches_.Find(current_, tables_.SelectTokenTable(current_)));
    d = dispatch_;
  }
  const auto c = static_cast<std::uint8_t>(window[0]);
  TStartKind kind = d->Kinds[c];
  if (kind == TStartKind::kUnknown) kind = Classify(*d, c);
  const int start = stream.CharPosition();
  int taken = 0;
  switch (kind) {
    case TStartKind::kPlain:
      stream.Advance();
      length = 1;
      value = 0;
      return true;
    case TStartKind::kIdentifier:
      taken = IdentifierInPlace(window);
      if (taken <= 0) return false;  // runs on past the window
      stream.SetCharPosition(start + taken);
      break;
    case TStartKind::kStandard: {
      int recognized = 0;
      if (!RunRecognizer(d->Records[c]->StartRecognizer, stream, recognized, start) || stream.CharPosition() <= start) {
        stream.SetCharPosition(start);
        return false;  // the token fails: the full walk makes the plain character
      }
      taken = stream.CharPosition() - start;
      break;
    }
    case TStartKind::kKeyword: {
      // The language's own keywords; where none stands here, or a handler extends it, the full walk
      // goes on from the start.
      TSyntaxKeywords& keywords = *tables_.Keywords;
      int matched = 0;
      int matchStart = 0;
      const TKeywordEntry* entry = keywords.Match(stream, keywords.CaseSensitive(), matched, matchStart, true);
      if (entry == nullptr || tables_.Handlers[static_cast<std::uint8_t>(entry->Value)] != nullptr) {
        stream.SetCharPosition(start);
        return false;
      }
      taken = stream.CharPosition() - start;
      return Dispatched(stream, start, taken, static_cast<std::uint8_t>(entry->Value), length, value);
    }
    case TStartKind::kGroupRun: {
      // The first character was the start; the body takes what the end cannot begin with, and the
      // end group must then stand here (else the token fails, which the full walk settles).
      const TGroupRun& run = d->Runs[d->RunIndex[c]];
      const auto* p = reinterpret_cast<const std::uint8_t*>(window.data());
      const std::size_t size = window.size();
      std::size_t i = 1;
      while (i < size && TGroupRun::Has(run.Run, p[i])) ++i;
      if (i == size || !TGroupRun::Has(run.End, p[i])) return false;
      taken = static_cast<int>(i) + (d->Records[c]->End.Include ? 1 : 0);
      stream.SetCharPosition(start + taken);
      break;
    }
    default: return false;
  }
  return Dispatched(stream, start, taken, d->Records[c]->Value, length, value);
}

bool TScanner::Dispatched(TCustomEdStream& stream, int start, int taken, std::uint8_t v, int& length,
                          std::uint8_t& value) {
  if (tables_.StateRecords[v] == nullptr) {
    length = taken;
    value = v;
    return true;
  }
  TToken token{stream, start, length, v};
  length = taken;
  PostProcess(token, false);
  length = stream.CharPosition() - start;
  value = token.value;
  return true;
}

std::uint8_t TScanner::GetTokenWalk(TCustomEdStream& stream, int& length) {
  length = 0;
  const int code = stream.PeekCode();
  if (code < 0) return 0;
  RefreshGroups();
  TToken token{stream, stream.CharPosition(), length, 0};
  const auto first = static_cast<std::uint8_t>(code);

  // Keywords first: the language's own, then (when they find nothing) the settings' keyword tables.
  // Most characters start no keyword valid in the current states; there the lookup would only step
  // one character on, so that is done here without it.
  int matchStart = 0;
  TSyntaxKeywords& keywords = *tables_.Keywords;
  keywords.SetActiveStates(current_);
  const TKeywordEntry* entry = nullptr;
  if (keywords.MayStartWith(first)) {
    entry = keywords.Match(stream, keywords.CaseSensitive(), length, matchStart, true);
  } else {
    stream.Advance();
    length = 1;
  }
  bool fromKeywordTable = false;
  if (entry == nullptr && tables_.KeywordTableKeywords != nullptr) {
    stream.SetCharPosition(token.start);
    TKeywords& tableKeywords = *tables_.KeywordTableKeywords;
    tableKeywords.SetActiveStates(current_);
    entry = tableKeywords.Match(stream, tables_.CaseSensitive, length, matchStart, true);
    fromKeywordTable = entry != nullptr;
  }
  if (entry != nullptr) token.value = static_cast<std::uint8_t>(entry->Value);

  // A handler extends what was recognised (plain text included, under value 0).
  bool extended = false;
  if (const THandlerRecord* handler = tables_.Handlers[token.value].get()) {
    extended = RunHandler(*handler, token);
    if (!extended) {
      Fail(token);
      entry = nullptr;
      fromKeywordTable = false;
    }
  }

  // The token table, when no keyword stands here. A handler that extended plain text has made the
  // token already: a token record would start again from its first character and lose it.
  if (entry == nullptr && !extended) {
    const TTokenTable* table = tables_.TokenTable(selected_);
    const TTokenRecord* record = table != nullptr ? table->Get(first) : nullptr;
    if (record != nullptr && record->ValidStates.Intersects(current_)) RunTokenRecord(*record, token);
  }

  PostProcess(token, fromKeywordTable);
  length = stream.CharPosition() - token.start;
  return token.value;
}

bool TScanner::RunHandler(const THandlerRecord& handler, TToken& token) {
  TCustomEdStream& stream = token.stream;
  const bool hasEnd = handler.End.Present();
  bool check = handler.Body.Repeat && hasEnd;
  std::uint8_t value = token.value;
  const bool runs = RunsInOneGo(handler.Body, handler.End);
  for (;;) {
    // Each character of the run is one pass that ends with the stream not at the end of the text,
    // or (the last) with it there, which ends the handler.
    if (check && runs && SkipBodyRun(handler.Body, handler.End, token) > 0 && stream.AtEnd()) return true;
    if (check) {
      std::uint8_t endValue = token.value;
      if (EndMatches(handler.End, token, endValue)) {
        token.value = value;
        return true;
      }
    }
    check = hasEnd;
    // A standard token as the body takes the rest of the token in one go.
    if (handler.Body.BuiltIn && !handler.Body.Custom && IsStandardTokenNumber(handler.Body.Id)) {
      if (!RunRecognizer(handler.Body.Id, stream, token.length, token.start)) return false;
      token.value = value;
      return true;
    }
    if (!BodyElement(handler.Body, token)) return false;
    value = token.value;  // a custom routine may have changed it
    // Every pass round the loop took a character, or stops here at the end of the text.
    if (!hasEnd || stream.AtEnd()) return true;
  }
}

void TScanner::RunTokenRecord(const TTokenRecord& record, TToken& token) {
  TCustomEdStream& stream = token.stream;
  if (record.StartBuiltIn) {
    // The standard token takes the whole token, from its first character.
    stream.SetCharPosition(token.start);
    token.length = 0;
    // Identifiers are the commonest token of every language: read them in place when they end
    // inside the stream's window.
    if (record.StartRecognizer == kIdentifierRecognizer) {
      const int taken = IdentifierInPlace(stream.Contiguous());
      if (taken > 0) {
        stream.SetCharPosition(token.start + taken);
        token.length = taken;
        token.value = record.Value;
        return;
      }
    }
    if (IsStandardTokenNumber(record.StartRecognizer) &&
        RunRecognizer(record.StartRecognizer, stream, token.length, token.start) &&
        stream.CharPosition() > token.start) {
      token.value = record.Value;
    } else {
      Fail(token);
    }
    return;
  }
  // The first character was taken by the failed keyword lookup.
  bool check = record.Body.Repeat;
  const bool runs = RunsInOneGo(record.Body, record.End);
  for (;;) {
    if (check && runs && SkipBodyRun(record.Body, record.End, token) > 0 && stream.AtEnd()) {
      token.value = record.Value;
      return;
    }
    if (check) {
      std::uint8_t endValue = token.value;
      if (EndMatches(record.End, token, endValue)) {
        token.value = record.Value;
        return;
      }
    }
    check = true;
    if (!BodyElement(record.Body, token)) {
      Fail(token);
      return;
    }
    if (record.Body.BuiltIn && record.Body.Custom) return;  // the routine made the token, value included
    if (stream.AtEnd()) {
      token.value = record.Value;
      return;
    }
  }
}

bool TScanner::BodyElement(const TPartMatcher& body, TToken& token) {
  TCustomEdStream& stream = token.stream;
  if (!body.BuiltIn) {
    if (stream.AtEnd()) return InGroup(body.SetId, '\0');
    if (!InGroup(body.SetId, stream.PeekChar())) return false;
    stream.Advance();
    ++token.length;
    return true;
  }
  const int from = stream.CharPosition();
  const int length = token.length;
  const std::uint8_t value = token.value;
  const bool matched = body.Custom ? CallCustom(body.Id, token, token.value)
                                   : RunRecognizerIndex(body.Id, stream, token.length, token.start);
  if (!matched) return false;
  // A match that took nothing would let the loop go round for ever; at the end of the text the loop
  // stops anyway, so there it stands.
  if (stream.CharPosition() == from && !stream.AtEnd()) {
    token.length = length;
    token.value = value;
    return false;
  }
  return true;
}

bool TScanner::EndMatches(const TEndMatcher& end, TToken& token, std::uint8_t& value) {
  TCustomEdStream& stream = token.stream;
  if (end.BuiltIn) {
    if (end.Custom) return CallCustom(end.Id, token, value);
    return RunRecognizerIndex(end.Id, stream, token.length, token.start);
  }
  if (end.Count > TEndMatcher::kMaxCount) return false;
  const int from = stream.CharPosition();
  for (int i = 0; i < end.Count; ++i) {
    if (!InGroupAt(end.SetIds[static_cast<std::size_t>(i)], stream)) {
      stream.SetCharPosition(from);
      return false;
    }
    stream.Advance();  // does not move at the end of the text
  }
  if (end.Include) token.length += stream.CharPosition() - from;
  else stream.SetCharPosition(from);
  return true;
}

int TScanner::SkipBodyRun(const TPartMatcher& body, const TEndMatcher& end, TToken& token) {
  // An unknown id holds nothing: no body character then, and an end group that never begins.
  std::array<std::uint64_t, 4> run{};
  if (body.SetId < groupBits_.size()) run = groupBits_[body.SetId];
  const std::uint16_t endFirst = end.SetIds[0];
  if (endFirst < groupBits_.size()) {
    for (std::size_t i = 0; i < run.size(); ++i) run[i] &= ~groupBits_[endFirst][i];
  }
  TCustomEdStream& stream = token.stream;
  const int from = stream.CharPosition();
  stream.AdvanceWhile([&run](char c) {
    const auto u = static_cast<unsigned char>(c);
    return ((run[u >> 6] >> (u & 63)) & 1u) != 0;
  });
  const int moved = stream.CharPosition() - from;
  token.length += moved;
  return moved;
}

bool TScanner::CallCustom(int parseId, TToken& token, std::uint8_t& value) {
  if (designMode_ || !OnCustomParse) return false;
  TCustomEdStream& stream = token.stream;
  const int from = stream.CharPosition();
  const int length = token.length;
  int customValue = value;
  int customLength = length;
  const bool matched = OnCustomParse(parseId, stream, customLength, customValue);
  // The routine's word is taken for what it did to the stream: a routine that said no, or moved back,
  // leaves everything as it was, and the length counts the characters it passed over.
  if (!matched || stream.CharPosition() < from) {
    stream.SetCharPosition(from);
    return false;
  }
  token.length = length + (stream.CharPosition() - from);
  value = static_cast<std::uint8_t>(customValue);
  return true;
}

void TScanner::Fail(TToken& token) {
  token.stream.SetCharPosition(token.start);
  token.stream.Advance();
  token.length = 1;
  token.value = 0;
}

void TScanner::ApplyStateChange(const TStateRecord& record, std::uint8_t value) {
  if (record.StackFlags == 0 && !record.NoChange && useDispatch_ && dispatch_ != nullptr) {
    // The states a value leads to from these states do not change while the tables do not.
    TScanDispatch* from = dispatch_;
    TScanDispatch* next = from->Next[value];
    if (next == nullptr) {
      const std::uint64_t epoch = dispatches_.Epoch();
      const TStateSet states = (current_ | record.Add) - record.Remove;
      next = dispatches_.Find(states, tables_.SelectTokenTable(states));
      if (epoch == dispatches_.Epoch()) from->Next[value] = next;
    }
    SetCurrent(*next);
    return;
  }
  if ((record.StackFlags & kPopBefore) != 0) PopStates();
  else if ((record.StackFlags & kPushBefore) != 0) PushStates();
  if (!record.NoChange) SetCurrent((current_ | record.Add) - record.Remove);
  if ((record.StackFlags & kPopAfter) != 0) PopStates();
  else if ((record.StackFlags & kPushAfter) != 0) PushStates();
}

void TScanner::PushStates() {
  if (!stack_.Push(current_)) return;
  const std::uint64_t below = stackDigests_.empty() ? 0 : stackDigests_.back();
  stackDigests_.push_back(Mix(below, current_.Hash()));
}

void TScanner::PopStates() {
  TStateSet states;
  // A pop without its push (a script error) falls back to the start of the text.
  if (stack_.Pop(states)) stackDigests_.pop_back();
  else states = tables_.StartStates;
  SetCurrent(states);
}

}  // namespace quintor
