/*
 * Links parsers and editor controls so that whichever is destroyed first unlinks itself from both
 * ends before telling the other. TCodeMemoParser owns the language as tables, settings and a
 * scanner built over those tables, so replacing the tables also means building a new scanner. It
 * saves and loads that language as a version word, a length and a compressed body, and saves or
 * loads the user's settings and key bindings in the registry. Loads work on scratch copies and
 * replace the language only after a full read. Attached controls are refreshed after each change.
 */
#include "lang/code_memo_parser.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "lang/compressor.h"
#include "lang/parser_stream.h"
#include "lang/script_compiler.h"
#include "platform/exceptions.h"
#include "platform/registry.h"
#include "platform/stream.h"
#include "platform/stream_io.h"
#include "platform/string_table.h"

namespace quintor {

namespace {
// String-table id of the version-mismatch message, formatted with the parser's name, the expected
// version and the version found.
constexpr int kVersionMismatch = 4129;
}

// ---- Links between parsers and the controls they serve

namespace {

// Removes only the first match and does nothing when item is absent; FreeNotification never adds a
// pointer twice, so one removal is enough.
template <class T>
void EraseOnce(std::vector<T*>& list, const T* item) noexcept {
  const auto found = std::find(list.begin(), list.end(), item);
  if (found != list.end()) list.erase(found);
}

}  // namespace

TParserClient::~TParserClient() { CutParserLinks(); }

void TParserClient::CutParserLinks() noexcept {
  // Each parser is unlinked before it hears of it, so whatever it does in return finds no link.
  while (!linkedParsers_.empty()) {
    // Popping before ClientDestroying means a parser that calls back into this client finds the
    // link already gone; the loop re-checks emptiness because the callback may change the list.
    TCustomCodeMemoParser* parser = linkedParsers_.back();
    linkedParsers_.pop_back();
    EraseOnce(parser->linkedClients_, this);
    parser->ClientDestroying(*this);
  }
}

TCustomCodeMemoParser::~TCustomCodeMemoParser() { CutClientLinks(); }

// A null client, or one already linked, changes nothing.
void TCustomCodeMemoParser::FreeNotification(TParserClient* client) {
  if (client == nullptr || std::find(linkedClients_.begin(), linkedClients_.end(), client) != linkedClients_.end())
    return;
  // Reserving first means the last push_back cannot throw after the client's side was already
  // linked, so the link exists on both ends or on neither.
  linkedClients_.reserve(linkedClients_.size() + 1);
  client->linkedParsers_.push_back(this);
  linkedClients_.push_back(client);
}

void TCustomCodeMemoParser::CutClientLinks() noexcept {
  while (!linkedClients_.empty()) {
    // Mirrors CutParserLinks: unlink from both ends first, then notify.
    TParserClient* client = linkedClients_.back();
    linkedClients_.pop_back();
    EraseOnce(client->linkedParsers_, this);
    client->ParserDestroying(*this);
  }
}

// ---- TCodeMemoParser

TCodeMemoParser::TCodeMemoParser() : tables_(std::make_unique<TLanguageTables>()) {
  scanner_ = std::make_unique<TScanner>(*tables_);
  // The handler is looked up on each call, so an OnCustomParse set after construction still
  // applies; with none set the scanner gets false.
  scanner_->OnCustomParse = [this](int id, TCustomEdStream& stream, int& length, int& value) {
    return OnCustomParse ? OnCustomParse(id, stream, length, value) : false;
  };
  // Every control of the language shows what a settings string changed, as after any other change.
  settings_.OnSettingsString = [this] { RefreshControls(); };
}

TCodeMemoParser::~TCodeMemoParser() {
  // The controls clear their slots (and detach) while the tables and settings still exist.
  CutClientLinks();
}

std::uint8_t TCodeMemoParser::GetToken(TParserClient* control, TCustomEdStream& stream, int& length) {
  // Attaching is a no-op for a control already attached, so calling this per token is harmless.
  if (control != nullptr) AttachControl(control);
  return scanner_->GetToken(stream, length);
}

bool TCodeMemoParser::ModifyProperties(const std::vector<TSM_PropPage>& pages) {
  // A handler replaces the dialog entirely, and the result is always false, so nothing is
  // refreshed or saved here.
  if (OnModifyProperties) {
    OnModifyProperties(*this);
    return false;
  }
  if (!ModifyDialog || !ModifyDialog(*this, pages)) return false;
  RefreshControls();
  // What the user confirmed outlives the session when the language keeps its changes in the registry.
  if (UseRegistry && !RegistryKey.empty()) SaveToRegistry();
  return true;
}

void TCodeMemoParser::SaveToStream(TStream& stream) const {
  try {
    // The body is built in memory first so that its length can be written ahead of the compressed
    // data.
    TMemoryStream body;
    WriteParserBody(body, *tables_, settings_);
    WriteUInt16(stream, kParserStreamVersion);
    WriteInt32(stream, static_cast<std::int32_t>(body.GetSize()));
    body.SetPosition(0);
    TCompressor compressor;
    compressor.SetStreamMode(true);
    compressor.SetMethod(TCompressor::cmKH);
    compressor.SetInputStream(&body);
    compressor.SetOutputStream(&stream);
    compressor.Compress();
  } catch (const std::exception& e) {
    throw Exception(FormatText("%s: %s", {Name, e.what()}));
  }
}

void TCodeMemoParser::LoadFromStream(TStream& stream) {
  int version = 0;
  auto tables = std::make_unique<TLanguageTables>();
  TSM_Settings settings;
  try {
    // A version below the oldest readable one skips the body and is reported after the try, so
    // that error is not re-wrapped as "name: message".
    version = ReadUInt16(stream);
    if (version >= kOldestParserStreamVersion) {
      (void)ReadInt32(stream);  // the body's length; the compressed container says it again
      TMemoryStream body;
      TCompressor compressor;
      compressor.SetStreamMode(true);
      compressor.SetInputStream(&stream);
      compressor.SetOutputStream(&body);
      compressor.Decompress();
      body.SetPosition(0);
      ReadParserBody(body, version, *tables, settings);
    }
  } catch (const std::exception& e) {
    throw Exception(FormatText("%s: %s", {Name, e.what()}));
  }
  if (version < kOldestParserStreamVersion) {
    const std::string text =
        FormatStr(kVersionMismatch, {Name, std::to_string(kParserStreamVersion), std::to_string(version)});
    // While Loading the error is raised; otherwise it goes to the first of the handler, the
    // message hook or stderr, and the language is kept.
    if (Loading) throw ECodeMemoParserError(text);
    if (OnParserVersionError) {
      OnParserVersionError(*this, version, kParserStreamVersion);
    } else if (ShowMessage) {
      ShowMessage(text);
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
    return;
  }
  // Reached only after the whole body was read into the scratch tables and settings.
  TakeLanguage(std::move(tables), settings);
}

void TCodeMemoParser::TakeLanguage(std::unique_ptr<TLanguageTables> tables, TSM_Settings& settings) {
  // The settings object stays the same one (controls hold on to it); the tables are replaced whole.
  settings_.Assign(&settings);
  tables_ = std::move(tables);
  tables_->KeywordTableKeywords = settings_.KeyTableKeywords();
  // The old scanner refers to the tables just released, so a new one is built over the new tables;
  // the custom-parse forwarder and design mode carry over.
  auto scanner = std::make_unique<TScanner>(*tables_);
  scanner->OnCustomParse = std::move(scanner_->OnCustomParse);
  scanner->SetDesignMode(scanner_->DesignMode());
  scanner_ = std::move(scanner);
}

void TCodeMemoParser::Assign(const TCodeMemoParser& source) {
  // Without this guard, loading would replace the tables that the save is reading from.
  if (&source == this) return;
  TMemoryStream buffer;
  source.SaveToStream(buffer);
  buffer.SetPosition(0);
  LoadFromStream(buffer);
}

void TCodeMemoParser::CompileScript(TStream& stream, const std::string& baseDirectory) {
  quintor::CompileScript(*tables_, settings_, stream, baseDirectory);
  // After a compile, scanning restarts from token 0.
  scanner_->ResetToToken(0);
}

void TCodeMemoParser::CompileFromScript() {
  std::error_code error;
  // The error_code overload keeps a missing or unreadable path from throwing; nothing is compiled
  // and the controls are not refreshed.
  if (Script.empty() || !std::filesystem::is_regular_file(Script, error)) return;
  TFileStream stream(Script, fmOpenRead);
  CompileScript(stream, std::filesystem::path(Script).parent_path().string());
  RefreshControls();
}

void TCodeMemoParser::Loaded() {
  Loading = false;
  if (AutoScriptUpdate) CompileFromScript();
  RefreshControls();
}

namespace {

constexpr std::string_view kKeyAssignmentsMark = "Tolvix6:";
constexpr int kInvalidRegistryEntry = 4132;

std::string HighlightingValue(const TSM_Settings& settings) { return "Highlighting - " + settings.LanguageName; }
std::string KeyAssignmentsValue(const TSM_Settings& settings) { return "Key Assignments - " + settings.LanguageName; }

}  // namespace

void TCodeMemoParser::SaveToRegistry() {
  if (!UseRegistry || RegistryKey.empty()) throw ECodeMemo("Registry interface disabled in: " + Name);
  TMemoryStream keys;
  WriteShortString(keys, kKeyAssignmentsMark);
  settings_.Keys.SaveToStream(keys);
  TRegistry registry;
  if (!registry.OpenKey(RegistryKey, true)) throw ECodeMemo("Cannot open registry key " + RegistryKey);
  registry.WriteString(HighlightingValue(settings_), settings_.GetSettingsString());
  registry.WriteBinaryData(KeyAssignmentsValue(settings_), keys.Memory(), static_cast<int>(keys.GetSize()));
}

void TCodeMemoParser::LoadFromRegistry(bool useOwnKey, const std::string& key) {
  if (useOwnKey && (!UseRegistry || RegistryKey.empty())) throw ECodeMemo("Registry interface disabled in: " + Name);
  const std::string& path = useOwnKey ? RegistryKey : key;
  const std::string highlighting = HighlightingValue(settings_);
  TSM_Settings changed;
  changed.Assign(&settings_);
  try {
    TRegistry registry;
    // A missing key returns quietly without changing the settings or refreshing anything.
    if (!registry.KeyExists(path) || !registry.OpenKeyReadOnly(path)) return;
    if (registry.ValueExists(highlighting)) changed.SetSettingsString(registry.ReadString(highlighting));
    const std::string assignments = KeyAssignmentsValue(settings_);
    if (registry.ValueExists(assignments)) {
      const std::string bytes = registry.ReadBinaryData(assignments);
      // One length byte plus the 8-character mark, so header is 9; the comparison starts at offset
      // 1 to skip that length byte, and data without the mark leaves the key bindings as they
      // were.
      const std::size_t header = 1 + kKeyAssignmentsMark.size();
      if (bytes.size() >= header && bytes.compare(1, kKeyAssignmentsMark.size(), kKeyAssignmentsMark) == 0) {
        TReadOnlyMemoryStream stream(bytes.data() + header, static_cast<std::int64_t>(bytes.size() - header));
        changed.Keys.LoadFromStream(stream);
      }
    }
  } catch (const std::exception&) {
    throw ECodeMemo(std::string(LoadStr(kInvalidRegistryEntry)) + " \"" + path + "\\" + highlighting + "\"");
  }
  settings_.Assign(&changed);
  // The keyword table is rebuilt from the new settings, just as TakeLanguage does after a stream
  // load.
  tables_->KeywordTableKeywords = settings_.KeyTableKeywords();
  RefreshControls();
}

void TCodeMemoParser::AttachControl(TParserClient* control) {
  if (control == nullptr || std::find(controls_.begin(), controls_.end(), control) != controls_.end()) return;
  FreeNotification(control);
  controls_.push_back(control);
  settings_.Attach(control);
}

void TCodeMemoParser::DetachControl(TParserClient* control) {
  const auto found = std::find(controls_.begin(), controls_.end(), control);
  if (found == controls_.end()) return;
  controls_.erase(found);
  settings_.Detach(control);
}

void TCodeMemoParser::RefreshControls() {
  // Returns without touching refreshed_, so the flag keeps its last value.
  if (Loading || controls_.empty()) return;
  refreshed_ = true;
  // Whatever changed, colours made before are not to be trusted for what follows them.
  scanner_->NoteLanguageChanged();
  // A control may detach itself while it refreshes: walk a copy.
  const std::vector<TParserClient*> controls = controls_;
  for (TParserClient* control : controls) {
    try {
      control->ParserChanged();
    } catch (const Exception&) {
      refreshed_ = false;
    }
  }
}

}  // namespace quintor
