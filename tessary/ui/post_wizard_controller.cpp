#include "post_wizard_controller.h"

#include <QFileInfo>

#include "frm_news.h"
#include "line_breaks.h"
#include "post_window.h"
#include "program_folder.h"
#include "prompts.h"

namespace tessary {
namespace {

constexpr int kAutoInterval = 250;
const QString kControllerName = QStringLiteral("PostWizardController");

// Auto entry's view of the program: the main caption, the clipboard and the
// input box, all through the window's prompt interface.
//
// A value is taken only from a new copy: the clipboard reports every change
// of its contents, and each change is taken at most once. Clearing the
// clipboard after a take cannot be relied on for that (on X11 it fails
// whenever the selection cannot be taken over, and the old text stays), so
// the clear is still made but only the change count decides.
class WindowAutoEntryHost : public AutoEntryHost {
 public:
  explicit WindowAutoEntryHost(PostWindow& window) : window_(window) {}
  void SetCaption(const QString& caption) override { window_.SetCaption(caption); }
  // Reading the clipboard asks the system for its current contents, so no
  // pending events need to run first (and running them inside a tick would
  // let a Cancel click unload the wizard under it).
  void LetPendingEventsRun() override {}
  QString ClipboardText() override {
    if (window_.prompts().ClipboardChanges() == taken_) return {};
    return ToCrLf(window_.prompts().ClipboardText());
  }
  // Called after every take (and after every input box): whatever the
  // clipboard held until now is used up.
  void ClearClipboard() override {
    taken_ = window_.prompts().ClipboardChanges();
    window_.prompts().ClearClipboard();
  }
  QString AskInput(const QString& prompt, const QString& title) override {
    return ToCrLf(window_.prompts().InputBox(window_.widget(), prompt, title, QString()));
  }

