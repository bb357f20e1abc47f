// "Dossiers multiples": edits the look-in folders one per line, with the
// recent folders to pick from and the folder browser. Resizable: the list
// of lines grows with the dialog.
#pragma once

#include <QDialog>
#include <QStringList>

#include "layout/layout_dialog_units.h"

class CPrompter;
class CRecentCombo;
class GeometryLayout;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

class CMultipleFoldersDlg : public QDialog {
  Q_OBJECT

 public:
  // The controls' identifiers, which the layout rules name.
  enum ControlId : int {
    kOkButton = 1,
    kCancelButton = 2,
    kRecentBox = 1124,
    kAddButton = 1018,
    kLinesEdit = 1021,
    kBrowseButton = 1029,
  };

  // The dialog runs, and its folder browser asks, through prompter.
  CMultipleFoldersDlg(CPrompter& prompter, const QStringList& folders, QWidget* parent = nullptr);

  // Runs the dialog modally through the prompter; true on OK.
  bool Run();

  // After OK: the lines taken, in order, without repeats (ignoring case);
  // the default folder alone when there were none.
  QStringList Folders() const { return folders_; }

  CRecentCombo* Recent() const { return recent_; }
  QPushButton* AddButton() const { return add_; }
  QPlainTextEdit* Lines() const { return lines_; }
  QPushButton* BrowseButton() const { return browse_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QStatusBar* StatusBar() const { return statusBar_; }
  GeometryLayout* Geometry() const { return geometry_; }

  // The lines of a text as OK takes them.
  static QStringList TakeLines(const QString& text);

  void accept() override;

 private:
  void AddRecent();
  void Browse();
  void AppendLine(const QString& line);

  CPrompter& prompter_;
  DialogUnits units_;
  CRecentCombo* recent_;
  QPushButton* add_;
  QPlainTextEdit* lines_;
  QPushButton* browse_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QStatusBar* statusBar_;
  GeometryLayout* geometry_;
  QStringList folders_;
};
