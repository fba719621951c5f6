// Lists of text lines: the abstract TStrings (which the editor's line view implements over its control)
// and TStringList, a list held in memory that can keep itself sorted. Lines are byte strings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream.h"

namespace quintor {

class TStrings {
 public:
  TStrings() = default;
  virtual ~TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;
  TStrings(TStrings&&) = delete;
  TStrings& operator=(TStrings&&) = delete;

  [[nodiscard]] virtual int Count() const = 0;
  [[nodiscard]] virtual std::string Get(int index) const = 0;
  // Replaces a line; the base deletes and inserts.
  virtual void Put(int index, const std::string& text);
  virtual void Insert(int index, const std::string& text) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  // Adds at the end (a sorted list puts it in order); returns the index the line got.
  virtual int Add(const std::string& text);
  void Append(const std::string& text) { Add(text); }
  // The first line equal to text (as CompareStrings sees it), or -1.
  [[nodiscard]] virtual int IndexOf(std::string_view text) const;

  // Every line followed by CR LF, so that a list with a last empty line survives a round trip.
  [[nodiscard]] virtual std::string GetTextStr() const;
  // Splits at CR LF, LF or CR; a line break at the very end starts no further line.
  virtual void SetTextStr(std::string_view text);
  [[nodiscard]] std::string Text() const { return GetTextStr(); }
  void SetText(std::string_view text) { SetTextStr(text); }

  // Nested pairs; SetUpdateState sees only the outermost one.
  void BeginUpdate();
  void EndUpdate();

  // Replaces the lines with those of source.
  virtual void Assign(const TStrings& source);
  virtual void AddStrings(const TStrings& source);

  // The stream from its position to its end is the text.
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream) const;
  virtual void LoadFromFile(const std::string& file_name);
  virtual void SaveToFile(const std::string& file_name) const;

 protected:
  virtual void SetUpdateState(bool /*updating*/) {}
  [[nodiscard]] int UpdateCount() const noexcept { return update_count_; }
  // Case-insensitive for ASCII letters, otherwise by unsigned byte value: <0, 0, >0.
  [[nodiscard]] virtual int CompareStrings(std::string_view a, std::string_view b) const;
  // Raises EStringListError "List index out of bounds (index)".
  [[noreturn]] static void IndexError(int index);

 private:
  int update_count_ = 0;  // invariant: >= 0
};

enum class TDuplicates : std::uint8_t { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
 public:
  using TNotifyEvent = std::function<void(TStringList& sender)>;

  TStringList() = default;

  [[nodiscard]] int Count() const override { return static_cast<int>(items_.size()); }
  [[nodiscard]] std::string Get(int index) const override;
  // Put and Insert are refused on a sorted list (EStringListError): they would break the order.
  void Put(int index, const std::string& text) override;
  void Insert(int index, const std::string& text) override;
  void Delete(int index) override;
  void Clear() override;
  // On a sorted list: the line goes to its place; an equal line already there is kept alone (dupIgnore,
  // returning its index), accepted (dupAccept) or refused with EStringListError (dupError).
  int Add(const std::string& text) override;
  [[nodiscard]] int IndexOf(std::string_view text) const override;

  // Binary search of a sorted list: true and the index of the first equal line, or false and the index
  // where text would go.
  bool Find(std::string_view text, int& index) const;
  void Sort();

  [[nodiscard]] bool Sorted() const noexcept { return sorted_; }
  void SetSorted(bool sorted);
  [[nodiscard]] TDuplicates Duplicates() const noexcept { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) noexcept { duplicates_ = duplicates; }
  [[nodiscard]] bool CaseSensitive() const noexcept { return case_sensitive_; }
  void SetCaseSensitive(bool case_sensitive);

  // Called after every change, or once at the end of an update block that changed something.
  TNotifyEvent OnChange;

 protected:
  void SetUpdateState(bool updating) override;
  [[nodiscard]] int CompareStrings(std::string_view a, std::string_view b) const override;

 private:
  void Changed();


  std::vector<std::string> items_;  // invariant: in CompareStrings order when sorted_
  bool sorted_ = false;
  bool case_sensitive_ = false;
  TDuplicates duplicates_ = TDuplicates::dupIgnore;
  bool change_pending_ = false;  // a change happened inside the current update block
};

}  // namespace quintor
