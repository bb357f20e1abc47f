#include "spell_word_list.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include "error_report.h"
#include "text_file.h"

namespace tessary {

QStringList ReadWordList(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.read(kMaxWordListBytes + 1);
  if (bytes.size() > kMaxWordListBytes) {
    // Cut at the last line break within the limit: no half word.
    bytes.truncate(kMaxWordListBytes);
    const qsizetype last_break = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
    bytes.truncate(std::max<qsizetype>(last_break, 0));
  }
  QStringList words;
  QSet<QString> seen;
  for (const QString& line : SplitLines(DecodeText(bytes))) {
    const QString word = line.trimmed();
    if (word.isEmpty() || seen.contains(word)) continue;
    seen.insert(word);
    words.append(word);
  }
  return words;
}

void AddToWordList(const QString& path, const QString& word) {
  const QString w = word.trimmed();
  if (w.isEmpty()) return;
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) throw TessaryError(kErrPathFileAccess);
  // The list is written whole: one that was read only in part would lose
  // its end.
  if (info.exists() && info.size() > kMaxWordListBytes)
    throw TessaryError(
        kErrPathFileAccess,
        QStringLiteral("The personal word list is larger than %1 MiB").arg(kMaxWordListBytes / (1024 * 1024)));
  QStringList words = ReadWordList(path);
  if (words.contains(w)) return;
  words.append(w);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw TessaryError(file.error() == QFileDevice::PermissionsError ? kErrPermissionDenied : kErrPathFileAccess);
  }
  file.write((words.join(u'\n') + u'\n').toUtf8());
  if (!file.commit()) throw TessaryError(kErrPathFileAccess);
}

}  // namespace tessary
