/*
 * Keeps most-recently-used lists in memory and mirrors each one in numbered values of a settings
 * section. Load fills a list; Add and Remove load it first if nothing has yet, change the copy in
 * memory, then rewrite the numbered values through Store. No settings object is held between
 * calls. ClearHistory touches the settings alone, so a list already loaded writes its old items
 * back at its next Add unless it is reloaded first.
 */
#include "store/recent_list.h"

#include <algorithm>

#include "walk/local_drives.h"
#include "report/message_sink.h"
#include "store/settings_store.h"

RecentList::RecentList(const QString& section, const QStringList& fixedItems, RecentListFormat format)
    : section_(section), format_(std::move(format)), fixedItems_(fixedItems) {}

bool RecentList::SameEntry(const QString& a, const QString& b) const { return a.compare(b, format_.sameEntry) == 0; }

void RecentList::Load(const QString& section) {
  section_ = section;
  loaded_ = true;
  items_.clear();
  const std::unique_ptr<QSettings> store = settings::OpenSettings();
  store->beginGroup(section_);
  for (int index = 1; index <= format_.capacity; ++index) {
    const QVariant value = store->value(format_.keyPrefix + QString::number(index));
    if (!value.isValid() || !value.canConvert<QString>()) break;
    const QString text = value.toString();
    // The limit counts UTF-8 bytes, not characters: with 1024, a text of 600 two-byte letters
    // (1200 bytes) ends the list.
    if (text.toUtf8().size() > format_.maxValueBytes || (format_.emptyEnds && text.isEmpty())) break;
    items_.push_back(text);
  }
}

void RecentList::Reload() { Load(section_); }

void RecentList::Add(const QString& text) {
  if (text.isEmpty()) return;
  if (!loaded_) Load(section_);
  for (const QString& fixed : fixedItems_) {
    if (SameEntry(fixed, text)) return;
  }
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (SameEntry(*it, text)) {
      // Erasing invalidates the deque's iterators, so the loop must stop here.
      items_.erase(it);
      break;
    }
  }
  items_.push_front(text);
  while (static_cast<int>(items_.size()) > format_.capacity) items_.pop_back();
  Store();
}

void RecentList::Remove(const QString& text) {
  if (!loaded_) Load(section_);
  const auto found =
      std::find_if(items_.begin(), items_.end(), [&](const QString& item) { return SameEntry(item, text); });
  if (found == items_.end()) return;
  items_.erase(found);
  Store();
}

void RecentList::Store() const {
  // A store that refuses the write leaves the history in memory only.
  const std::unique_ptr<QSettings> store = settings::OpenSettings();
  store->beginGroup(section_);
  int index = 1;
  for (const QString& item : items_) store->setValue(format_.keyPrefix + QString::number(index++), item);
  // Clears the slots past the last entry, or Load would bring removed items back: with 3 items and
  // a capacity of 20, values 1 to 3 are written and 4 to 20 removed.
  for (; index <= format_.capacity; ++index) store->remove(format_.keyPrefix + QString::number(index));
  store->endGroup();
  store->sync();
}

QStringList RecentList::Entries(bool withFixed) const {
  QStringList entries;
  if (withFixed) entries = fixedItems_;
  for (const QString& item : items_) entries.append(item);
  return entries;
}

void RecentList::ClearHistory(const QStringList& sections, MessageSink& messages) {
  const std::unique_ptr<QSettings> store = settings::OpenSettings();
  for (const QString& section : sections) {
    if (!store->childGroups().contains(section)) continue;
    store->beginGroup(section);
    // childKeys returns a separate list of names, so removing values does not disturb the loop.
    for (const QString& name : store->childKeys()) {
      store->remove(name);
      store->sync();
      if (store->status() != QSettings::NoError || store->contains(name)) {
        messages.Show(QStringLiteral("Problem deleting value %1 in key %2").arg(name, section), MessageKind::Error);
        break;
      }
    }
    store->endGroup();
  }
  messages.Show(QStringLiteral("Cleared."), MessageKind::Information);
}

RecentList& RecentFileNames() {
  static RecentList list(QString::fromLatin1(settings::kRecentFileNameSection), {});
  return list;
}

RecentList& RecentFolders() {
  // Built on the first call only, so the drives listed then stay until SetFixedItems replaces
  // them.
  static RecentList list(QString::fromLatin1(settings::kRecentFoldersSection),
                         QStringList{LocalDrivesItem()} + ListLocalDrives(true));
  return list;
}

RecentList& RecentContains() {
  static RecentList list(QString::fromLatin1(settings::kRecentContainsSection), {});
  return list;
}
