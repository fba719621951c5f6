// The syntax keyword table: a keyword table that also keeps its words in the order added, with what
// each was added with, so that it can be written into and read back from the compiled parser stream.
#include <stdexcept>
#include <string>

#include "lang/keywords.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/stream_io.h"

namespace quintor {

namespace {

// A word whose own case rule differs from the table's flag carries this bit in its stored value. Token
// values stop at 255, so the bit is free, and a table whose words all share one rule is written
// exactly as the plain form says.
constexpr std::int32_t kCaseFlipBit = 0x100;
constexpr int kMaxWordLength = 255;  // what a length byte can say
// Length byte, one character, the group (32 + 4 + 1), the states (32) and the value (4).
constexpr std::int64_t kMinWordRecord = 1 + 1 + 37 + 32 + 4;

std::string Lowered(std::string_view word) {
  std::string s(word);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return s;
}

}  // namespace

std::unique_ptr<TSM_Base> TSyntaxKeywords::NewInstance() const { return std::make_unique<TSyntaxKeywords>(); }

void TSyntaxKeywords::Add(std::string_view word, bool caseSensitive, std::intptr_t value, const TStateSet& states,
                          const TSM_CharGroup& terminator) {
  if (word.empty()) {
    TKeywords::Add(word, caseSensitive, value, states, terminator);
    return;
  }
  if (value < 0 || value > 255)
    throw EKeywords("Keyword value out of range (0..255) - '" + std::string(word) + "': " + std::to_string(value));
  TWord listed{std::string(word), std::make_unique<TEndStyleObject>()};
  listed.Style->Terminator.Assign(&terminator);
  listed.Style->States = states;
  listed.Style->Value = static_cast<std::int32_t>(value);
  listed.Style->CaseSensitive = caseSensitive;
  words_.reserve(words_.size() + 1);
  TKeywords::Add(word, caseSensitive, value, states, terminator);
  words_.push_back(std::move(listed));  // room is reserved: cannot fail after the word is stored
}

void TSyntaxKeywords::Clear() {
  words_.clear();
  TKeywords::Clear();
}

void TSyntaxKeywords::SaveToStream(TStream& stream) const {
  // Checked before the first byte, so a failed save leaves no half-written table behind.
  for (const TWord& w : words_) {
    if (w.Word.size() > static_cast<std::size_t>(kMaxWordLength))
      throw EWriteError("Keyword too long to store (" + std::to_string(w.Word.size()) + " characters, at most 255) - '" +
                        w.Word.substr(0, 32) + "...'");
  }
  const bool tableCase = CaseSensitive();
  WriteInt32(stream, tableCase ? 1 : 0);
  WriteInt32(stream, static_cast<std::int32_t>(words_.size()));
  for (const TWord& w : words_) {
    WriteShortString(stream, w.Word);
    w.Style->Terminator.SaveToStream(stream);
    w.Style->States.SaveToStream(stream);
    WriteInt32(stream, w.Style->Value | (w.Style->CaseSensitive != tableCase ? kCaseFlipBit : 0));
  }
  WriteByte(stream, 0);
}

void TSyntaxKeywords::LoadFromStream(TStream& stream) {
  Clear();
  try {
    const bool tableCase = ReadInt32(stream) != 0;
    const std::int32_t count = ReadInt32(stream);
    if (count <= 0) {
      if (ReadByte(stream) != 0) throw EReadError("Keyword list without its end marker");
    } else {
      if (count > (stream.GetSize() - stream.GetPosition()) / kMinWordRecord)
        throw EReadError("Keyword count out of range (" + std::to_string(count) + ")");
      TSM_CharGroup terminator;
      TStateSet states;
      std::int32_t read = 0;
      for (;;) {
        const std::string word = ReadShortString(stream);
        if (word.empty()) break;
        if (read == count) throw EReadError("More keywords than the count says (" + std::to_string(count) + ")");
        terminator.LoadFromStream(stream);
        states.LoadFromStream(stream);
        const std::int32_t raw = ReadInt32(stream);
        if ((raw & ~(kCaseFlipBit | 0xFF)) != 0) throw EReadError("Keyword value out of range (" + std::to_string(raw) + ")");
        Add(word, tableCase != ((raw & kCaseFlipBit) != 0), raw & 0xFF, states, terminator);
        ++read;
      }
      if (read != count) throw EReadError("Fewer keywords than the count says (" + std::to_string(count) + ")");
    }
    // Each Add set the flag to its own word's rule; the table's flag is the one that was written.
    SetCaseSensitive(tableCase);
  } catch (...) {
    Clear();
    throw;
  }
}

void TSyntaxKeywords::Check() const {
  TKeywords::Check();
  const auto fail = [](const std::string& what) { throw std::logic_error("TSyntaxKeywords: " + what); };
  std::size_t entries = 0;
  for (const TNode& node : Nodes()) entries += node.Entries.size();
  if (entries != words_.size())
    fail(std::to_string(words_.size()) + " listed words for " + std::to_string(entries) + " entries");
  for (const TWord& w : words_) {
    if (w.Word.empty() || w.Style == nullptr) fail("an empty listed word");
    const TEndStyleObject& style = *w.Style;
    const TNode* node = Find(style.CaseSensitive ? w.Word : Lowered(w.Word));
    bool found = false;
    for (std::size_t e = 0; node != nullptr && e < node->Entries.size() && !found; ++e) {
      const TKeywordEntry& entry = node->Entries[e];
      found = entry.States == style.States && entry.Value == style.Value && entry.CaseSensitive == style.CaseSensitive &&
              Groups().Get(entry.TerminatorId).Equals(style.Terminator);
    }
    if (!found) fail("listed word '" + w.Word + "' has no matching entry");
  }
}

}  // namespace quintor
