/*
 * ReadWordList and AddToWordList parse the file through the same WordsOf, so both agree on what
 * counts as a word. Reading turns a failure into an empty list, whereas adding goes on just after
 * a good read or for a missing file.
 */
#include "spell_word_list.h"

#include <QSet>

#include "error_report.h"
#include "text_file.h"

namespace tessary {
namespace {

QStringList WordsOf(const QByteArray& bytes) {
  QStringList words;
  // The set answers the repeat test while the list keeps file order; case counts, so "Anna" and
  // "anna" both stay.
  QSet<QString> seen;
  for (const QString& line : SplitLines(DecodeText(bytes))) {
    const QString word = line.trimmed();
    if (word.isEmpty() || seen.contains(word)) continue;
    seen.insert(word);
    words.append(word);
  }
  return words;
}

}  // namespace

QStringList ReadWordList(const QString& path) {
  const FileBytes file = ReadRegularFile(path, kMaxWordListBytes);
  return file.failure == ReadFailure::kNone ? WordsOf(file.bytes) : QStringList();
}

void AddToWordList(const QString& path, const QString& word) {
  const QString w = word.trimmed();
  if (w.isEmpty()) return;
  const FileBytes file = ReadRegularFile(path, kMaxWordListBytes);
  // The list is written whole: one that could not be read would be lost.
  switch (file.failure) {
    case ReadFailure::kNone:
    case ReadFailure::kMissing: break;
    case ReadFailure::kDenied: throw TessaryError(kErrPermissionDenied);
    case ReadFailure::kTooLarge:
      throw TessaryError(
          kErrPathFileAccess,
          QStringLiteral("The personal word list is larger than %1 MiB").arg(kMaxWordListBytes / (1024 * 1024)));
    default: throw TessaryError(kErrPathFileAccess);
  }
  // A missing file comes with empty bytes, so the new list is w alone.
  QStringList words = WordsOf(file.bytes);
  if (words.contains(w)) return;
  words.append(w);
  ReplaceFileContents(path, (words.join(u'\n') + u'\n').toUtf8());
}

}  // namespace tessary
