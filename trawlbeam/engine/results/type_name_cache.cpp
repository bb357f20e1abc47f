#include "results/type_name_cache.h"

#include <QMimeDatabase>
#include <QMimeType>

#include <optional>

namespace {

// The text after the last "." of fileName; none when it has no ".".
std::optional<QString> Extension(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view extension = fileName.substr(dot + 1);
  return QString::fromUtf8(extension.data(), qsizetype(extension.size()));
}

}  // namespace

TypeNameCache& TypeNameCache::Instance() {
  static TypeNameCache cache;
  return cache;
}

QString TypeNameCache::KeyFor(std::string_view fileName) {
  const std::optional<QString> extension = Extension(fileName);
  if (!extension) return QStringLiteral("Fichier");
  return extension->toUpper() + QStringLiteral(" Fichier");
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
  if (const std::optional<QString> extension = Extension(fileName)) {
    const QString probe = QStringLiteral("x.") + extension->toLower();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(probe, QMimeDatabase::MatchExtension);
    // The default type (application/octet-stream) is the database saying it
    // does not know the extension.
    if (type.isValid() && !type.isDefault() && !type.comment().isEmpty()) name = type.comment();
  }
  std::lock_guard<std::mutex> guard(lock_);
  names_.insert(key, name);
  return name;
}
