// The drop-down combo boxes of the criteria pages and of "Dossiers
// multiples", refilled from their history each time their list opens.
//
// The list is filled only when it opens, so a history that another search
// window has just extended is always current, and the text being typed is
// never lost: it is kept across the refill.
#pragma once

#include <QComboBox>

class RecentList;

class CRecentCombo : public QComboBox {
  Q_OBJECT

 public:
  enum class Kind {
    Texts,   // file names and containing texts: the history, text kept
    Folders  // look-in folders: with icons, the first entry starting with the text selected
  };

  CRecentCombo(RecentList& list, Kind kind, QWidget* parent = nullptr);

  // Loads a text the way data exchange does: selects the list entry equal
  // to it, else sets the edit text.
  void SetText(const QString& text);
  QString Text() const { return currentText(); }

  // Empties and refills the list from the history.
  void Refill();

  void showPopup() override;

 private:
  RecentList& list_;
  Kind kind_;
};
