/*
 * Adapts the tabs for closing. Active points the one reused active_ object at the current entry,
 * and that object's Modified and Known read the entry's editor.
 */
#include "app/ui/closing_documents.h"

#include "app/ui/document_editor_widget.h"
#include "editor/core/code_memo_hosting.h"

namespace quintor {

namespace {

// Relies on each entry's Memo being a TDocumentEditorWidget.
TDocumentEditorWidget& EditorOf(const TEditorEntry& entry) {
  return static_cast<TDocumentEditorWidget&>(*entry.Memo);
}

}  // namespace

TClosingDocument* TTabsClosingDocuments::Active() {
  TEditorEntry* entry = tabs_.Active();
  if (entry == nullptr) return nullptr;
  active_.Set(*entry);
  return &active_;
}

bool TTabsClosingDocuments::TEntryDocument::Modified() const { return EditorOf(*entry_).Memo().Modified(); }

TFileStamp TTabsClosingDocuments::TEntryDocument::Known() const { return EditorOf(*entry_).Known; }

}  // namespace quintor
