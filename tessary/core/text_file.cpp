/*
 * Turns file bytes into editor lines and editor text back into file bytes. Reading runs from bytes
 * through decoding to splitting; joining is a separate step, so callers that want single lines can
 * stop before it. Failures leave as TessaryError, with the missing-path checks made before opening
 * so that they get their own numbers.
 */
#include "text_file.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "error_report.h"
#include "line_breaks.h"

namespace tessary {
namespace {

// Windows-1252 where it differs from Latin-1 (0x80 to 0x9F); 0 marks the
// five undefined bytes, which keep their Latin-1 meaning.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

QString DecodeText(const QByteArray& bytes) {
  // Stateless makes a multi-byte sequence cut off at the end of the input count as an error, which
  // sends the whole text to the fallback.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) {
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
  }
  text.clear();
  text.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Byte 0x80 becomes U+20AC from the table, while 0x81 has a 0 entry and becomes U+0081.
    if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0) {
      text += QChar(kCp1252High[b - 0x80]);
    } else {
      text += QChar(static_cast<char16_t>(b));
    }
  }
  return text;
}

QStringList SplitLines(const QString& text) {
  QStringList lines;
  QString line;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == kCr || c == kLf) {
      lines.append(line);
      line.clear();
      // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
      if (c == kCr && i + 1 < text.size() && text.at(i + 1) == kLf) ++i;
    } else {
      line += c;
    }
  }
  // "a\n\nb" gives "a", "", "b", and so does "a\n\nb\n".
  if (!line.isEmpty()) lines.append(line);
  return lines;
}

QStringList ReadTextLines(const QString& path) {
  QFile file(path);
  if (!QFileInfo::exists(path)) throw TessaryError(kErrFileNotFound);
  if (!file.open(QIODevice::ReadOnly)) {
    throw TessaryError(file.error() == QFileDevice::PermissionsError ? kErrPermissionDenied : kErrPathFileAccess);
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw TessaryError(kErrPathFileAccess);
  return SplitLines(DecodeText(bytes));
}

QString JoinLoadedLines(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) {
    // Tests the text built so far, not the line: "", "a", "", "b" gives "a\r\n\r\nb".
    if (text.isEmpty()) {
      text = line;
    } else {
      text += kCrLf + line;
    }
  }
  return text;
}

void WriteTextFile(const QString& path, const QString& crlf_text) {
  const QFileInfo info(path);
  if (!info.absoluteDir().exists()) throw TessaryError(kErrPathNotFound);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw TessaryError(file.error() == QFileDevice::PermissionsError ? kErrPermissionDenied : kErrPathFileAccess);
  }
  file.write((ToEditorText(crlf_text) + u'\n').toUtf8());
  // The write above is not checked on its own because QSaveFile remembers a write error and then
  // fails the commit.
  if (!file.commit()) throw TessaryError(kErrPathFileAccess);
}

}  // namespace tessary
