#include "store/recent_list.h"

#include "walk/local_drives.h"
#include "report/message_sink.h"
#include "store/settings_store.h"

namespace {

// The size of the buffer the history values were read into: longer values
// end the list.
constexpr qsizetype kMaxValueBytes = 1024;

bool SameEntry(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

RecentList::RecentList(const QString& section, const QStringList& fixedItems)
    : section_(section), fixedItems_(fixedItems) {}

void RecentList::Load(const QString& section) {
  section_ = section;
  loaded_ = true;
  items_.clear();
  const std::unique_ptr<QSettings> store = settings::OpenSettings();
  store->beginGroup(section_);
  for (int index = 1; index <= settings::kRecentMaxItems; ++index) {
    const QVariant value = store->value(QString::number(index));
    if (!value.isValid() || !value.canConvert<QString>()) break;
    const QString text = value.toString();
    if (text.toUtf8().size() > kMaxValueBytes) break;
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
      items_.erase(it);
      break;
    }
  }
  items_.push_front(text);
  while (static_cast<int>(items_.size()) > settings::kRecentMaxItems) items_.pop_back();

  // A store that refuses the write leaves the history in memory only.
  const std::unique_ptr<QSettings> store = settings::OpenSettings();
  store->beginGroup(section_);
  int index = 1;
  for (const QString& item : items_) store->setValue(QString::number(index++), item);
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
  static RecentList list(QString::fromLatin1(settings::kRecentFoldersSection),
                         QStringList{LocalDrivesItem()} + ListLocalDrives(true));
  return list;
}

RecentList& RecentContains() {
  static RecentList list(QString::fromLatin1(settings::kRecentContainsSection), {});
  return list;
}
