// The post wizard as the main window starts it: the "Clear the current post?"
// question, form entry (frmNews shown modally) and auto entry (frmNews kept
// hidden while a 250 ms timer collects each field from the clipboard or an
// input box, then Create). One controller lives with each main window; it
// also unloads a running auto entry when that window closes. The hidden
// frmNews is a child of the main window while auto entry runs.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "frm_news.h"
#include "post_wizard.h"

namespace tessary {

class PostWindow;

class PostWizardController : public QObject {
  Q_OBJECT

 public:
  // The controller of this window, created on first use as a child of it.
  static PostWizardController& Of(PostWindow& window);

  explicit PostWizardController(PostWindow& window);
  ~PostWizardController() override;

  // Form ("Form" button, File > Post Wizard > "Form Entry") or auto entry
  // ("Auto", "Auto Entry"); while auto entry runs, the auto start cancels it.
  void Start(bool auto_entry);
  void CancelAutoEntry();

  bool AutoEntryRunning() const { return news_ != nullptr; }
  // Where auto entry stands (which field it waits for).
  const AutoEntry& Sequence() const { return auto_entry_; }

 private slots:
  // One tick of the auto-entry timer.
  void tmrAuto_Timer();

 private:
  // The wizard files, or nothing after reporting the error as "News_Load".
  std::optional<WizardFiles> LoadFiles();
  void FinishAutoEntry();
  void UnloadAutoEntry();

  PostWindow& window_;
  QTimer timer_{this};  // object name "tmrAuto"
  QPointer<frmNews> news_;
  AutoEntry auto_entry_;
  std::unique_ptr<AutoEntryHost> host_;  // made when auto entry starts
  bool in_tick_ = false;
  bool cancel_after_tick_ = false;
};

// What frmMain's wizard buttons and menu items call.
void StartPostWizard(PostWindow& window, bool auto_entry);

// True when both wizard files exist in the program folder's Config folder
// (the wizard is offered only then).
bool PostWizardFilesExist(const QString& program_folder);

}  // namespace tessary
