#include "results/result_icon_cache.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <sys/stat.h>

#include "results/result_item.h"

namespace {

constexpr char kLinkSuffix[] = "*S";

bool IsSymbolicLink(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

int SmallIconSize() {
  const QStyle* style = QApplication::style();
  return style ? style->pixelMetric(QStyle::PM_SmallIconSize) : 16;
}

// The base picture with a small link arrow in its lower left corner.
QIcon WithLinkArrow(const QIcon& base) {
  const int size = SmallIconSize();
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  if (!base.isNull()) base.paint(&painter, 0, 0, size, size);
  const QIcon emblem = QIcon::fromTheme(QStringLiteral("emblem-symbolic-link"));
  const int corner = size / 2;
  if (!emblem.isNull()) {
    emblem.paint(&painter, 0, size - corner, corner, corner);
  } else {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(0, size - corner, corner - 1, corner - 1);
    painter.drawLine(2, size - 2, corner - 2, size - corner + 2);
    painter.drawLine(corner - 2, size - corner + 2, corner - 4, size - corner + 2);
    painter.drawLine(corner - 2, size - corner + 2, corner - 2, size - corner + 4);
  }
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

ResultIconCache& ResultIconCache::Instance() {
  static ResultIconCache cache;
  return cache;
}

ResultIconCache::ResultIconCache() {
  QFileIconProvider provider;
  images_.push_back(provider.icon(QAbstractFileIconProvider::File));
}

QString ResultIconCache::KeyFor(const ResultItem& item) {
  static const QMimeDatabase database;
  QString key = item.Kind() == ResultItem::kFolderKind
                    ? QStringLiteral("inode/directory")
                    : database.mimeTypeForFile(item.NameText(), QMimeDatabase::MatchExtension).name();
  if (IsSymbolicLink(item.FullPath())) key += QLatin1String(kLinkSuffix);
  return key;
}

int ResultIconCache::IndexFor(const ResultItem& item) {
  const QString key = KeyFor(item);
  const auto found = map_.constFind(key);
  if (found != map_.constEnd()) return found.value();
  const QIcon icon = MakeIcon(item, key);
  if (icon.isNull()) return 0;
  const int index = static_cast<int>(images_.size());
  images_.push_back(icon);
  map_.insert(key, index);
  return index;
}

const QIcon& ResultIconCache::Icon(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= images_.size()) return images_.front();
  return images_[static_cast<std::size_t>(index)];
}

QIcon ResultIconCache::MakeIcon(const ResultItem& item, const QString& key) const {
  QFileIconProvider provider;
  QIcon icon;
  if (item.Kind() == ResultItem::kFolderKind) {
    icon = provider.icon(QAbstractFileIconProvider::Folder);
  } else {
    icon = provider.icon(QFileInfo(item.FullPathText()));
    if (icon.isNull()) icon = images_.front();
  }
  if (key.endsWith(QLatin1String(kLinkSuffix))) icon = WithLinkArrow(icon);
  return icon;
}
