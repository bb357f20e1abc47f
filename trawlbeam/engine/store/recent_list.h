// The drop-down histories of typed file names, containing texts and look-in
// folders, each kept in its own settings section as the values "1" to "20",
// newest first.
//
// Fixed items (the look-in list's "Local hard drives (...)" entry and the
// drive folders) are offered before the history but never stored, and typing
// one of them does not enter it into the history. Entries compare without
// regard to letter case, so retyping a folder in another case moves it to
// the front with the new spelling instead of adding a second entry.
//
// The main window's list of recent criteria files is a RecentList too, in
// the layout of its own section: values "File1" to "File4", compared with
// regard to case, an empty value ending the list.
#pragma once

#include <QString>
#include <QStringList>

#include <deque>

#include "store/settings_store.h"

class MessageSink;

// How a list is stored and compared; the defaults are the histories'.
struct RecentListFormat {
  QString keyPrefix;  // the values are keyPrefix + "1", "2", ...
  int capacity = settings::kRecentMaxItems;
  // A longer value ends the list (the histories' values were read into a
  // buffer of this size).
  qsizetype maxValueBytes = 1024;
  bool emptyEnds = false;  // an empty value ends the list
  Qt::CaseSensitivity sameEntry = Qt::CaseInsensitive;
};

class RecentList {
 public:
  RecentList() = default;
  RecentList(const QString& section, const QStringList& fixedItems, RecentListFormat format = {});

  // Remembers section and reads its values "1", "2", ... until one is
  // missing, longer than 1,024 bytes, or 20 were read (the format's
  // names and limits).
  void Load(const QString& section);
  // Load with the remembered section.
  void Reload();
  // Puts text at the front (see the class comment) and writes the list back.
  // A list that was never loaded loads its section first, so the write-back
  // cannot drop the stored history.
  void Add(const QString& text);
  // Takes text out of the list and writes the list back; the values after
  // the last entry are deleted.
  void Remove(const QString& text);

  void SetFixedItems(const QStringList& fixedItems) { fixedItems_ = fixedItems; }
  const QStringList& FixedItems() const { return fixedItems_; }
  const std::deque<QString>& Items() const { return items_; }
  // The fixed items (when withFixed), then the history: what a drop-down shows.
  QStringList Entries(bool withFixed) const;
  const QString& Section() const { return section_; }

  // Deletes every value of the given sections, then shows "Cleared." through
  // messages. A value
  // that cannot be deleted is reported as "Problem deleting value %s in key
  // %s" and ends the work on its section. Lists already loaded keep their
  // items until Reload.
  static void ClearHistory(const QStringList& sections, MessageSink& messages);

 private:
  bool SameEntry(const QString& a, const QString& b) const;
  void Store() const;

  QString section_;
  RecentListFormat format_;
  std::deque<QString> items_;
  QStringList fixedItems_;
  bool loaded_ = false;
};

// The program's three histories, one per section. The folders' fixed items
// are LocalDrivesItem() and the fixed drives; the application loads the
// lists at start-up.
RecentList& RecentFileNames();
RecentList& RecentFolders();
RecentList& RecentContains();
