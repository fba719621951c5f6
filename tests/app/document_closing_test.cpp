// Closing documents through every answer of the prompts: the text each prompt shows, the file's bytes
// afterwards, whether the backup is still there, and whether the document stayed open. The documents
// are real files in a temporary folder; the message boxes are a script.
#include "app/document_closing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "file_fakes.h"
#include "temp_folder.h"

namespace quintor {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Nanoseconds per second. kOpened is a fixed time with a 1 ns fraction, so the test also covers
// stamps that are not whole seconds.
constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kOpened = 1'600'000'000 * kSecond + 1;

// Sets only the modification time, to the exact nanosecond, and leaves the access time alone. For
// kOpened that is tv_sec 1'600'000'000 and tv_nsec 1.
void SetAge(const fs::path& path, std::int64_t nanoseconds) {
  const std::array<timespec, 2> times{timespec{0, UTIME_OMIT},
                                      timespec{static_cast<time_t>(nanoseconds / kSecond), nanoseconds % kSecond}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times.data(), 0), 0);
}

// One recorded prompt: an error message, or a question with its buttons.
struct TShown {
  std::string Text;
  TPromptIcon Icon = TPromptIcon::piError;
  unsigned Buttons = 0;  // 0 for an error message
};

// Answers are consumed front first. Every prompt is recorded, including error messages. A question
// asked after the script runs out fails the test and is answered as if the box had been closed.
class TScriptedPrompts : public TClosePrompts {
 public:
  std::deque<TPromptAnswer> Answers;
  std::vector<TShown> Shown;

  TPromptAnswer Ask(const std::string& text, TPromptIcon icon, unsigned buttons) override {
    Shown.push_back({text, icon, buttons});
    if (Answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return TPromptAnswer::paClosed;
    }
    const TPromptAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  void ShowError(const std::string& text) override { Shown.push_back({text, TPromptIcon::piError, 0}); }
};

// A document over a real file: its text in memory, the backup taken at open, what it last wrote.
class TFakeDocument : public TClosingDocument {
 public:
  // backup_ is built from file_, which works because file_ is declared first. The file is dated
  // before TakeBackup, and the close check compares against the backup's age (see
  // ASaveWithinTheClockTickOfTheOpenIsStillNoticed), so both carry kOpened.
  explicit TFakeDocument(fs::path file) : file_(std::move(file)), backup_(file_) {
    backup_.replace_extension(".~html");
    WriteFile(file_, "opened\n");
    SetAge(file_, kOpened);
    TakeBackup(file_.string(), backup_.string());
    known_ = FileStamp(file_.string());
  }
  bool Modified() const override { return modified_; }
  std::string FileName() const override { return file_.string(); }
  std::string BackupName() const override { return backup_.string(); }
  TFileStamp Known() const override { return known_; }
  // Every attempt is counted. While FailingWrites is above zero an attempt fails and leaves the
  // file and the modified flag alone. A successful write is dated Writes seconds after kOpened, so
  // the first one gets kOpened + 1 s. It also refreshes Known, so the closer sees its own save as
  // known.
  bool Write() override {
    ++Writes;
    if (FailingWrites > 0) {
      --FailingWrites;
      return false;
    }
    WriteFile(file_, Text);
    SetAge(file_, kOpened + Writes * kSecond);
    known_ = FileStamp(file_.string());
    modified_ = false;
    return true;
  }

  // Changes only the text in memory; the file on disk is untouched.
  void Edit(const std::string& text) {
    Text = text;
    modified_ = true;
  }
  // Edits and writes at once, and fails the test if the write fails.
  void Save(const std::string& text) {
    Edit(text);
    ASSERT_TRUE(Write());
  }
  const fs::path& File() const { return file_; }
  const fs::path& Backup() const { return backup_; }

  std::string Text = "opened\n";
  int FailingWrites = 0;
  int Writes = 0;

 private:
  fs::path file_;
  fs::path backup_;
  TFileStamp known_;
  bool modified_ = false;
};

// Add opens the new document right after the current one and makes it current. CloseActive records
// the closed name and moves to the left neighbour, or to the new first document when the first was
// closed, or to -1 when none remain. With three documents and c current, the closes go c, b, a.
class TFakeDocuments : public TClosingDocuments {
 public:
  TFakeDocument& Add(const fs::path& file) {
    docs_.insert(docs_.begin() + (current_ + 1), std::make_unique<TFakeDocument>(file));
    ++current_;
    return *docs_[static_cast<std::size_t>(current_)];
  }
  TClosingDocument* Active() override {
    // Returns null when no document is open.
    return current_ < 0 ? nullptr : docs_[static_cast<std::size_t>(current_)].get();
  }
  int Count() const override { return static_cast<int>(docs_.size()); }
  void CloseActive() override {
    Closed.push_back(docs_[static_cast<std::size_t>(current_)]->FileName());
    docs_.erase(docs_.begin() + current_);
    current_ = current_ > 0 ? current_ - 1 : (docs_.empty() ? -1 : 0);
  }
  std::vector<std::string> Closed;

