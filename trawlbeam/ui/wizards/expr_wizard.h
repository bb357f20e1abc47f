// The expression wizard: three pages (introduction, the description of the
// text element by element, and the question about special characters) that
// turn a description into a regular expression for the "Fichier" or
// "Contenant" field.
//
// The Advanced criteria page keeps one ExprWizardState per field for as long
// as it lives, so reopening a wizard shows what was entered before. The
// sheet works on a copy: Cancel leaves the caller's state untouched.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QTreeWidget>
#include <QWizard>
#include <QWizardPage>

#include <vector>

#include "wizards/expr_builder.h"

class CPrompter;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

struct ExprWizardState {
  std::vector<ExprElement> elements;
  QString note;     // shown on the introduction page
  QString subject;  // "File name" or "Line"
  bool leaveSpecialChars = false;

  // The expression the state describes, escaped unless special characters
  // are to be left as they are.
  QString Expression() const { return BuildExpression(elements, !leaveSpecialChars); }
};

// The two states of the Advanced page; leaveSpecialChars comes from
// "LeaveSpecialChars" (never written by the program).
ExprWizardState MakeFileNameWizardState();
ExprWizardState MakeContainingTextWizardState();

// The wizard's own texts that other code refers to.
namespace expr_wizard_text {
QString FileNameNote();  // the introduction note for the file name
QString LineNote();      // the introduction note for a line of text
QString MainPageNote();  // the note under the list of the main page
}  // namespace expr_wizard_text

// Runs the wizard modally through prompter over state. Returns true when the
// user pressed Finish; state then holds the final elements and flag.
bool RunExpressionWizard(CPrompter& prompter, QWidget* parent, ExprWizardState& state);

// Helpers both wizards use.
// The French captions of the wizard buttons ("&Terminer" is the one the
// search wizard's texts name).
void SetWizardButtonTexts(QWizard* wizard);
// Makes wizard show Next or Finish again after the current page's nextId()
// changed.
void RefreshWizardButtons(QWizard* wizard);

// --- the pages and their parts -------------------------------------------------

// One element editor: kind, text, "apparaissant", occurrence.
class ExprElementEditor : public QObject {
  Q_OBJECT

 public:
  ExprElementEditor(QWidget* parent, const QString& namePrefix);

  QComboBox* kindBox() const { return kind_; }
  QLineEdit* textEdit() const { return text_; }
  QLabel* occursLabel() const { return occursLabel_; }
  QComboBox* occurrenceBox() const { return occurrence_; }

  ExprElement element(int position) const;
  void setElement(const ExprElement& element);
  // Kind "Don't know" and occurrence "Zero or many times".
  void reset();

 signals:
  void changed();

 private:
  void onKindActivated(int kind);
  void onTextEdited(const QString& text);
  void applyKindEnables(int kind);

  QComboBox* kind_;
  QLineEdit* text_;
  QLabel* occursLabel_;
  QComboBox* occurrence_;
};

// The "followed by" list; rows are reordered by dragging them, with a short
// line marking where the row will land.
class ExprElementList : public QTreeWidget {
  Q_OBJECT

 public:
  explicit ExprElementList(QWidget* parent);

  // Moves row from so that it stands before row before (before == rowCount
  // moves it to the end).
  void moveRow(int from, int before);
  // Where a drop at viewport point pos would land (the row it goes before).
  int dropRowAt(const QPoint& pos) const;

 signals:
  void rowsReordered();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int pressRow_ = -1;
  QPoint pressPos_;
  bool dragging_ = false;
  int dropRow_ = -1;
  QLabel* dragImage_ = nullptr;
};

class CExprWizSheet;

class CExprWizIntro : public QWizardPage {
  Q_OBJECT

 public:
  explicit CExprWizIntro(CExprWizSheet* sheet);
  void initializePage() override;

 private:
  CExprWizSheet* sheet_;
  QLabel* note_;
  QCheckBox* dontShow_;
};

class CExprWizMain : public QWizardPage {
  Q_OBJECT

 public:
  explicit CExprWizMain(CExprWizSheet* sheet);
  void initializePage() override;
  int nextId() const override;

  ExprElementEditor* beginEditor() const { return begin_; }
  ExprElementEditor* followedEditor() const { return followed_; }
  ExprElementEditor* endEditor() const { return end_; }
  ExprElementList* list() const { return list_; }
  QLineEdit* result() const { return result_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* modifyButton() const { return modify_; }
  QPushButton* removeButton() const { return remove_; }

  // Collects the elements, shows the expression and decides whether the
  // special page follows.
  void rebuild();
  std::vector<ExprElement> collect() const;

 private:
  void setRow(QTreeWidgetItem* item, const ExprElement& element);
  void onAdd();
  void onModify();
  void onRemove();
  void onSelectionChanged();

  CExprWizSheet* sheet_;
  ExprElementEditor* begin_;
  ExprElementEditor* followed_;
  ExprElementEditor* end_;
  QLabel* beginsLabel_;
  QLabel* endsLabel_;
  ExprElementList* list_;
  QPushButton* add_;
  QPushButton* modify_;
  QPushButton* remove_;
  QLineEdit* result_;
  bool special_ = false;
};

class CExprWizSpecial : public QWizardPage {
  Q_OBJECT

 public:
  explicit CExprWizSpecial(CExprWizSheet* sheet);
  void initializePage() override;
  bool validatePage() override;

  QRadioButton* escapeButton() const { return escape_; }
  QRadioButton* leaveButton() const { return leave_; }

 private:
  void save();

  CExprWizSheet* sheet_;
  QRadioButton* escape_;
  QRadioButton* leave_;
};

class CExprWizSheet : public QWizard {
  Q_OBJECT

 public:
  enum PageId { kIntroPage = 0, kMainPage = 1, kSpecialPage = 2 };

  // Works on a copy of state; Result() gives the copy after Finish. What
  // goes wrong is told through prompter.
  CExprWizSheet(CPrompter& prompter, QWidget* parent, const ExprWizardState& state);

  CPrompter& Prompts() const { return prompter_; }
  ExprWizardState& State() { return state_; }
  const ExprWizardState& Result() const { return state_; }

  CExprWizIntro* introPage() const { return intro_; }
  CExprWizMain* mainPage() const { return main_; }
  CExprWizSpecial* specialPage() const { return special_; }

  void accept() override;

 private:
  CPrompter& prompter_;
  ExprWizardState state_;
  CExprWizIntro* intro_;
  CExprWizMain* main_;
  CExprWizSpecial* special_;
};
