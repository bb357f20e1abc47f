// frmNews, the post wizard's window: one labelled box per field of
// "Postwiz_Tags.txt", built at run time below a header and above the
// Create/Cancel button area. Form entry shows it modally; auto entry keeps it
// hidden and fills its fields one by one (post_wizard_controller.h).
//
// The boxes mirror a PostWizardForm, which owns the field texts and the typing
// rules; a box's change goes into the form and the form's texts come back into
// every box they changed. Texts cross here in CR LF (line_breaks.h).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>

#include "post_wizard.h"
#include "skin.h"

namespace tessary {

class PostWindow;

class frmNews : public QDialog {
  Q_OBJECT

 public:
  // Builds the window for the loaded wizard files (the load step's errors are
  // the caller's, reported as "News_Load" before the window exists).
  frmNews(PostWindow& main_window, WizardFiles files, QWidget* parent = nullptr);

  PostWizardForm& Form() { return form_; }

  // Puts a value into field i as typing would (auto entry uses it).
  void SetFieldText(int i, const QString& crlf_text);
  // Shows the form's texts in the boxes that differ.
  void SyncBoxes();
  // Create: the template filled in replaces the main post's selection.
  void cmdOK_Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildRows();
  void txtField_Change(int i);
  void ReportFieldFaults(const std::vector<ErrorInfo>& faults);

  PostWindow& main_;
  PostWizardForm form_;
  bool syncing_ = false;

  // The controls, each with its name as object name (txtField0 for
  // txtField(0)).
  SkinShape* shpHeader = nullptr;
  QLabel* lblHeader = nullptr;
  QWidget* picBackground = nullptr;
  QList<QLabel*> lblCaption;
  QList<QPlainTextEdit*> txtField;
  SkinShape* shpButtons = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
};

}  // namespace tessary
