// The token runs a language gives a file's text, as `quintor-cli tokens` prints them: shared by the
// command and the highlighting golden test.
#pragma once

#include <string>

#include "editor/core/store_view.h"
#include "editor/core/text_store.h"

namespace quintor {

class TCodeMemoParser;

// A file's bytes in a text store, as the editor loads them: every line end one CR, control bytes '.',
// lines longer than a segment stored as several.
class TLoadedText {
 public:
  explicit TLoadedText(const std::string& bytes);
  ~TLoadedText();
  TLoadedText(const TLoadedText&) = delete;
  TLoadedText& operator=(const TLoadedText&) = delete;

  const TTextStore& Store() const noexcept { return store_; }
  // The characters the store holds.
  int Stored() const noexcept { return stored_; }

 private:
  class TLoadView : public TStoreView {
   public:
    TViewState& ViewState() noexcept override { return state_; }

   private:
    TViewState state_;
  };

  TTextStore store_;
  TLoadView view_;
  int stored_ = 0;
};

// Loads bytes as the editor does, scans the whole text from its start with parser and returns one line
// per stored line: that line's tokens, in order, as VALUE:LENGTH pairs separated by single spaces. A
// token that runs over a line end is split there; the line end counts with the line it ends. Empty
// bytes give an empty string. Throws std::runtime_error when the scanner fails to advance.
std::string TokenRuns(TCodeMemoParser& parser, const std::string& bytes);

}  // namespace quintor
