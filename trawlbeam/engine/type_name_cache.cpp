#include "type_name_cache.h"

#include <QMimeDatabase>
#include <QMimeType>

TypeNameCache& TypeNameCache::Instance() {
  static TypeNameCache cache;
  return cache;
}

QString TypeNameCache::KeyFor(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return QStringLiteral("Fichier");
  const std::string_view extension = fileName.substr(dot + 1);
  return QString::fromUtf8(extension.data(), qsizetype(extension.size())).toUpper() + QStringLiteral(" Fichier");
}

QString TypeNameCache::TypeText(std::string_view fileName) {
  const QString key = KeyFor(fileName);
  {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = names_.constFind(key);
    if (found != names_.constEnd()) return found.value();
  }
  // Asked for the extension alone, so that the answer depends on nothing but
  // the key: every name sharing a key then gets the same type, whichever of
  // them came first (archive.tar.gz is a "GZ Fichier" like any other .gz).
  QString name = key;
  const std::size_t dot = fileName.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = fileName.substr(dot + 1);
    const QString probe =
        QStringLiteral("x.") + QString::fromUtf8(extension.data(), qsizetype(extension.size())).toLower();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(probe, QMimeDatabase::MatchExtension);
    // The default type (application/octet-stream) is the database saying it
    // does not know the extension.
    if (type.isValid() && !type.isDefault() && !type.comment().isEmpty()) name = type.comment();
  }
  std::lock_guard<std::mutex> guard(lock_);
  names_.insert(key, name);
  return name;
}
