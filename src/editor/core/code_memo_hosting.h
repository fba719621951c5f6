// The editor control with its language parsers: six parser slots, of which the active one colours the
// text and lends the control its settings, and the links that keep slots and parsers in step whichever
// of the two goes first.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "editor/core/code_memo.h"
#include "lang/code_memo_parser.h"

namespace quintor {

class TCodeMemo : public TCustomCodeMemo, public TParserClient {
 public:
  static constexpr int kParserSlots = 6;

  explicit TCodeMemo(TControlHost& host = HeadlessHost());
  ~TCodeMemo() override;

  // The parser in slot n (1..6); none for an empty slot or an n outside 1..6.
  [[nodiscard]] TCustomCodeMemoParser* Parser(int n) const noexcept;
  // Puts parser (or none) into slot n (1..6; other n are ignored). A different parser replaces the old
  // one, which detaches the control; the new one is linked and attaches the control (unless it is
  // itself being loaded, when nothing more happens). When n is the active slot the settings switch to
  // the parser's (or to the control's own for none) and, unless the control is loading, are re-applied.
  void SetParser(int n, TCustomCodeMemoParser* parser);
  [[nodiscard]] TCustomCodeMemoParser* Parser1() const noexcept { return Parser(1); }
  [[nodiscard]] TCustomCodeMemoParser* Parser2() const noexcept { return Parser(2); }
  [[nodiscard]] TCustomCodeMemoParser* Parser3() const noexcept { return Parser(3); }
  [[nodiscard]] TCustomCodeMemoParser* Parser4() const noexcept { return Parser(4); }
  [[nodiscard]] TCustomCodeMemoParser* Parser5() const noexcept { return Parser(5); }
  [[nodiscard]] TCustomCodeMemoParser* Parser6() const noexcept { return Parser(6); }
  void SetParser1(TCustomCodeMemoParser* parser) { SetParser(1, parser); }
  void SetParser2(TCustomCodeMemoParser* parser) { SetParser(2, parser); }
  void SetParser3(TCustomCodeMemoParser* parser) { SetParser(3, parser); }
  void SetParser4(TCustomCodeMemoParser* parser) { SetParser(4, parser); }
  void SetParser5(TCustomCodeMemoParser* parser) { SetParser(5, parser); }
  void SetParser6(TCustomCodeMemoParser* parser) { SetParser(6, parser); }

  // The active slot, 1..6 (1 after construction).
  [[nodiscard]] int ActiveParser() const noexcept { return activeParser_; }
  // Makes slot index active and assigns it its own parser again, which re-applies the settings. An
  // index outside 1..6 raises ECodeMemo 4198 "Parser index out of range" and changes nothing.
  void SetActiveParser(int index);

  // Component loading: between BeginComponentLoad and Loaded, slot assignments store and attach but do
  // not touch the settings; Loaded attaches the control to every assigned parser, and to its own
  // settings when those are in use.
  void BeginComponentLoad() noexcept { componentLoading_ = true; }
  void Loaded();
  [[nodiscard]] bool ComponentLoading() const noexcept { return componentLoading_; }

  // Opens the active parser's options dialog with VisiblePropEdPages and returns what it returned. With
  // no active parser the information message 4402 "No active parser" goes to ShowMessage.
  bool ModifyProperties();
  // Where an information message for the user goes (the application shows it in a box).
  std::function<void(const std::string& text)> ShowMessage;

  // The example editor of the options dialog: its font changes never reach the language.
  bool PreviewControl = false;

  // TCustomCodeMemo
  [[nodiscard]] TCustomCodeMemoParser* ActiveParserComponent() const noexcept override;
  [[nodiscard]] TParserClient* ParserClient() noexcept override { return this; }
  // After the font was measured: with a language parser active (and this not the preview control),
  // until that parser has refreshed its controls (or at design time) the font's name and size become
  // the language's and every control of the parser is refreshed; the very first time at run time the
  // control is only attached to the parser.
  void ParserFontChanged() override;

  // TStoreView: every change of the text is noted for the next re-highlight.
  void StoreTextChanged(int start, int extent) override;
  void StoreEditedElsewhere(int start, int extent) noexcept override;

  // TParserClient
  void ParserChanged() override { SetActiveParser(activeParser_); }
  void ParserDestroying(TCustomCodeMemoParser& parser) override;

 private:
  // The active slot now holds parser: leave the old settings for the parser's (or the own ones).
  void SwitchSettings(TCustomCodeMemoParser* parser);
  // The identity under which settings count this control as attached (the parsers count the same one).
  [[nodiscard]] const void* SettingsKey() const noexcept { return static_cast<const TParserClient*>(this); }

  std::array<TCustomCodeMemoParser*, kParserSlots> slots_{};  // not owned; cleared when a parser goes
  int activeParser_ = 1;
  bool componentLoading_ = false;
  bool closing_ = false;
  bool fontSeen_ = false;  // ParserFontChanged has run once at run time
};

}  // namespace quintor
