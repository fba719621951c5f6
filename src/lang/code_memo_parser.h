// The language parser component: one compiled language (its tables and settings) that editor controls
// point to, with the scanner that colours their text, the compiled stream it is stored as, and the
// script it can be compiled from.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lang/char_stream.h"
#include "lang/parser_tables.h"
#include "lang/scanner.h"
#include "lang/sm_settings.h"

namespace quintor {

class TStream;

class TCustomCodeMemoParser;

// What a parser knows of an editor control it serves: an identity, a way to refresh it after the
// language changed, and the end of its life. The control implements it.
//
// A parser and a control that point at each other are linked (free notification): whichever of the two
// is destroyed first tells the other while it is still whole, and the link is cut from both ends, so
// neither keeps a dangling pointer.
class TParserClient {
 public:
  TParserClient() = default;
  TParserClient(const TParserClient&) = delete;
  TParserClient& operator=(const TParserClient&) = delete;
  virtual ~TParserClient();
  // The language changed: re-apply its settings and colour the text again.
  virtual void ParserChanged() {}
  // A linked parser is being destroyed (it is still whole): forget every reference to it.
  virtual void ParserDestroying(TCustomCodeMemoParser& /*parser*/) {}
  [[nodiscard]] const std::vector<TCustomCodeMemoParser*>& LinkedParsers() const noexcept { return linkedParsers_; }

 protected:
  // Tells every linked parser that this client is going and cuts the links. The most derived
  // destructor calls it first, so that parsers see a whole client; the base destructor calls it again
  // for clients that did not.
  void CutParserLinks() noexcept;

 private:
  friend class TCustomCodeMemoParser;
  std::vector<TCustomCodeMemoParser*> linkedParsers_;
};

// Pages of the options dialog a parser can open.
enum class TSM_PropPage : std::uint8_t { ppOPTIONS, ppHIGHLIGHTING, ppKEYS, ppAUTOCORRECT, ppTEMPLATES };

class TCustomCodeMemoParser {
 public:
  TCustomCodeMemoParser() = default;
  TCustomCodeMemoParser(const TCustomCodeMemoParser&) = delete;
  TCustomCodeMemoParser& operator=(const TCustomCodeMemoParser&) = delete;
  virtual ~TCustomCodeMemoParser();
  // One token at the stream's position, for control (which may be null).
  [[nodiscard]] virtual std::uint8_t GetToken(TParserClient* control, TCustomEdStream& stream, int& length) = 0;
  virtual void ResetToToken(int value) = 0;
  // Opens the options dialog for pages; true when the user changed the language.
  virtual bool ModifyProperties(const std::vector<TSM_PropPage>& pages) = 0;

  // Links this parser and client (once; see TParserClient): each hears of the other's destruction.
  void FreeNotification(TParserClient* client);
  [[nodiscard]] const std::vector<TParserClient*>& LinkedClients() const noexcept { return linkedClients_; }

  std::string Name;
  std::function<void(TCustomCodeMemoParser& sender)> OnModifyProperties;

 protected:
  // Tells every linked client that this parser is going and cuts the links; the most derived
  // destructor calls it first, while the parser is whole.
  void CutClientLinks() noexcept;
  // A linked client is being destroyed (it is still whole).
  virtual void ClientDestroying(TParserClient& /*client*/) {}

 private:
  friend class TParserClient;
  std::vector<TParserClient*> linkedClients_;
};

class TCodeMemoParser : public TCustomCodeMemoParser {
 public:
  using TVersionErrorEvent = std::function<void(TCodeMemoParser& sender, int versionEncountered, int versionExpected)>;
  // The options dialog, provided by the application; true when the user changed the language.
  using TModifyDialog = std::function<bool(TCodeMemoParser& parser, const std::vector<TSM_PropPage>& pages)>;

  TCodeMemoParser();
  ~TCodeMemoParser() override;
  TCodeMemoParser(const TCodeMemoParser&) = delete;
  TCodeMemoParser& operator=(const TCodeMemoParser&) = delete;

  [[nodiscard]] TLanguageTables& Tables() noexcept { return *tables_; }
  [[nodiscard]] const TLanguageTables& Tables() const noexcept { return *tables_; }
  [[nodiscard]] TSM_Settings& Settings() noexcept { return settings_; }
  [[nodiscard]] const TSM_Settings& Settings() const noexcept { return settings_; }
  [[nodiscard]] TScanner& Scanner() noexcept { return *scanner_; }

