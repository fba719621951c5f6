// Hand-made language tables for scanner tests: groups from character specifiers, keywords, token and
// handler records, state records, and a scan that checks on every token that the scanner advanced by
// exactly the length it reported and stayed inside the text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/char_group.h"
#include "lang/parser_tables.h"
#include "lang/recognizers.h"
#include "lang/scanner.h"
#include "lang/text_stream.h"

namespace quintor::test {

// A token as text and value.
using TScanned = std::pair<std::string, int>;

class ScannerFixture : public ::testing::Test {
 protected:
  static void Specifier(std::string_view specifier, TSM_CharGroup& group) {
    if (specifier.empty()) group.Clear();
    else ParseCharSpec(specifier, 1, group);
  }
  std::uint16_t Group(std::string_view specifier) {
    TSM_CharGroup group;
    Specifier(specifier, group);
    return static_cast<std::uint16_t>(tables.AddGroup(group));
  }

  // A keyword of the language; an empty terminator accepts any following character.
  void Word(std::string_view word, int value, const TStateSet& states = TStateSet::Of({0}),
            std::string_view terminator = "") {
    TSM_CharGroup group;
    Specifier(terminator, group);
    tables.Keywords->Add(word, tables.CaseSensitive, value, states, group);
  }
  // The valid states of value (the record is created when absent).
  TStateRecord& Record(int value, const TStateSet& valid) {
    TStateRecord& record = tables.EnsureStateRecord(value, valid);
    record.Valid = valid;
    return record;
  }

  // A token that is one standard token (10..20).
  static TTokenRecord StandardToken(int number, int value, const TStateSet& valid = TStateSet::Of({0})) {
    TTokenRecord record;
    record.StartBuiltIn = true;
    record.StartRecognizer = number;
    record.ValidStates = valid;
    record.Value = static_cast<std::uint8_t>(value);
    return record;
  }
  // A token of a body group and an end sequence of groups.
  TTokenRecord GroupToken(std::string_view body, bool repeat, std::initializer_list<std::string_view> end,
                          bool include, int value, const TStateSet& valid = TStateSet::Of({0})) {
    TTokenRecord record;
    record.Body.SetId = Group(body);
    record.Body.Repeat = repeat;
    std::vector<std::uint16_t> ids;
    for (std::string_view specifier : end) ids.push_back(Group(specifier));
    record.End.Include = include;
    record.End.Count = static_cast<std::uint8_t>(ids.size());
    for (std::size_t i = 0; i < ids.size() && i < 4; ++i) record.End.SetIds[i] = ids[i];
    record.ValidStates = valid;
    record.Value = static_cast<std::uint8_t>(value);
    return record;
  }
  // Stores record under every character of start in table; the start must not clash.
  void AddToken(TTokenTable& table, std::string_view start, TTokenRecord record) {
    TSM_CharGroup group;
    Specifier(start, group);
    record.StartSetId = static_cast<std::uint16_t>(tables.AddGroup(group));
    ASSERT_TRUE(table.AddEntry(group, record));
  }
  void AddStandardToken(TTokenTable& table, int number, int value, const TStateSet& valid = TStateSet::Of({0})) {
    TSM_CharGroup group;
    group.AddSet(StandardStartSet(number));
    TTokenRecord record = StandardToken(number, value, valid);
    record.StartSetId = static_cast<std::uint16_t>(tables.AddGroup(group));
    ASSERT_TRUE(table.AddEntry(group, record));
  }

  // A handler whose body is a group and whose end is a sequence of groups (none: no end matcher).
  void GroupHandler(int value, std::string_view body, bool repeat, std::initializer_list<std::string_view> end,
                    bool include) {
    THandlerRecord handler;
    handler.Body.SetId = Group(body);
    handler.Body.Repeat = repeat;
    handler.End.Include = include;
    for (std::string_view specifier : end) handler.End.SetIds[handler.End.Count++] = Group(specifier);
    tables.SetHandler(value, handler, true);
  }

  // Scans text from its start after ResetToToken(resetValue); every token must advance by its length
  // and stay inside the text.
  std::vector<TScanned> Scan(std::string_view text, int resetValue = 0) {
    TTextEdStream stream(text);
    return ScanStream(stream, text, resetValue);
  }
  std::vector<TScanned> ScanStream(TCustomEdStream& stream, std::string_view text, int resetValue = 0) {
    scanner.ResetToToken(resetValue);
    std::vector<TScanned> tokens;
    const int size = static_cast<int>(text.size());
    while (!stream.AtEnd()) {
      const int before = stream.CharPosition();
      int length = -7;
      const int value = scanner.GetToken(stream, length);
      const int after = stream.CharPosition();
      EXPECT_GE(length, 1) << "at " << before;
      EXPECT_EQ(after, before + length) << "at " << before;
      EXPECT_LE(after, size) << "at " << before;
      if (length < 1 || after != before + length || after > size) break;
      tokens.emplace_back(std::string(text.substr(static_cast<std::size_t>(before), static_cast<std::size_t>(length))),
                          value);
    }
    return tokens;
  }

  TLanguageTables tables;
  TScanner scanner{tables};
};

}  // namespace quintor::test
