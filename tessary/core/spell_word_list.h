// The personal word list: the words the user added to the dictionary, one a
// line in a plain UTF-8 file, so it can be read, edited and backed up by
// hand. It is read only when it is a regular file of at most a fixed size;
// it is written whole through a temporary file, so a failed write leaves the
// old list as it was.
#pragma once

#include <QString>
#include <QStringList>

namespace tessary {

// The list's name in the user's data folder, beside the drafts.
inline const QString kPersonalWordsFile = QStringLiteral("PersonalDictionary.txt");

// The longest list that is read (some 400,000 words).
inline constexpr qint64 kMaxWordListBytes = 4LL * 1024 * 1024;

// The words of the list, in file order, without blank lines, surrounding
// blanks or repeats. A missing file, one that is not a regular file, a
// longer one or one that cannot be read gives no words.
QStringList ReadWordList(const QString& path);

// Adds a word to the list on disk unless it is there already (a link to
// the list is followed). Throws TessaryError 75 when the list cannot be read
// or written, is no regular file or is longer than kMaxWordListBytes, 70
// when access is denied and 61 when the disk is full; the list on disk is
// then unchanged.
void AddToWordList(const QString& path, const QString& word);

}  // namespace tessary
