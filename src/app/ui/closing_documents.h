// The window's open documents as closing sees them: the tabs, and the active entry with its editor.
#pragma once

#include <functional>
#include <string>

#include "app/document_closing.h"
#include "app/document_tabs.h"

namespace quintor {

class TTabsClosingDocuments final : public TClosingDocuments {
 public:
  // write saves an entry's text to its file and renews what the entry knows of the file; false when
  // the file could not be written.
  TTabsClosingDocuments(TDocumentTabs& tabs, std::function<bool(TEditorEntry&)> write)
      : tabs_(tabs), active_(std::move(write)) {}

  TClosingDocument* Active() override;
  [[nodiscard]] int Count() const override { return tabs_.Count(); }
  void CloseActive() override { tabs_.CloseActiveEntry(); }

 private:
  class TEntryDocument final : public TClosingDocument {
   public:
    explicit TEntryDocument(std::function<bool(TEditorEntry&)> write) : write_(std::move(write)) {}
    void Set(TEditorEntry& entry) noexcept { entry_ = &entry; }

    [[nodiscard]] bool Modified() const override;
    [[nodiscard]] std::string FileName() const override { return entry_->FileName; }
    [[nodiscard]] std::string BackupName() const override { return entry_->BackupName; }
    [[nodiscard]] TFileStamp Known() const override;
    bool Write() override { return write_(*entry_); }

   private:
    std::function<bool(TEditorEntry&)> write_;
    TEditorEntry* entry_ = nullptr;
  };

  TDocumentTabs& tabs_;
  // Follows the active entry: pointers to it stay valid while closing runs.
  TEntryDocument active_;
};

}  // namespace quintor
