#include "text_file.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
  const qsizetype size = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = text.at(i);
    if (c != kCr && c != kLf) continue;
    lines.append(text.mid(start, i - start));
    if (c == kCr && i + 1 < size && text.at(i + 1) == kLf) ++i;
    start = i + 1;
  }
  if (start < size) lines.append(text.mid(start));
  return lines;
}

FileBytes ReadRegularFile(const QString& path, qint64 cap) {
  FileBytes result;
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.failure = errno == ENOENT || errno == ENOTDIR ? ReadFailure::kMissing
                     : errno == EACCES || errno == EPERM ? ReadFailure::kDenied
                                                         : ReadFailure::kFailed;
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.failure = ReadFailure::kFailed;
  } else if (!S_ISREG(info.st_mode)) {
    result.failure = ReadFailure::kNotRegular;
  } else if (info.st_size > cap) {
    result.failure = ReadFailure::kTooLarge;
  } else {
    // The size is only a hint (the file may grow while it is read, and
    // some regular files report 0): read until the end, at most cap + 1
    // bytes, so a longer file is noticed without reading it all.
    result.bytes.resize(static_cast<qsizetype>(std::min<qint64>(info.st_size, cap) + 1));
    qint64 used = 0;
    for (;;) {
      if (used == result.bytes.size()) {
        if (used > cap) break;
        result.bytes.resize(static_cast<qsizetype>(std::min<qint64>(used * 2 + 4096, cap + 1)));
      }
      const ssize_t got = ::read(fd, result.bytes.data() + used, static_cast<size_t>(result.bytes.size() - used));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        result.failure = ReadFailure::kFailed;
        break;
      }
      if (got == 0) break;
      used += got;
    }
    if (result.failure == ReadFailure::kNone && used > cap) result.failure = ReadFailure::kTooLarge;
    result.bytes.resize(static_cast<qsizetype>(used));
  }
  ::close(fd);
  if (result.failure != ReadFailure::kNone) result.bytes.clear();
  return result;
}

QStringList ReadTextLines(const QString& path, qint64 cap) {
  const FileBytes file = ReadRegularFile(path, cap);
  switch (file.failure) {
    case ReadFailure::kNone: break;
    case ReadFailure::kMissing: throw TessaryError(kErrFileNotFound);
    case ReadFailure::kDenied: throw TessaryError(kErrPermissionDenied);
    default: throw TessaryError(kErrPathFileAccess);
  }
  return SplitLines(DecodeText(file.bytes));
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

void ReplaceFileContents(const QString& path, const QByteArray& bytes) {
  // A link is followed, so the link stays and its file gets the new text;
  // only a regular file is ever replaced. A temporary file renamed over a
  // FIFO or a device (through a link, run as root) would put text in place
  // of the device for the whole machine.
  QString target = path;
  const QFileInfo link(path);
  if (link.isSymLink()) {
    const QString canonical = link.canonicalFilePath();
    target = canonical.isEmpty() ? link.symLinkTarget() : canonical;
  }
  const QByteArray target_name = QFile::encodeName(target);
  struct stat old {};
  const bool exists = ::stat(target_name.constData(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) throw TessaryError(kErrPathFileAccess);
  const auto fail = [](int code) {
    throw TessaryError(code == ENOSPC                    ? kErrDiskFull
                       : code == EACCES || code == EPERM ? kErrPermissionDenied
                                                         : kErrPathFileAccess);
  };
  const auto put_all = [&bytes](int fd) {
    qsizetype done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
    return true;
  };
  const QFileInfo info(target);
  QByteArray temp_name =
      QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  const int fd = ::mkstemp(temp_name.data());
  if (fd < 0) {
    // A folder the user may not create files in, holding a file the user
    // may write: that file is rewritten in place, as the only way left.
    if (!exists || (errno != EACCES && errno != EPERM && errno != EROFS)) fail(errno);
    const int in_place = ::open(target_name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in_place < 0) fail(errno);
    struct stat opened {};
    bool ok = ::fstat(in_place, &opened) == 0 && S_ISREG(opened.st_mode) && ::ftruncate(in_place, 0) == 0 &&
              put_all(in_place);
    const int code = errno;
    ::close(in_place);
    if (!ok) fail(code);
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = put_all(fd) && ::fchmod(fd, exists ? (old.st_mode & 07777) : (0666 & ~mask)) == 0 && ::fsync(fd) == 0;
  int code = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp_name.constData(), target_name.constData()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    ::unlink(temp_name.constData());
    fail(code);
  }
}

void WriteTextFile(const QString& path, const QString& crlf_text) {
  const QFileInfo info(path);
  if (!info.absoluteDir().exists()) throw TessaryError(kErrPathNotFound);
  ReplaceFileContents(path, (ToEditorText(crlf_text) + u'\n').toUtf8());
}

}  // namespace tessary
