/*
 * Checks how a draft session tracks unsaved changes, steers the autosave timer and decides when
 * the user must be asked. TextChanged takes whether there is text, whether autosave is on and
 * whether the timer runs; it returns the timer action and may set the changed flag, which the
 * AsksBefore methods then reflect. The questions and the reply rules are static, so they are
 * checked without a session.
 */
#include <gtest/gtest.h>

#include "draft_session.h"

namespace tessary {
namespace {

using Reply = DraftSession::Reply;
using Step = DraftSession::Step;
using Timer = DraftSession::Timer;

TEST(TessaryDraftSession, StartsUnchangedWithItsDraftPath) {
  const DraftSession draft(QStringLiteral("/p/Drafts/Draft.txt"));
  EXPECT_EQ(draft.DraftPath(), QStringLiteral("/p/Drafts/Draft.txt"));
  EXPECT_FALSE(draft.IsChanged());
  EXPECT_FALSE(draft.AsksBeforeNew());
  EXPECT_FALSE(draft.AsksBeforeOpen());
  EXPECT_FALSE(draft.AsksBeforeClose(true));
}

TEST(TessaryDraftSession, AutosaveTimerStartsOnceAfterTheFirstUnsavedEdit) {
  struct Case {
    bool has_text, autosave_on, running;
    Timer timer;
    bool changed;
  };
  // Each row gets a fresh session, so the flag starts false and the last two rows show that an
  // empty text does not set it. The last row also expects Stop with no timer running, so a caller
  // must accept stopping an idle timer.
  const Case cases[] = {
      {true, true, false, Timer::Start, true},  // first edit starts the timer
      {true, true, true, Timer::Keep, true},    // later edits leave it running
      {true, false, false, Timer::Keep, true},  // autosave off: no timer
      {false, true, true, Timer::Stop, false},  // an emptied text stops it
      {false, false, false, Timer::Stop, false},
  };
  for (const Case& c : cases) {
    DraftSession draft;
    EXPECT_EQ(draft.TextChanged(c.has_text, c.autosave_on, c.running), c.timer) << c.has_text << c.running;
    EXPECT_EQ(draft.IsChanged(), c.changed);
  }
}

// An empty text does not clear a flag set by an earlier edit. AsksBeforeNew therefore still
// answers true, while AsksBeforeClose also needs its argument, whether there is text, to be true.
TEST(TessaryDraftSession, EmptyingTheTextKeepsEarlierChanges) {
  DraftSession draft;
  draft.TextChanged(true, true, false);
  draft.TextChanged(false, true, true);
  EXPECT_TRUE(draft.IsChanged());
  EXPECT_TRUE(draft.AsksBeforeNew());
  EXPECT_FALSE(draft.AsksBeforeClose(false));  // nothing left to lose
}

TEST(TessaryDraftSession, AutosaveClearsChangesAndNamesTheTime) {
  DraftSession draft;
  draft.TextChanged(true, true, false);
  // One-digit hour and minute show that both are padded to two digits.
  EXPECT_EQ(draft.Autosaved(QTime(9, 5)), QStringLiteral("Draft autosaved at 09:05"));
  EXPECT_FALSE(draft.IsChanged());
  EXPECT_FALSE(draft.AsksBeforeClose(true));
}

TEST(TessaryDraftSession, ChangesAreAskedAboutBeforeNewOpenAndClose) {
  DraftSession draft;
  draft.TextChanged(true, false, false);
  EXPECT_TRUE(draft.AsksBeforeNew());
  EXPECT_TRUE(draft.AsksBeforeOpen());
  EXPECT_TRUE(draft.AsksBeforeClose(true));
  draft.ClearChanged();
  EXPECT_FALSE(draft.AsksBeforeNew());
  EXPECT_FALSE(draft.AsksBeforeOpen());
  EXPECT_FALSE(draft.AsksBeforeClose(true));
}

TEST(TessaryDraftSession, QuestionsKeepTheirTextsAndButtons) {
  const DraftSession::Question new_q = DraftSession::NewQuestion();
  EXPECT_EQ(new_q.text, QStringLiteral("Save changes to the current file?"));
  EXPECT_EQ(new_q.title, QStringLiteral("Start New File"));
  EXPECT_TRUE(new_q.can_cancel);
  const DraftSession::Question open_q = DraftSession::OpenQuestion();
  EXPECT_EQ(open_q.text, QStringLiteral("Lose unsaved changes to current file?"));
  EXPECT_EQ(open_q.title, QStringLiteral("Open Draft"));
  EXPECT_FALSE(open_q.can_cancel);
  const DraftSession::Question close_q = DraftSession::CloseQuestion();
  EXPECT_EQ(close_q.text, QStringLiteral("Current post hasn't been copied or saved. Save before exiting?"));
  EXPECT_EQ(close_q.title, QStringLiteral("Save Draft?"));
  EXPECT_TRUE(close_q.can_cancel);
}

// Yes has two meanings here: for a new file or on closing it saves first, but for opening it
// agrees to lose the changes and so proceeds without a save. The open question offers no cancel,
// hence no Cancel row for it.
TEST(TessaryDraftSession, RepliesTurnIntoSteps) {
  struct Case {
    Step (*rule)(Reply);
    Reply reply;
    Step step;
  };
  const Case cases[] = {
      {DraftSession::OnNewReply, Reply::Yes, Step::SaveThenProceed},
      {DraftSession::OnNewReply, Reply::No, Step::Proceed},
      {DraftSession::OnNewReply, Reply::Cancel, Step::Stay},
      {DraftSession::OnOpenReply, Reply::Yes, Step::Proceed},
      {DraftSession::OnOpenReply, Reply::No, Step::Stay},
      {DraftSession::OnCloseReply, Reply::Yes, Step::SaveThenProceed},
      {DraftSession::OnCloseReply, Reply::No, Step::Proceed},
      {DraftSession::OnCloseReply, Reply::Cancel, Step::Stay},
  };
  // The index names the failing row, since a function pointer would say little in a message.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].rule(cases[i].reply), cases[i].step) << i;
}

// An unsaved edit with text present would make the close ask, as
// ChangesAreAskedAboutBeforeNewOpenAndClose shows, so the false answer at the end comes from
// MarkClosed.
TEST(TessaryDraftSession, AClosedSessionIsNotAskedAgain) {
  DraftSession draft;
  draft.TextChanged(true, false, false);
  EXPECT_FALSE(draft.Closed());
  draft.MarkClosed();
  EXPECT_TRUE(draft.Closed());
  EXPECT_FALSE(draft.AsksBeforeClose(true));
}

}  // namespace
}  // namespace tessary
