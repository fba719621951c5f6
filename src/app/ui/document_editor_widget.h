// A document's editor as the tabs see it: the editor widget, hidden until its tab is current, with the
// window's three languages attached and the document's events routed to the window.
#pragma once

#include <functional>

#include "app/backup_files.h"
#include "app/document_file.h"
#include "app/document_tabs.h"

class QWidget;

namespace quintor {

class TCodeMemo;
class TCodeMemoParser;
class TCodeMemoWidget;

class TDocumentEditorWidget final : public TDocumentEditor {
 public:
  // The widget is made a child of `panel`; the parsers must outlive it. `defParser` is the language it
  // starts with (1 web documents, 2 plain text, 3 SQL).
  TDocumentEditorWidget(QWidget* panel, TCodeMemoParser& web, TCodeMemoParser& text, TCodeMemoParser& sql,
                        int defParser);
  ~TDocumentEditorWidget() override;
  TDocumentEditorWidget(const TDocumentEditorWidget&) = delete;
  TDocumentEditorWidget& operator=(const TDocumentEditorWidget&) = delete;

  void SetVisible(bool visible) override;
  void BringToFront() override;
  [[nodiscard]] bool HasFocus() const override;
  void SetShade(bool focused) override;

  [[nodiscard]] TCodeMemoWidget& Widget() const noexcept { return *widget_; }
  [[nodiscard]] TCodeMemo& Memo() const noexcept;

  // Loads the file into the editor, keeping its line ends for the save; raises on failure.
  void LoadFile(const std::string& fileName);
  void SaveFile();
  // The line ends of the file last loaded, and what its save will not give back.
  [[nodiscard]] const TLineEndReport& LineEnds() const noexcept { return file_.LineEnds(); }
  // The file as this program last loaded or wrote it: a restore at close does not overwrite another
  // program's later change.
  TFileStamp Known;

  // The document's change report and its focus coming or going.
  std::function<void()> OnChange;
  std::function<void()> OnFocus;
  // A key command the editor recognised; setting the action to -1 cancels the editor's own handling.
  std::function<void(int& action)> OnCommand;
  // The editor has been drawn at least once since it last became visible.
  [[nodiscard]] bool Painted() const noexcept { return painted_; }
  std::function<void()> OnFirstPaint;

 private:
  TCodeMemoWidget* widget_;  // owned: deleted in the destructor (before the languages go)
  TDocumentFile file_;
  bool painted_ = false;
};

// A byte that words are made of in every document: digits, ASCII letters, the underscore and the
// bytes 0xC0 to 0xFF.
[[nodiscard]] bool IsDocumentWordChar(unsigned char c) noexcept;

}  // namespace quintor
