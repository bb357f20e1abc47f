#include "dialogs/multiple_folders_dlg.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>

#include "app/prompter.h"
#include "criteria/criteria_combo.h"
#include "criteria/criteria_page_tools.h"
#include "dialogs/folder_browser.h"
#include "layout/layout_fit.h"
#include "layout/layout_geometry.h"
#include "walk/local_drives.h"
#include "store/recent_list.h"
#include "criteria/search_criteria.h"

CMultipleFoldersDlg::CMultipleFoldersDlg(CPrompter& prompter, const QStringList& folders, QWidget* parent)
    : QDialog(parent), prompter_(prompter), units_(font()) {
  setWindowTitle(QStringLiteral("Dossiers multiples"));
  setSizeGripEnabled(false);  // the status bar carries the grip
  resize(units_.Size(353, 145));

  auto place = [this](QWidget* control, int id, int x, int y, int width, int height) {
    control->setParent(this);
    control->setGeometry(units_.Rect(x, y, width, height));
    if (id != 0) SetControlId(control, id);
    return control;
  };
  auto* intro = new QLabel(QStringLiteral(
      "Ajoutez chaque dossier sur une ligne séparée, soit en les entrant directement, en les ajoutant depuis la "
      "liste, ou bien via Parcourir."));
  intro->setWordWrap(true);
  place(intro, 0, 9, 5, 272, 16);
  auto* recentLabel = new QLabel(QStringLiteral("Dossiers récents :"));
  place(recentLabel, 0, 9, 28, 73, 8);
  recent_ = new CRecentCombo(RecentFolders(), CRecentCombo::Kind::Folders);
  place(recent_, kRecentBox, 9, 39, 280, 140);
  FitComboHeight(recent_);
  add_ = new QPushButton(QStringLiteral("&Ajouter"));
  place(add_, kAddButton, 301, 39, 44, 14);
  auto* linesLabel = new QLabel(QStringLiteral("Regarder dans les dossiers :"));
  place(linesLabel, 0, 9, 57, 96, 8);
  lines_ = new QPlainTextEdit;
  lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
  lines_->setTabChangesFocus(true);
  place(lines_, kLinesEdit, 9, 67, 281, 59);
  browse_ = new QPushButton(QStringLiteral("&Parcourir..."));
  place(browse_, kBrowseButton, 301, 67, 44, 14);
  ok_ = new QPushButton(QStringLiteral("OK"));
  place(ok_, kOkButton, 301, 94, 44, 14);
  cancel_ = new QPushButton(QStringLiteral("Annuler"));
  place(cancel_, kCancelButton, 301, 112, 44, 14);
  ok_->setDefault(true);
  SetBuddy(recentLabel, recent_);
  SetBuddy(linesLabel, lines_);

  resize(FitTemplateTexts(this, units_.X(7)));

  // A one-pane status bar with no text along the bottom edge gives the
  // dialog its sizing grip.
  statusBar_ = new QStatusBar(this);
  statusBar_->setSizeGripEnabled(true);
  const int barHeight = statusBar_->sizeHint().height();
  statusBar_->setGeometry(0, height() - barHeight, width(), barHeight);

  for (const QString& folder : folders) AppendLine(folder);
  if (!folders.isEmpty()) recent_->setEditText(folders.first());

  connect(add_, &QPushButton::clicked, this, &CMultipleFoldersDlg::AddRecent);
  connect(browse_, &QPushButton::clicked, this, &CMultipleFoldersDlg::Browse);
  connect(ok_, &QPushButton::clicked, this, &CMultipleFoldersDlg::accept);
  connect(cancel_, &QPushButton::clicked, this, &CMultipleFoldersDlg::reject);

  geometry_ = new GeometryLayout(this, LayoutWindowKind::Dialog);
  geometry_->Register(kRecentBox, QStringLiteral("CX"));
  geometry_->Register(kLinesEdit, QStringLiteral("CX+CY"));
  for (int id : {kAddButton, kBrowseButton, kCancelButton, kOkButton}) geometry_->Register(id, QStringLiteral("X"));
  geometry_->Register(statusBar_, QStringLiteral("CX+Y"));
  geometry_->InitDialog();
}

bool CMultipleFoldersDlg::Run() { return prompter_.Exec(*this) == QDialog::Accepted; }

void CMultipleFoldersDlg::AppendLine(const QString& line) {
  // appendPlainText starts a new line (the edit's lines are separated, not
  // terminated, so no empty line is ever added at the end).
  lines_->appendPlainText(line);
}

void CMultipleFoldersDlg::AddRecent() {
  const QString text = recent_->currentText().trimmed();
  if (!text.isEmpty()) AppendLine(text);
}

void CMultipleFoldersDlg::Browse() {
  const QStringList lines = lines_->toPlainText().split(QLatin1Char('\n'));
  const QString chosen =
      BrowseForFolder(prompter_, this, BrowseStartFolder(lines.isEmpty() ? QString() : lines.last()));
  if (!chosen.isEmpty()) AppendLine(chosen);
}

QStringList CMultipleFoldersDlg::TakeLines(const QString& text) {
  QStringList taken;
  static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
  for (const QString& raw : text.split(lineBreaks)) {
    // Blank lines name no folder; every folder text ends with one "/".
    if (raw.trimmed().isEmpty()) continue;
    const QString line = NormaliseLookInFolder(raw);
    if (!taken.contains(line, Qt::CaseInsensitive)) taken.append(line);
  }
  return taken;
}

void CMultipleFoldersDlg::accept() {
  folders_ = TakeLines(lines_->toPlainText());
  if (folders_.isEmpty()) folders_.append(DefaultFolder());
  QDialog::accept();
}
