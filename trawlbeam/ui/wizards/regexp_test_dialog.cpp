/*
 * Lets the user try a regular expression on a sample text without starting a search. The
 * constructor builds the controls and connects the two buttons; Test() does the work, reading the
 * controls afresh and compiling into a matcher that lives for that one call, so nothing compiled
 * carries over between tries. What does carry over is the case switch, read from the settings at
 * construction and written back by Test().
 */
#include "wizards/regexp_test_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/prompter.h"
#include "regex/regex_matcher.h"
#include "report/message_sink.h"
#include "store/settings_store.h"

CRegExpTestDialog::CRegExpTestDialog(CPrompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
  setWindowTitle(QStringLiteral("Testern une expression régulière"));
  auto* intro = new QLabel(
      QStringLiteral("Entrez une expression régulière et un texte d'exemple, puis cliquez sur Tester pour voir si "
                     "l'expression est trouvée dans le texte."),
      this);
  intro->setWordWrap(true);
  expressionEdit = new QLineEdit(this);
  auto* expressionLabel = new QLabel(QStringLiteral("Expression &régulière :"), this);
  expressionLabel->setBuddy(expressionEdit);
  expressionEdit->setAccessibleName(QStringLiteral("Expression régulière"));
  caseCheck = new QCheckBox(QStringLiteral("Sensible à la casse"), this);
  sampleEdit = new QPlainTextEdit(this);
  // Tab moves on to the next control instead of being typed, so a tab character gets into the
  // sample by pasting.
  sampleEdit->setTabChangesFocus(true);
  // Rows break between words only. Breaking inside a word that is wider
  // than the box costs time that grows with the square of its length: a
  // pasted megabyte without spaces would hold the window for minutes, where
  // without it the box lays the line out in a fraction of a second and
  // scrolls sideways.
  sampleEdit->setWordWrapMode(QTextOption::WordWrap);
  auto* sampleLabel = new QLabel(QStringLiteral("&Exemple :"), this);
  sampleLabel->setBuddy(sampleEdit);
  sampleEdit->setAccessibleName(QStringLiteral("Exemple"));
  resultEdit = new QPlainTextEdit(this);
  resultEdit->setReadOnly(true);
  resultEdit->setTabChangesFocus(true);
  auto* resultLabel = new QLabel(QStringLiteral("Resultat :"), this);
  resultLabel->setBuddy(resultEdit);
  resultEdit->setAccessibleName(QStringLiteral("Resultat"));
  testButton = new QPushButton(QStringLiteral("Tester"), this);
  closeButton = new QPushButton(QStringLiteral("Fermer"), this);
  // Return in the expression field presses Tester. Fermer gives up auto-default below because a
  // focused auto-default button takes over the default role, and Return would then close the
  // window.
  testButton->setDefault(true);
  testButton->setAutoDefault(true);
  closeButton->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(expressionLabel, 0, 0);
  grid->addWidget(expressionEdit, 0, 1);
  grid->addWidget(caseCheck, 1, 1);
  grid->addWidget(sampleLabel, 2, 0, Qt::AlignTop);
  grid->addWidget(sampleEdit, 2, 1);
  grid->addWidget(resultLabel, 3, 0, Qt::AlignTop);
  grid->addWidget(resultEdit, 3, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(testButton);
  buttons->addWidget(closeButton);
  buttons->addStretch(1);
  auto* body = new QHBoxLayout;
  body->addLayout(grid, 1);
  body->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(body);
  resize(520, 360);

  // Nothing is connected to this box: its state reaches the settings in Test(), so a change made
  // without pressing Tester afterwards is not kept.
  caseCheck->setChecked(settings::Read(settings::kMatchTestRegExpCase));
  connect(testButton, &QPushButton::clicked, this, &CRegExpTestDialog::Test);
  connect(closeButton, &QPushButton::clicked, this, &CRegExpTestDialog::reject);
}

void CRegExpTestDialog::Test() {
  settings::Write(settings::kMatchTestRegExpCase, caseCheck->isChecked());
  RegexMatcher matcher;
  QString errorText;
  QString faultText;
  // Each text is shown in its own message when it is not empty, so a failed compile can bring two,
  // one or no messages, the fault text first.
  if (!matcher.SetExpression(expressionEdit->text(), caseCheck->isChecked(), true, &errorText, &faultText)) {
    if (!faultText.isEmpty()) prompter_.ShowMessage(this, faultText, MessageKind::Warning);
    if (!errorText.isEmpty()) prompter_.ShowMessage(this, errorText, MessageKind::Warning);
  } else {
    // The matcher is given UTF-8 bytes, so "été" goes over as five bytes and not as three
    // characters. The named array keeps the buffer alive while Find() reads it through the
    // string_view.
    const QByteArray sample = sampleEdit->toPlainText().toUtf8();
    int start = 0;
    int length = 0;
    if (matcher.Find(std::string_view(sample.constData(), size_t(sample.size())), &start, &length)) {
      resultEdit->setPlainText(QStringLiteral("Expression was found in text.\nExpression start: %1\nExpression "
                                              "length: %2")
                                   .arg(start)
                                   .arg(length));
    } else {
      resultEdit->setPlainText(QStringLiteral("Expression NOT found in text."));
    }
  }
  // A finished search and a compile error both end here, so the user can edit the expression and
  // press Return to try again.
  expressionEdit->setFocus();
}
