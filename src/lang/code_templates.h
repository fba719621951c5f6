// The code-template table of a language: macro entries expanded by the hot key, with the stream form a
// language's settings carry them in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lang/macro_keywords.h"

namespace quintor {

class TStream;

class TCodeTemplates : public TMacroKeywords {
 public:
  TCodeTemplates() = default;

  // Copies source through its stream form. Raises ECodeMemo "Cannot assign %s to %s" (source's and
  // this table's class names) when source is not a table this class can take (CanAssignFrom).
  void AssignTemplates(const TSM_Base* source);
  void Assign(const TSM_Base* source) override { AssignTemplates(source); }

  // int32 count; per entry the name and the description with a length byte (0 for none), the text
  // with an int32 length (0 for none); the hot key as text ("Ctrl+J") with an int32 length; int32
  // hot-key-enabled flag. A name or description longer than 255 characters is cut there.
  void SaveToStream(TStream& stream) const override;
  // Reads the whole block first, bounding every count and length by what the stream holds; a short
  // or damaged block raises EReadError and leaves the table as it was. Otherwise the table is cleared,
  // every entry added with AddMacro, and the hot key (0 for a text that names none) and flag set.
  void LoadFromStream(TStream& stream) override;

  // The template file, a text file: each entry is a header line "[name | description]" (the "|" and
  // description may be missing) followed by the lines of its text, up to the next line that starts with
  // "[" or the end of the file; the lines are joined with line breaks, the last one without.
  //
  // Raises EFOpenError "Cannot open file "<fileName>" for reading" when there is no such file, and the
  // file stream's error when it cannot be read; the table is as it was then. Otherwise the table is
  // cleared and every entry added with AddMacro, name and description trimmed. One line break after
  // a header belongs to the header.
  void LoadTemplateFile(const std::string& fileName);
  // Only when the table holds an entry list (HasEntryList): replaces the file by the entries in name
  // order, each a header "[name | description]" and the text's lines, every line ended by CR LF (a
  // list without entries gives an empty file). Otherwise the file is left as it is. The file is
  // replaced atomically (TSafeFileStream); errors raise EFCreateError / EWriteError.
  void SaveTemplateFile(const std::string& fileName) const;

  [[nodiscard]] std::string ClassName() const override { return "TCodeTemplates"; }

 protected:
  // One table's block as read from a stream, before it replaces the table's content.
  struct TBlock {
    struct TRecord {
      std::string Name;
      std::string Description;
      std::string Text;
    };
    std::vector<TRecord> Entries;
    TShortCut HotKey = scNone;
    bool HotKeyEnabled = false;
  };

  [[nodiscard]] virtual bool CanAssignFrom(const TSM_Base& source) const;
  [[nodiscard]] static TBlock ReadBlock(TStream& stream);
  void WriteBlock(TStream& stream) const;
  // Replaces the entries, hot key and flag by the block's; nothing in it can fail but memory.
  void ApplyBlock(const TBlock& block);

  [[nodiscard]] std::unique_ptr<TSM_Base> NewInstance() const override;
};

}  // namespace quintor
