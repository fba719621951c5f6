// The closing questions in real message boxes: the buttons asked for are the ones shown, each answers
// as itself, and a box closed without a button answers paClosed (which closing takes as Cancel), not
// the No that a plain box would make of it.
#include "app/ui/close_prompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/hand_over_queue.h"

namespace quintor {
namespace {

struct TBoxSeen {
  std::vector<QMessageBox::StandardButton> Buttons;
  QString Text;
  bool Busy = false;
};

// Asks once; `act` handles the box when it shows.
TPromptAnswer AskAndAct(unsigned buttons, const std::function<void(QMessageBox&)>& act, TBoxSeen& seen) {
  THandOverQueue handOver;
  TMessageBoxPrompts prompts(nullptr, "HTMLQuintor", handOver, [](const std::string&) {});
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      ADD_FAILURE() << "no box shown";
      return;
    }
    for (QAbstractButton* button : box->buttons()) seen.Buttons.push_back(box->standardButton(button));
    seen.Text = box->text();
    seen.Busy = handOver.Busy();
    act(*box);
  });
  return prompts.Ask("File \"a.html\" has been modified in memory.\rSave changes?", TPromptIcon::piConfirmation,
                     buttons);
}

TEST(ClosePromptsTest, EachButtonAnswersAsItselfAndOnlyTheAskedOnesShow) {
  const struct {
    QMessageBox::StandardButton Click;
    TPromptAnswer Answer;
  } cases[] = {{QMessageBox::Yes, TPromptAnswer::paYes},
               {QMessageBox::No, TPromptAnswer::paNo},
               {QMessageBox::NoToAll, TPromptAnswer::paNoToAll},
               {QMessageBox::Cancel, TPromptAnswer::paCancel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Answer));
    TBoxSeen seen;
    EXPECT_EQ(AskAndAct(pbYes | pbNo | pbCancel | pbNoToAll, [&](QMessageBox& box) { box.button(c.Click)->click(); },
                        seen),
              c.Answer);
    EXPECT_EQ(seen.Buttons.size(), 4U);
    EXPECT_TRUE(seen.Busy);
    EXPECT_EQ(seen.Text, QStringLiteral("File \"a.html\" has been modified in memory.\nSave changes?"));
  }
  TBoxSeen seen;
  EXPECT_EQ(AskAndAct(pbYes | pbNo, [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, seen),
            TPromptAnswer::paYes);
  EXPECT_EQ(seen.Buttons.size(), 2U);
}

TEST(ClosePromptsTest, ABoxClosedWithoutAButtonAnswersClosed) {
  for (const unsigned buttons : {pbYes | pbNo | pbCancel, pbYes | pbNo}) {
    TBoxSeen seen;
    EXPECT_EQ(AskAndAct(buttons, [](QMessageBox& box) { box.close(); }, seen), TPromptAnswer::paClosed);
  }
}

}  // namespace
}  // namespace quintor