  // TCustomCodeMemoParser
  [[nodiscard]] std::uint8_t GetToken(TParserClient* control, TCustomEdStream& stream, int& length) override;
  void ResetToToken(int value) override { scanner_->ResetToToken(value); }
  bool ModifyProperties(const std::vector<TSM_PropPage>& pages) override;

  // The compiled stream: version word, body length, KH-compressed body. Saving re-raises any error as
  // Exception "name: message". Loading reads into scratch tables and replaces the language only when
  // the whole stream was read: a damaged stream raises "name: message" and leaves the language as it
  // was. A stream older than version 50 is reported (ECodeMemoParserError 4129 while Loading, else
  // OnParserVersionError, else the message hook) and read no further.
  void SaveToStream(TStream& stream) const;
  void LoadFromStream(TStream& stream);
  // Copies another parser through its stream form.
  void Assign(const TCodeMemoParser& source);

  // Compiles a script read from stream (base directory for #include: baseDirectory), replacing the
  // language; on an error the language is what the compile left, as the editor shows a failed compile.
  void CompileScript(TStream& stream, const std::string& baseDirectory);
  // Compiles the file Script names, when it exists, then refreshes the controls.
  void CompileFromScript();
  // After the component is loaded: compile from Script when AutoScriptUpdate, then refresh.
  void Loaded();

  // The user's changes to the language in the current user's registry: under RegistryKey, the string
  // value "Highlighting - <language name>" holds the settings string and the binary value
  // "Key Assignments - <language name>" a length byte, "Tolvix6:" and the key bindings. Both raise
  // ECodeMemo "Registry interface disabled in: <Name>" unless UseRegistry is on and RegistryKey set
  // (LoadFromRegistry only when useOwnKey). Loading reads both values into a copy of the settings and
  // keeps it only when both read; any failure raises ECodeMemo 4132 naming the key and value, and the
  // language stays as it was.
  void SaveToRegistry();
  void LoadFromRegistry(bool useOwnKey, const std::string& key);

  // Adds a control to the attached list (once): the settings attach it (the first makes the fonts) and
  // the two are linked, so that a control destroyed while attached leaves the list.
  void AttachControl(TParserClient* control);
  // Removes a listed control: the settings detach it (the last frees the fonts).
  void DetachControl(TParserClient* control);
  [[nodiscard]] const std::vector<TParserClient*>& Controls() const noexcept { return controls_; }
  // Tells every attached control, in list order, that the language changed (nothing while Loading or
  // with no control attached). Sets Refreshed; an Exception from one control clears it, is not passed
  // on, and the next control follows; other exceptions propagate.
  void RefreshControls();
  // Whether RefreshControls has run (and no control failed in the last run). A control's font change
  // reaches the language's font only until then.
  [[nodiscard]] bool Refreshed() const noexcept { return refreshed_; }
  // Whether a highlighter may scan with this language in the given design mode: a language that needs
  // the custom-parse routine cannot without a handler, nor in design mode (where it is not called).
  [[nodiscard]] bool CanScan(bool designMode) const noexcept {
    return !tables_->CustomParse || (OnCustomParse && !designMode);
  }

  std::string Script;
  std::string Compile;
  bool AutoScriptUpdate = false;
  std::string RegistryKey;
  bool UseRegistry = false;
  // Set while the component is being created from stored data: an old stream version then raises.
  bool Loading = false;
  TScanner::TCustomParseEvent OnCustomParse;
  TVersionErrorEvent OnParserVersionError;
  TModifyDialog ModifyDialog;
  // Where a message for the user goes when nobody handles it (the application shows it in a box).
  std::function<void(const std::string& text)> ShowMessage;

 protected:
  void ClientDestroying(TParserClient& client) override { DetachControl(&client); }

 private:
  void TakeLanguage(std::unique_ptr<TLanguageTables> tables, TSM_Settings& settings);

  std::unique_ptr<TLanguageTables> tables_;
  TSM_Settings settings_;
  std::unique_ptr<TScanner> scanner_;
  std::vector<TParserClient*> controls_;
  bool refreshed_ = false;
};

}  // namespace quintor
