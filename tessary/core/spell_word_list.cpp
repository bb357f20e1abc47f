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
  QStringList words = ReadWordList(path);
  if (words.contains(w)) return;
  if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) throw TessaryError(kErrPathFileAccess);
  words.append(w);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw TessaryError(file.error() == QFileDevice::PermissionsError ? kErrPermissionDenied : kErrPathFileAccess);
  }
  file.write((words.join(u'\n') + u'\n').toUtf8());
  if (!file.commit()) throw TessaryError(kErrPathFileAccess);
}

}  // namespace tessary