 private:
  PostWindow& window_;
  quint64 taken_ = 0;
};

}  // namespace

PostWizardController& PostWizardController::Of(PostWindow& window) {
  // The window's widget owns its controller, so a lookup by object name among the direct children
  // finds the one made earlier.
  auto* existing = window.widget()->findChild<PostWizardController*>(kControllerName, Qt::FindDirectChildrenOnly);
  if (existing) return *existing;
  return *new PostWizardController(window);
}

PostWizardController::PostWizardController(PostWindow& window) : QObject(window.widget()), window_(window) {
  setObjectName(kControllerName);
  timer_.setObjectName(QStringLiteral("tmrAuto"));
  timer_.setInterval(kAutoInterval);
  connect(&timer_, &QTimer::timeout, this, &PostWizardController::tmrAuto_Timer);
  window_.SetCloseHandler([this] { UnloadAutoEntry(); });
}

PostWizardController::~PostWizardController() {
  timer_.stop();
  // The form shares the controller's parent widget and may already be destroyed; the QPointer is
  // then null and the delete does nothing.
  delete news_.data();
}

std::optional<WizardFiles> PostWizardController::LoadFiles() {
  try {
    const QString folder = window_.ProgramFolder();
    return LoadWizardFiles(ProgramPath(folder, kPostwizTagsFile), ProgramPath(folder, kPostwizTemplateFile));
  } catch (...) {
    window_.ReportCurrentError(QStringLiteral("News_Load"));
    return std::nullopt;
  }
}

void PostWizardController::Start(bool auto_entry) {
  if (auto_entry && (AutoEntryRunning() || window_.IsAutoEntryRunning())) {
    CancelAutoEntry();
    return;
  }
  if (AutoEntryRunning()) return;  // one wizard at a time

  if (!window_.PostText().isEmpty()) {
    switch (window_.prompts().MessageBox(window_.widget(), QStringLiteral("Clear the current post?"),
                                         QStringLiteral("New Post"), Prompts::Buttons::YesNoCancel,
                                         Prompts::Icon::Question)) {
      case Prompts::Answer::Yes:
        window_.SetPostText(QString());
        window_.ClearChanged();
        break;
      case Prompts::Answer::No: window_.MoveCaretToEnd(); break;
      default: return;
    }
  }

  if (!auto_entry) {
    window_.RestoreWindow();
    std::optional<WizardFiles> files = LoadFiles();
    if (!files) return;
    frmNews news(window_, std::move(*files), window_.widget());
    news.exec();
    return;
  }

  host_ = std::make_unique<WindowAutoEntryHost>(window_);
  // A copy made before auto entry started is not taken.
  host_->ClearClipboard();
  std::optional<WizardFiles> files = LoadFiles();
  if (!files) return;
  news_ = new frmNews(window_, std::move(*files), window_.widget());
  auto_entry_ = AutoEntry();
  cancel_after_tick_ = false;
  window_.SetAutoEntryRunning(true);
  timer_.start();
  window_.SetInterface(false, true);
  window_.SetPostEnabled(false);
}

void PostWizardController::CancelAutoEntry() {
  if (in_tick_) {
    // A tick is waiting in its input box; it ends auto entry when it returns.
    cancel_after_tick_ = true;
    return;
  }
  // Read before UnloadAutoEntry, which sets news_ to null. With nothing running, the caption and
  // the enabled state of the controls stay untouched.
  const bool was_running = AutoEntryRunning() || window_.IsAutoEntryRunning();
  UnloadAutoEntry();
  if (!was_running) return;
  window_.SetAutoEntryRunning(false);
  window_.SetCaption(window_.AppCaption());
  window_.SetInterface(true, true);
  window_.SetPostEnabled(true);
}

// Drops the timer, sequence and form but leaves the window's controls alone, because it also
// serves as the close handler. Clearing news_ at once makes AutoEntryRunning false even though
// deleteLater destroys the form only later.
void PostWizardController::UnloadAutoEntry() {
  timer_.stop();
  auto_entry_ = AutoEntry();
  if (news_) {
    news_->hide();
    news_->deleteLater();
    news_ = nullptr;
  }
}

void PostWizardController::tmrAuto_Timer() {
  if (in_tick_ || !news_) return;
  in_tick_ = true;
  // The timer rests while a tick runs, so a tick waiting for its input box
  // is never entered again by the next one.
  timer_.stop();
  AutoEntry::Step step = AutoEntry::Step::Waiting;
  bool failed = false;
  try {
    std::vector<ErrorInfo> field_faults;
    step = auto_entry_.Tick(news_->Form(), *host_, &field_faults);
    news_->SyncBoxes();
    for (const ErrorInfo& fault : field_faults) {
      try {
        throw TessaryError(fault.number, fault.description);
      } catch (...) {
        window_.ReportCurrentError(QStringLiteral("News.txtField"));
      }
    }
  } catch (...) {
    failed = true;
    window_.ReportCurrentError(QStringLiteral("News.tmrAuto"));
  }
  in_tick_ = false;
  if (cancel_after_tick_) {
    cancel_after_tick_ = false;
    CancelAutoEntry();
    return;
  }
  if (step == AutoEntry::Step::Finished && !failed) {
    FinishAutoEntry();
    return;
  }
  if (news_) timer_.start();
}

// Gives the window back its caption and controls before the form's OK handler runs, and unloads
// the form last because that handler belongs to it. An error in the handler is reported and the
// unload still happens.
void PostWizardController::FinishAutoEntry() {
  timer_.stop();
  window_.SetAutoEntryRunning(false);
  window_.SetCaption(window_.AppCaption());
  if (window_.IsMinimized()) window_.RestoreWindow();
  window_.SetInterface(true, true);
  window_.SetPostEnabled(true);
  try {
    if (news_) news_->cmdOK_Click();
  } catch (...) {
    window_.ReportCurrentError(QStringLiteral("News.tmrAuto"));
  }
  UnloadAutoEntry();
}

void StartPostWizard(PostWindow& window, bool auto_entry) { PostWizardController::Of(window).Start(auto_entry); }

bool PostWizardFilesExist(const QString& program_folder) {
  return QFileInfo::exists(ProgramPath(program_folder, kPostwizTagsFile)) &&
         QFileInfo::exists(ProgramPath(program_folder, kPostwizTemplateFile));
}

}  // namespace tessary
