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

// Reads a file's lines. Throws TessaryError 53 when it does not exist, 75
// when it cannot be read.
QStringList ReadTextLines(const QString& path);

// The editor text of a loaded file: lines joined with CR LF, the empty lines
// before the first non-empty line left out.
QString JoinLoadedLines(const QStringList& lines);

// Writes CR LF text followed by one line break, with LF line ends.
// Throws TessaryError 76 when the folder is missing, 70 when access is
// denied, 75 for any other failure.
void WriteTextFile(const QString& path, const QString& crlf_text);

}  // namespace tessary
