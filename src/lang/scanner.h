// The scanner: the run-time half of a language. Given a character stream at the start of a token it
// recognises one token with the compiled tables, leaves the stream after it and returns the token's
// value, keeping the current state set (and the state stack and container bookkeeping) up to date for
// the next token.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "lang/char_stream.h"
#include "lang/parser_tables.h"
#include "lang/scan_dispatch.h"
#include "lang/state_set.h"

namespace quintor {

// The scanner keeps its run-time state apart from the tables: the tables are the compiled language
// (filled by the compiler, written to and read from streams, copied between parsers), this is one walk
// through a text. The group bits are copies checked against the tables' generation on every token; the
// first-character dispatch (scan_dispatch.h) points at token records, so it is worked out afresh at every
// ResetToToken and whenever the tables are refilled. The tables may thus be cleared, refilled or edited
// between scans; ResetToToken starts the next scan afresh.
//
// The editor control a token is scanned for is not known here: the parser that hosts the scanner
// attaches the control to its settings and then calls GetToken.
class TScanner {
 public:
  // A custom recogniser for `match (id)` in a script: it examines the stream at its position and, when
  // it recognises something, advances the stream, adds the characters it took to length, may set value
  // (its low byte becomes the token value) and returns true. Exceptions pass through GetToken.
  using TCustomParseEvent = std::function<bool(int parseId, TCustomEdStream& stream, int& length, int& value)>;

  explicit TScanner(TLanguageTables& tables);
  TScanner(const TScanner&) = delete;
  TScanner& operator=(const TScanner&) = delete;

  // Recognises the token at the stream's position: the stream is left after it, length is set to its
  // number of characters (at least 1) and its value is returned. At the end of the text nothing moves,
  // length is 0 and the value 0. Raises nothing for any text or any table content.
  [[nodiscard]] std::uint8_t GetToken(TCustomEdStream& stream, int& length);

  // Starts a scan at a restart point after a token of value: the current states become that value's
  // context set (the start states when it is empty or value is outside 0..255), the stack and the
  // container bookkeeping are emptied.
  void ResetToToken(int value);
  // Starts a scan in the given states, with an empty stack and no container: for a caller that knows
  // the states at a point from an earlier scan.
  void ResetToStates(const TStateSet& states);

  [[nodiscard]] const TStateSet& CurrentStates() const noexcept { return current_; }
  // A container token has been met and the scan has not yet passed its end.
  [[nodiscard]] bool InsideContainer() const noexcept { return inside_; }
  [[nodiscard]] int ContainerEnd() const noexcept { return containerEnd_; }
  // The state whose token table is in force, or -1 for the default table.
  [[nodiscard]] int SelectedTable() const noexcept { return selected_; }
  [[nodiscard]] const TRTStack& Stack() const noexcept { return stack_; }
  [[nodiscard]] const TLanguageTables& Tables() const noexcept { return tables_; }

  // A digest of everything that decides how scanning goes on from the stream's position: the current
  // states (which also choose the token table and the keyword tables' states), the state stack, the
  // container bookkeeping, design mode, and which language this is (this scanner, the generation of
  // its tables, the language epoch). Equal states give equal digests; different ones collide with the
  // odds of a 64-bit hash. Computed on demand: the highlighter asks at line ends, not per token.
  [[nodiscard]] std::uint64_t StateDigest() const noexcept;
  // The language changed in a way the tables' generation does not show (the settings' keyword tables,
  // say): digests made before no longer match any made after.
  void NoteLanguageChanged() noexcept { ++languageEpoch_; }

  // In design mode the custom-parse routine is not called (its matchers never match).
  [[nodiscard]] bool DesignMode() const noexcept { return designMode_; }
  void SetDesignMode(bool on) noexcept { designMode_ = on; }

  // The first-character dispatch (on by default) takes the commonest tokens without the full walk.
  // Off, every token goes the full walk: the reference the dispatch is tested against.
  [[nodiscard]] bool UsesDispatch() const noexcept { return useDispatch_; }
  void SetUseDispatch(bool on) noexcept {
    useDispatch_ = on;
    dispatch_ = nullptr;
  }

  TCustomParseEvent OnCustomParse;

 private:
  // The token being scanned. length always counts the characters from start to the stream's position
  // as the matchers go; GetToken settles it from the position at the end.
  struct TToken {
    TCustomEdStream& stream;
    int start;
    int& length;
    std::uint8_t value;
  };

