/*
 * Locates the shipped files relative to the folder of the running executable, testing the disk
 * anew on each call.
 */
#include "app_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace app_info {

QString DataFolder() {
  const QString program = QCoreApplication::applicationDirPath();
  if (QFileInfo(QDir(program).filePath(QString::fromUtf8(kHelpFile))).isFile()) return program;
  // From /usr/bin the first entry gives /usr/share/trawlbeam; from /usr/libexec/trawlbeam the
  // second one does.
  for (const char* relative : {"../share/trawlbeam", "../../share/trawlbeam"}) {
    const QString folder = QDir::cleanPath(QDir(program).filePath(QString::fromUtf8(relative)));
    if (QFileInfo(folder).isDir()) return folder;
  }
  // Neither place was found, so the help path built on this may name no file.
  return program;
}

QString HelpFilePath() { return QDir(DataFolder()).filePath(QString::fromUtf8(kHelpFile)); }

QStringList AboutLinks() {
  const QString docs = QDir::cleanPath(DataFolder() + QStringLiteral("/../doc/trawlbeam"));
  return {HelpFilePath(), docs + QStringLiteral("/README.md"), QString::fromUtf8(kLicence)};
}

}  // namespace app_info