 private:
  std::vector<std::unique_ptr<TFakeDocument>> docs_;
  int current_ = -1;
};

// TState is what happened to the document between opening and closing. TShows is which first
// question the closer should ask.
enum class TState { Untouched, Modified, Saved, DeletedOnDisk, ChangedByOther };
enum class TShows { None, InMemory, OnDisk, Deleted };

const char* StateName(TState state) {
  switch (state) {
    case TState::Untouched: return "Untouched";
    case TState::Modified: return "Modified";
    case TState::Saved: return "Saved";
    case TState::DeletedOnDisk: return "DeletedOnDisk";
    case TState::ChangedByOther: return "ChangedByOther";
  }
  return "";
}

const char* AnswerName(TPromptAnswer answer) {
  switch (answer) {
    case TPromptAnswer::paYes: return "Yes";
    case TPromptAnswer::paNo: return "No";
    case TPromptAnswer::paCancel: return "Cancel";
    case TPromptAnswer::paNoToAll: return "NoToAll";
    case TPromptAnswer::paClosed: return "Closed";
  }
  return "";
}

// DeletedOnDisk removes only the file and keeps the backup. ChangedByOther writes new bytes dated
// 500 s later without updating Known, so the closer sees a change it did not make. Saved goes
// through Write, so Known follows the file.
void Prepare(TFakeDocument& document, TState state) {
  switch (state) {
    case TState::Untouched: break;
    case TState::Modified: document.Edit("edited\n"); break;
    case TState::Saved: document.Save("saved\n"); break;
    case TState::DeletedOnDisk: fs::remove(document.File()); break;
    case TState::ChangedByOther:
      WriteFile(document.File(), "theirs\n");
      SetAge(document.File(), kOpened + 500 * kSecond);
      break;
  }
}

// FileAfter is the expected content of the file after the close, and Closed is the expected result
// of CloseDocument.
struct TMatrixCase {
  TState State;
  TPromptAnswer Answer;
  TShows Shows;
  const char* FileAfter;  // null: no file
  bool Closed;
};

class CloseDocumentMatrixTest : public ::testing::TestWithParam<std::tuple<TMatrixCase, bool>> {};

// One document closed alone (No to All is not offered, so answering it cancels). For the file another
// program changed, a No is followed by the question whether to restore over that change, answered No:
// their file stays.
const TMatrixCase kMatrix[] = {
    {TState::Untouched, TPromptAnswer::paYes, TShows::None, "opened\n", true},
    {TState::Modified, TPromptAnswer::paYes, TShows::InMemory, "edited\n", true},
    {TState::Modified, TPromptAnswer::paNo, TShows::InMemory, "opened\n", true},
    {TState::Modified, TPromptAnswer::paCancel, TShows::InMemory, "opened\n", false},
    {TState::Modified, TPromptAnswer::paNoToAll, TShows::InMemory, "opened\n", false},
    {TState::Modified, TPromptAnswer::paClosed, TShows::InMemory, "opened\n", false},
    // Yes keeps the saved file; nothing is written again.
    {TState::Saved, TPromptAnswer::paYes, TShows::OnDisk, "saved\n", true},
    {TState::Saved, TPromptAnswer::paNo, TShows::OnDisk, "opened\n", true},
    {TState::Saved, TPromptAnswer::paCancel, TShows::OnDisk, "saved\n", false},
    {TState::Saved, TPromptAnswer::paNoToAll, TShows::OnDisk, "saved\n", false},
    {TState::Saved, TPromptAnswer::paClosed, TShows::OnDisk, "saved\n", false},
    // Yes writes the text back to the deleted file; No restores it from the backup.
    {TState::DeletedOnDisk, TPromptAnswer::paYes, TShows::Deleted, "opened\n", true},
    {TState::DeletedOnDisk, TPromptAnswer::paNo, TShows::Deleted, "opened\n", true},
    {TState::DeletedOnDisk, TPromptAnswer::paCancel, TShows::Deleted, nullptr, false},
    {TState::DeletedOnDisk, TPromptAnswer::paNoToAll, TShows::Deleted, nullptr, false},
    {TState::DeletedOnDisk, TPromptAnswer::paClosed, TShows::Deleted, nullptr, false},
    {TState::ChangedByOther, TPromptAnswer::paYes, TShows::OnDisk, "theirs\n", true},
    {TState::ChangedByOther, TPromptAnswer::paNo, TShows::OnDisk, "theirs\n", true},
    {TState::ChangedByOther, TPromptAnswer::paCancel, TShows::OnDisk, "theirs\n", false},
    {TState::ChangedByOther, TPromptAnswer::paNoToAll, TShows::OnDisk, "theirs\n", false},
    {TState::ChangedByOther, TPromptAnswer::paClosed, TShows::OnDisk, "theirs\n", false},
};

// The parameter pairs one matrix row with the DelBakFiles setting.
TEST_P(CloseDocumentMatrixTest, TheAnswerDecidesTheFileTheBackupAndTheTab) {
  const auto& [c, delBakFiles] = GetParam();
  TempFolder folder;
  TFakeDocuments documents;
  TFakeDocument& document = documents.Add(folder.Path() / "page.html");
  Prepare(document, c.State);
  const std::string name = document.FileName();
  const fs::path file = document.File();
  const fs::path backup = document.Backup();
  TScriptedPrompts prompts;
  prompts.Answers = {c.Answer};
  // Only a No on a file changed by another program leads to the restore warning, which is scripted
  // as No here.
  const bool secondQuestion = c.State == TState::ChangedByOther && c.Answer == TPromptAnswer::paNo;
  if (secondQuestion) prompts.Answers.push_back(TPromptAnswer::paNo);
  // No question is expected, so the script is emptied and any question would fail the test.
  if (c.Shows == TShows::None) prompts.Answers.clear();
  TDocumentCloser closer(documents, prompts);
  closer.DelBakFiles = delBakFiles;

  EXPECT_EQ(closer.CloseDocument(), c.Closed);

  EXPECT_EQ(documents.Count(), c.Closed ? 0 : 1);
  if (c.FileAfter == nullptr) {
    EXPECT_FALSE(fs::exists(file));
  } else {
    EXPECT_EQ(ReadFile(file), c.FileAfter);
  }
  // The backup goes only with a closed document, and only under DelBakFiles.
  EXPECT_EQ(fs::exists(backup), !(c.Closed && delBakFiles));
  if (fs::exists(backup)) {
    EXPECT_EQ(ReadFile(backup), "opened\n");
  }
  EXPECT_FALSE(closer.RestoreFromBackup());
  // Every scripted answer must be used.
  EXPECT_TRUE(prompts.Answers.empty());

  std::string first;
  // The expected first question breaks its line with \r.
  switch (c.Shows) {
    case TShows::None: break;
    case TShows::InMemory: first = "File \"" + name + "\" has been modified in memory.\rSave changes?"; break;
    case TShows::OnDisk: first = "File \"" + name + "\" has been modified on disk.\rSave changes?"; break;
    case TShows::Deleted: first = "File \"" + name + "\" has been deleted on disk.\rSave changes?"; break;
  }
  // The closer asks no question, the one question, or the question and the warning.
  ASSERT_EQ(prompts.Shown.size(), c.Shows == TShows::None ? 0u : secondQuestion ? 2u : 1u);
  if (c.Shows != TShows::None) {
    EXPECT_EQ(prompts.Shown[0].Text, first);
    EXPECT_EQ(prompts.Shown[0].Icon, TPromptIcon::piConfirmation);
    // Cancel always; No to All never for a single close.
    EXPECT_EQ(prompts.Shown[0].Buttons, pbYes | pbNo | pbCancel);
  }
  if (secondQuestion) {
    EXPECT_EQ(prompts.Shown[1].Icon, TPromptIcon::piWarning);
    EXPECT_NE(prompts.Shown[1].Text.find("changed by another program"), std::string::npos);
  }
}

// Names each instance from its state, its answer and its backup setting, for example
// "Modified_Cancel_DelBak", using only characters that are valid in gtest names.
std::string MatrixCaseName(const ::testing::TestParamInfo<std::tuple<TMatrixCase, bool>>& info) {
  const TMatrixCase& c = std::get<0>(info.param);
  return std::string(StateName(c.State)) + "_" + AnswerName(c.Answer) +
         (std::get<1>(info.param) ? "_DelBak" : "_KeepBak");
}

// 21 rows times two DelBakFiles values gives 42 instances.
INSTANTIATE_TEST_SUITE_P(Answers, CloseDocumentMatrixTest,
                         ::testing::Combine(::testing::ValuesIn(kMatrix), ::testing::Bool()), MatrixCaseName);

class CloseAllTest : public ::testing::TestWithParam<bool> {
 protected:
  // closer holds references to documents and prompts. Those are declared before it, so they are
  // constructed by the time it binds to them.
  CloseAllTest() : closer(documents, prompts) { closer.DelBakFiles = GetParam(); }
  TFakeDocument& Open(const char* name) { return documents.Add(folder.Path() / name); }