  // The full walk: keywords, handler, token table, post-processing.
  std::uint8_t GetTokenWalk(TCustomEdStream& stream, int& length);
  // The token at the start of window (the stream's window at its position) by the dispatch of the
  // current states; false (nothing moved) when it must go the full walk.
  bool GetTokenDispatched(TCustomEdStream& stream, std::string_view window, int& length, std::uint8_t& value);
  // Settles a token the dispatch took: taken characters of value v from start.
  bool Dispatched(TCustomEdStream& stream, int start, int taken, std::uint8_t v, int& length, std::uint8_t& value);
  // Works out how a token starting with c is taken under d (the current states' dispatch).
  TStartKind Classify(TScanDispatch& d, std::uint8_t c);
  bool RunHandler(const THandlerRecord& handler, TToken& token);
  void RunTokenRecord(const TTokenRecord& record, TToken& token);
  // One body element; a match that takes no character away from the end of the text is no match.
  bool BodyElement(const TPartMatcher& body, TToken& token);
  bool EndMatches(const TEndMatcher& end, TToken& token, std::uint8_t& value);
  bool CallCustom(int parseId, TToken& token, std::uint8_t& value);
  // A group body whose end is a sequence of groups: the loops round body and end may take a run of
  // characters in one go (see SkipBodyRun).
  [[nodiscard]] static bool RunsInOneGo(const TPartMatcher& body, const TEndMatcher& end) noexcept {
    return !body.BuiltIn && !end.BuiltIn && end.Count >= 1 && end.Count <= TEndMatcher::kMaxCount;
  }
  // Takes the characters that the loop would take one per pass from here: each in the body group and
  // not in the end sequence's first group, so the end fails before it and the body takes it. Adds
  // them to the token's length and returns how many there were.
  int SkipBodyRun(const TPartMatcher& body, const TEndMatcher& end, TToken& token);
  // The token fails: one plain character.
  static void Fail(TToken& token);
  void PostProcess(TToken& token, bool fromKeywordTable);
  void ApplyStateChange(const TStateRecord& record, std::uint8_t value);
  void PopStates();
  void PushStates();
  // Makes states current: selects the token table and tells both keyword tables. With the dispatch of
  // the states at hand, the lookup of the dispatch and the table is spared.
  void SetCurrent(const TStateSet& states);
  void SetCurrent(TScanDispatch& dispatch);
  // Rebuilds the group bits when the tables' groups are not the ones they were made from (cleared, or
  // grown since). Checked on every token; rebuilt only after the tables changed.
  void RefreshGroups() {
    const TSM_CharGroupManager& groups = tables_.Keywords->Groups();
    if (groupsGeneration_ != tables_.Generation() || groupsSource_ != &groups || groupsCount_ != groups.Count() ||
        tableKeywords_ != tables_.KeywordTableKeywords) {
      RebuildGroups();
    }
  }
  void RebuildGroups();
  // Whether the group with id holds c; an unknown id holds nothing.
  [[nodiscard]] bool InGroup(std::uint16_t id, char c) const noexcept {
    const auto u = static_cast<unsigned char>(c);
    return id < groupBits_.size() && ((groupBits_[id][u >> 6] >> (u & 63)) & 1u) != 0;
  }
  // At the end of the text a group sees code 0 and takes nothing.
  [[nodiscard]] bool InGroupAt(std::uint16_t id, const TCustomEdStream& stream) const noexcept {
    const int c = stream.PeekCode();
    return InGroup(id, c < 0 ? '\0' : static_cast<char>(c));
  }

  TLanguageTables& tables_;
  TStateSet current_;
  // The states before the container that is being scanned.
  TStateSet saved_;
  TRTStack stack_;
  // A running digest per stack entry (the entry's states folded into the one below), so that a state
  // digest need not read the stack. invariant: size() == stack_.Count()
  std::vector<std::uint64_t> stackDigests_;
  std::uint64_t serial_;
  std::uint64_t languageEpoch_ = 0;
  int selected_ = -1;
  bool inside_ = false;
  int containerEnd_ = 0;
  bool designMode_ = false;

  // The member bits of every group of the tables, negation applied, by set id.
  std::vector<std::array<std::uint64_t, 4>> groupBits_;
  std::uint64_t groupsGeneration_ = 0;
  const TSM_CharGroupManager* groupsSource_ = nullptr;
  int groupsCount_ = -1;  // groupBits_.size(), kept as the manager counts
  // What else the dispatch was worked out from: the settings' keyword tables.
  const TKeywords* tableKeywords_ = nullptr;

  // The dispatches of the state sets met since the tables were last looked at (ResetToToken, or a
  // change RefreshGroups sees). invariant: dispatch_ is null or the dispatch of current_.
  TScanDispatchCache dispatches_;
  TScanDispatch* dispatch_ = nullptr;
  bool useDispatch_ = true;
};

}  // namespace quintor
