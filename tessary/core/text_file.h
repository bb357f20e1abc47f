// Plain text files: the draft, imported and exported posts, the menu files
// and templates. Bytes are read as UTF-8 when they are valid UTF-8, else as
// Windows-1252 (the code page the files were first written in). A line ends
// at CR LF, LF or CR. Writing puts UTF-8 with LF line ends, through a
// temporary file so a failed write leaves the old file whole.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tessary {

// UTF-8 (a leading byte-order mark dropped) when valid, else Windows-1252.
QString DecodeText(const QByteArray& bytes);

// Splits at CR LF, LF or CR; the break after the last line does not make an
// empty line of its own.
QStringList SplitLines(const QString& text);

// How much of a file the program reads on its own. Settings and menus are
// hand-written lists; templates are pages; a post may be a long imported text.
inline constexpr qint64 kConfigFileCap = qint64{1} << 20;     // 1 MiB
inline constexpr qint64 kTemplateFileCap = qint64{16} << 20;  // 16 MiB
inline constexpr qint64 kPostFileCap = qint64{128} << 20;     // 128 MiB

enum class ReadFailure {
  kNone,
  kMissing,     // no such file
  kDenied,      // no permission
  kNotRegular,  // a folder, FIFO, device, socket (also through a link)
  kTooLarge,    // more bytes than the cap
  kFailed,      // any other reading error
};

struct FileBytes {
  QByteArray bytes;
  ReadFailure failure = ReadFailure::kNone;
};

// Reads a whole file only when it is a regular file of at most `cap` bytes.
// It is opened non-blocking and checked on the opened descriptor, so a FIFO
// or a device named by the path (or by a link) is refused without waiting
// and without reading from it.
FileBytes ReadRegularFile(const QString& path, qint64 cap);

// Reads a file's lines through ReadRegularFile. Throws TessaryError 53 when
// it does not exist, 70 when access is denied, 75 when it is no regular file,
// is longer than `cap` or cannot be read.
QStringList ReadTextLines(const QString& path, qint64 cap);

// The editor text of a loaded file: lines joined with CR LF, the empty lines
// before the first non-empty line left out.
QString JoinLoadedLines(const QStringList& lines);

// Puts `bytes` in place of the file's contents through a temporary file
// renamed over it, so a failed or interrupted write leaves the old file
// whole. A link is followed; anything but a regular file is left alone.
// Throws TessaryError 61 when the disk is full, 70 when access is denied,
// 75 for any other failure.
void ReplaceFileContents(const QString& path, const QByteArray& bytes);

// Writes CR LF text followed by one line break, with LF line ends.
// Throws TessaryError 76 when the folder is missing, 70 when access is
// denied, 61 when the disk is full, 75 for any other failure.
void WriteTextFile(const QString& path, const QString& crlf_text);

}  // namespace tessary