  TempFolder folder;
  TFakeDocuments documents;
  TScriptedPrompts prompts;
  TDocumentCloser closer;
};

// Each document is saved once and then edited, so its file differs from its backup and its text
// differs from its file.
TEST_P(CloseAllTest, NoToAllRestoresEveryFileWithoutFurtherQuestions) {
  std::vector<TFakeDocument*> opened;
  for (const char* name : {"a.html", "b.html", "c.html"}) {
    TFakeDocument& document = Open(name);
    document.Save(std::string("saved ") + name);
    document.Edit(std::string("edited ") + name);
    opened.push_back(&document);
  }
  std::vector<std::pair<fs::path, fs::path>> files;
  for (TFakeDocument* document : opened) files.emplace_back(document->File(), document->Backup());
  prompts.Answers = {TPromptAnswer::paNoToAll};

  // The single No to All on c, the current document, is asked only once, and then every file is
  // restored from its backup.
  EXPECT_TRUE(closer.CloseAllDocuments());

  ASSERT_EQ(prompts.Shown.size(), 1u);
  EXPECT_EQ(prompts.Shown[0].Buttons, pbYes | pbNo | pbCancel | pbNoToAll);
  // The current document first, then each time its left neighbour.
  EXPECT_EQ(documents.Closed, (std::vector<std::string>{files[2].first.string(), files[1].first.string(),
                                                        files[0].first.string()}));
  for (const auto& [file, backup] : files) {
    EXPECT_EQ(ReadFile(file), "opened\n");
    EXPECT_EQ(fs::exists(backup), !GetParam());
    // The restored file carries the backup's time, not the time of the later save.
    EXPECT_EQ(FileAge(file.string()), kOpened);
  }
  // Both settings are reset once Close All is over.
  EXPECT_FALSE(closer.ClosingAll());
  EXPECT_FALSE(closer.NoToAll());
}

TEST_P(CloseAllTest, NoIsForOneDocumentAndTheLastOneIsNotOfferedNoToAll) {
  // b is opened last and so is asked first. Its No restores it.
  Open("a.html").Edit("edited a");
  Open("b.html").Edit("edited b");
  prompts.Answers = {TPromptAnswer::paNo, TPromptAnswer::paYes};
  // a, now the last document, is offered no No to All, and its Yes writes the edit.
  EXPECT_TRUE(closer.CloseAllDocuments());
  ASSERT_EQ(prompts.Shown.size(), 2u);
  EXPECT_EQ(prompts.Shown[0].Buttons, pbYes | pbNo | pbCancel | pbNoToAll);
  EXPECT_EQ(prompts.Shown[1].Buttons, pbYes | pbNo | pbCancel);
  EXPECT_EQ(ReadFile(folder.Path() / "b.html"), "opened\n");
  EXPECT_EQ(ReadFile(folder.Path() / "a.html"), "edited a");
}

TEST_P(CloseAllTest, ACancelOrAClosedBoxStopsTheCloseAndClearsNoToAll) {
  // Fresh objects on each pass, so the second stop starts again from three edited documents.
  for (const TPromptAnswer stop : {TPromptAnswer::paCancel, TPromptAnswer::paClosed}) {
    SCOPED_TRACE(AnswerName(stop));
    TempFolder own;
    TFakeDocuments docs;
    TScriptedPrompts script;
    TDocumentCloser closing(docs, script);
    closing.DelBakFiles = GetParam();
    docs.Add(own.Path() / "a.html").Edit("edited a");
    docs.Add(own.Path() / "b.html").Edit("edited b");
    docs.Add(own.Path() / "c.html").Edit("edited c");
    // c is asked first and saved with Yes. The stop answer at b ends the close, so a is never
    // asked and two documents remain.
    script.Answers = {TPromptAnswer::paYes, stop};
    EXPECT_FALSE(closing.CloseAllDocuments());
    EXPECT_EQ(docs.Count(), 2);
    EXPECT_EQ(ReadFile(own.Path() / "c.html"), "edited c");
    EXPECT_EQ(ReadFile(own.Path() / "b.html"), "opened\n");
    EXPECT_TRUE(fs::exists(own.Path() / "b.~html"));
    EXPECT_FALSE(closing.ClosingAll());
    EXPECT_FALSE(closing.NoToAll());
    // A later single close asks again and offers no No to All.
    script.Answers = {TPromptAnswer::paCancel};
    EXPECT_FALSE(closing.CloseDocument());
    EXPECT_EQ(script.Shown.back().Buttons, pbYes | pbNo | pbCancel);
  }
}

TEST_P(CloseAllTest, NoToAllStillAsksBeforeRestoringOverAnotherProgramsChange) {
  TFakeDocument& a = Open("a.html");
  Prepare(a, TState::ChangedByOther);
  Open("b.html").Edit("edited b");
  // b gets No to All and is restored without a further question. a still gets the warning about
  // the other program's change, and the Cancel there stops Close All.
  prompts.Answers = {TPromptAnswer::paNoToAll, TPromptAnswer::paCancel};
  EXPECT_FALSE(closer.CloseAllDocuments());
  EXPECT_EQ(documents.Count(), 1);
  EXPECT_EQ(ReadFile(folder.Path() / "a.html"), "theirs\n");
  EXPECT_TRUE(fs::exists(folder.Path() / "a.~html"));
  ASSERT_EQ(prompts.Shown.size(), 2u);
  EXPECT_NE(prompts.Shown[1].Text.find("changed by another program"), std::string::npos);
  // The stopped Close All takes its No to All with it: the next close asks.
  EXPECT_FALSE(closer.NoToAll());
  EXPECT_FALSE(closer.ClosingAll());
  prompts.Answers = {TPromptAnswer::paCancel};
  EXPECT_FALSE(closer.CloseDocument());
  EXPECT_EQ(prompts.Shown.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(DelBakFiles, CloseAllTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "DelBak" : "KeepBak"; });

class CloseFailureTest : public ::testing::Test {
 protected:
  // documents must exist before document binds to the result of Add, and folder before that
  // because Add uses its path, so the declaration order matters. The recording file ops go to the
  // closer.
  CloseFailureTest() : document(documents.Add(folder.Path() / "page.html")), closer(documents, prompts, ops) {}

  TempFolder folder;
  TFakeDocuments documents;
  TFakeDocument& document;
  TScriptedPrompts prompts;
  test::TRecordingFileOps ops;
  TDocumentCloser closer;
};

TEST_F(CloseFailureTest, AFailedSaveWhileClosingKeepsTheDocumentAndItsBackup) {
  for (const TPromptAnswer giveUp : {TPromptAnswer::paNo, TPromptAnswer::paCancel, TPromptAnswer::paClosed}) {
    SCOPED_TRACE(AnswerName(giveUp));
    // Each pass: Yes to save, the write fails, Yes to retry, the write fails again (two failures),
    // and the third answer gives up. That makes three prompts.
    document.Edit("edited\n");
    document.FailingWrites = 2;
    prompts.Shown.clear();
    prompts.Answers = {TPromptAnswer::paYes, TPromptAnswer::paYes, giveUp};
    EXPECT_FALSE(closer.CloseDocument());
    EXPECT_EQ(documents.Count(), 1);
    EXPECT_TRUE(fs::exists(document.Backup()));
    EXPECT_EQ(ReadFile(document.File()), "opened\n");
    ASSERT_EQ(prompts.Shown.size(), 3u);
    EXPECT_EQ(prompts.Shown[1].Text,
              "File \"" + document.FileName() + "\" cannot be saved now.\rDo you want to try again?");
    EXPECT_EQ(prompts.Shown[1].Icon, TPromptIcon::piError);
    EXPECT_EQ(prompts.Shown[1].Buttons, pbYes | pbNo | pbCancel);
  }
  // Trying again until the write succeeds closes it with the text saved.
  document.FailingWrites = 1;
  prompts.Answers = {TPromptAnswer::paYes, TPromptAnswer::paYes};
  EXPECT_TRUE(closer.CloseDocument());
  EXPECT_EQ(ReadFile(folder.Path() / "page.html"), "edited\n");
}

TEST_F(CloseFailureTest, OutsideACloseNoGivesUpAndTheRetryOffersNoCancel) {
  document.Edit("edited\n");
  // With five failing writes only one attempt runs before the No. The only prompt is the retry
  // question, with no save question first.
  document.FailingWrites = 5;
  prompts.Answers = {TPromptAnswer::paNo};
  // The No still returns true, but the document stays modified.
  EXPECT_TRUE(closer.SaveDocument());
  ASSERT_EQ(prompts.Shown.size(), 1u);
  EXPECT_EQ(prompts.Shown[0].Buttons, pbYes | pbNo);
  EXPECT_TRUE(document.Modified());
  // An unmodified document is not written at all.
  TFakeDocuments others;
  TFakeDocument& clean = others.Add(folder.Path() / "clean.html");
  TDocumentCloser cleanCloser(others, prompts);
  EXPECT_TRUE(cleanCloser.SaveDocument());
  EXPECT_EQ(clean.Writes, 0);
}

TEST_F(CloseFailureTest, AFailedRestoreIsReportedAndKeepsTheDocumentAndItsBackup) {
  document.Save("saved\n");
  // Makes the rename used by the restore fail with EXDEV.
  ops.RenameError = EXDEV;
  prompts.Answers = {TPromptAnswer::paNo};
  EXPECT_FALSE(closer.CloseDocument());
  EXPECT_EQ(documents.Count(), 1);
  EXPECT_EQ(ReadFile(document.File()), "saved\n");
  EXPECT_EQ(ReadFile(document.Backup()), "opened\n");
  ASSERT_EQ(prompts.Shown.size(), 2u);
  // The failure comes as an error message (no buttons). It names the file and includes the system
  // error text for EXDEV.
  EXPECT_EQ(prompts.Shown[1].Buttons, 0u);
  EXPECT_NE(prompts.Shown[1].Text.find(document.FileName()), std::string::npos);
  EXPECT_NE(prompts.Shown[1].Text.find("Invalid cross-device link"), std::string::npos) << prompts.Shown[1].Text;
  EXPECT_FALSE(closer.RestoreFromBackup());
}

TEST_F(CloseFailureTest, AMissingBackupIsReportedAndTheFileStaysAsSaved) {
  document.Save("saved\n");
  // With the backup gone, the No cannot restore. The close still goes ahead and the saved file
  // stays.
  fs::remove(document.Backup());
  const std::string backup = document.BackupName();
  prompts.Answers = {TPromptAnswer::paNo};
  EXPECT_TRUE(closer.CloseDocument());
  ASSERT_EQ(prompts.Shown.size(), 2u);
  // This message breaks its lines with \r\n, while the questions use \r.
  EXPECT_EQ(prompts.Shown[1].Text, "File cannot be restored.\r\n(File \"" + backup + "\" does not exist)");
  EXPECT_EQ(ReadFile(folder.Path() / "page.html"), "saved\n");
}

using CloseCheckTest = CloseFailureTest;

TEST_F(CloseCheckTest, ASaveWithinTheClockTickOfTheOpenIsStillNoticed) {
  // The fake's writes are dated a second apart from the open; this one lands in the open's own tick,
  // so the file's time stays as the backup has it and only the size tells them apart.
  document.Writes = -1;
  document.Save("saved, and longer\n");
  const std::string name = document.FileName();
  ASSERT_EQ(FileAge(name), FileAge(document.BackupName()));
  prompts.Answers = {TPromptAnswer::paNo};
  EXPECT_TRUE(closer.CloseDocument());
  ASSERT_EQ(prompts.Shown.size(), 1u);
  EXPECT_EQ(prompts.Shown[0].Text, "File \"" + name + "\" has been modified on disk.\rSave changes?");
  EXPECT_EQ(ReadFile(folder.Path() / "page.html"), "opened\n");
}

TEST_F(CloseFailureTest, RestoringOverAnotherProgramsChangeNeedsAYes) {
  Prepare(document, TState::ChangedByOther);
  // No, then Yes to the warning: the backup is moved onto the file, so the older text returns and
  // no backup file is left.
  prompts.Answers = {TPromptAnswer::paNo, TPromptAnswer::paYes};
  EXPECT_TRUE(closer.CloseDocument());
  EXPECT_EQ(ReadFile(folder.Path() / "page.html"), "opened\n");
  EXPECT_FALSE(fs::exists(folder.Path() / "page.~html"));
  ASSERT_EQ(prompts.Shown.size(), 2u);
  EXPECT_EQ(prompts.Shown[1].Buttons, pbYes | pbNo | pbCancel);
}

}  // namespace
}  // namespace quintor
