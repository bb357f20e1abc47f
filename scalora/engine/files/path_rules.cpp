/*
 * Splits and tidies paths purely as text. Extension and NameWithoutExtension cut the last
 * component at the same dot, so the two results joined give that component back, and
 * AbsoluteSourcePath relies on Normalise for its cleaning.
 */
#include "files/path_rules.h"

#include <QDir>
#include <QStringList>

namespace path_rules {

QString LastComponent(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

QString Extension(const QString& path) {
  const QString name = LastComponent(path);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // "a.tar.gz" gives ".gz", and a name ending in a dot gives ".".
  return dot > 0 ? name.mid(dot) : QString();
}

QString NameWithoutExtension(const QString& path) {
  const QString name = LastComponent(path);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? name.left(dot) : name;
}

QString Folder(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QString();
  if (slash == 0) return QStringLiteral("/");
  return path.left(slash);
}

QString Normalise(const QString& path) {
  QStringList kept;
  const QStringList parts = path.split(QLatin1Char('/'));
  for (const QString& part : parts) {
    if (part.isEmpty() || part == QLatin1String(".")) continue;
    if (part == QLatin1String("..")) {
      // With nothing left to remove, ".." is dropped: "/../a" becomes "/a", and "/a/./b//../c/"
      // becomes "/a/c/".
      if (!kept.isEmpty()) kept.removeLast();
      continue;
    }
    kept.append(part);
  }
  QString result = QLatin1Char('/') + kept.join(QLatin1Char('/'));
  // The root already ends in a slash, so an empty list must not add a second.
  if (!kept.isEmpty() && path.endsWith(QLatin1Char('/'))) result += QLatin1Char('/');
  return result;
}

QString AbsoluteSourcePath(const QString& path) {
  if (path.startsWith(QLatin1Char('/'))) return Normalise(path);
  return Normalise(QDir::currentPath() + QLatin1Char('/') + path);
}

}  // namespace path_rules
