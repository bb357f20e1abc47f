#include "criteria/criteria_combo.h"

#include <QFileIconProvider>
#include <QGuiApplication>
#include <QLineEdit>

#include "walk/local_drives.h"
#include "store/recent_list.h"

namespace {

// Longest text kept across a refill of a folder list.
constexpr int kMaxFolderText = 260;

bool IsDriveRoot(const QString& entry) {
  static const QStringList drives = ListLocalDrives(false);
  return drives.contains(entry);
}

}  // namespace

CRecentCombo::CRecentCombo(RecentList& list, Kind kind, QWidget* parent) : QComboBox(parent), list_(list), kind_(kind) {
  setEditable(true);
  // What the user types goes into the history when a search starts, not
  // when Enter is pressed in the field.
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(12);
  if (kind_ == Kind::Folders) setIconSize(QSize(16, 16));
}

void CRecentCombo::SetText(const QString& text) {
  const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index >= 0) {
    setCurrentIndex(index);
  } else {
    setEditText(text);
  }
}

void CRecentCombo::Refill() {
  if (kind_ == Kind::Texts) {
    const QString kept = currentText();
    clear();
    addItems(list_.Entries(true));
    setEditText(kept);
    return;
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const QString kept = currentText().left(kMaxFolderText);
  clear();
  static QFileIconProvider icons;
  const QIcon drive = icons.icon(QFileIconProvider::Drive);
  const QIcon folder = icons.icon(QFileIconProvider::Folder);
  for (const QString& entry : list_.Entries(true)) {
    const bool isDrive = entry == LocalDrivesItem() || IsDriveRoot(entry);
    addItem(isDrive ? drive : folder, entry);
  }
  // The first entry that begins with the kept text is selected; a text that
  // matches no entry stays as it was typed.
  int match = -1;
  if (!kept.isEmpty()) {
    for (int i = 0; i < count() && match < 0; ++i) {
      if (itemText(i).startsWith(kept, Qt::CaseInsensitive)) match = i;
    }
  }
  if (match >= 0) {
    setCurrentIndex(match);
  } else {
    setEditText(kept);
  }
  QGuiApplication::restoreOverrideCursor();
}

void CRecentCombo::showPopup() {
  Refill();
  QComboBox::showPopup();
}
