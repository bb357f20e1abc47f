// "Testern une expression régulière": tries an expression of the program's
// own engine on a sample text and shows where it matched.
#pragma once

#include <QDialog>

class CPrompter;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CRegExpTestDialog : public QDialog {
  Q_OBJECT

 public:
  // Compile errors are shown through prompter.
  explicit CRegExpTestDialog(CPrompter& prompter, QWidget* parent = nullptr);

  QLineEdit* expressionEdit;   // "Expression &régulière :"
  QCheckBox* caseCheck;        // "Sensible à la casse" ("MatchTestRegExpCase")
  QPlainTextEdit* sampleEdit;  // "&Exemple :"
  QPlainTextEdit* resultEdit;  // "Resultat :", read-only
  QPushButton* testButton;     // "Tester"
  QPushButton* closeButton;    // "Fermer"

  // "Tester": stores the case switch, compiles the expression and searches
  // the sample; a compile error is shown and the result left as it was.
  void Test();

 private:
  CPrompter& prompter_;
};
