/*
 * Converts paths between QString and the bytes on disk, and runs the file system queries on those
 * bytes. The helpers that take a QString path encode it first, and WalkFolder decodes each file
 * path it finds before passing it to the callback. The recursion stays in bytes, so nested folder
 * names need no conversion on the way down.
 */
#include "files/file_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <cerrno>

namespace file_system {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // U+DC80..U+DCFF carry the bytes 0x80..0xFF

bool IsEscape(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// The length of the valid UTF-8 sequence at `bytes[i]`, or 0 when the byte
// there does not start one (overlong forms, surrogates and values above
// U+10FFFF are not valid).
qsizetype ValidSequenceLength(QByteArrayView bytes, qsizetype i) {
  const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = at(i);
  qsizetype length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because two-byte sequences starting with them could only be
  // overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input counts as invalid, and this test keeps the loop
  // below inside the view.
  if (i + length > bytes.size()) return 0;
  for (qsizetype k = 1; k < length; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (at(i + k) & 0x3F);
  }
  // The lead byte alone does not settle validity: E0 80 80 has the right shape but gives 0, below
  // the three-byte minimum 0x800.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

QByteArray EncodePath(const QString& path) {
  if (!HasRawBytes(path)) return path.toUtf8();
  QByteArray bytes;
  // One UTF-16 unit needs at most three bytes in UTF-8, a surrogate pair four for its two units.
  bytes.reserve(path.size() * 3);
  qsizetype run_start = 0;
  for (qsizetype i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsEscape(path.at(i).unicode())) continue;
    bytes += QStringView(path).sliced(run_start, i - run_start).toUtf8();
    if (i < path.size()) bytes += static_cast<char>(path.at(i).unicode() - kEscapeBase);
    run_start = i + 1;
  }
  return bytes;
}

QString DecodePath(QByteArrayView bytes) {
  QString path;
  path.reserve(bytes.size());
  qsizetype run_start = 0;
  qsizetype i = 0;
  // The extra pass at i == size flushes the last run. For the bytes "a", 0xFF, "b", the pass at 1
  // appends "a" and U+DCFF and starts a new run at 2; the pass at 3 appends "b".
  while (i <= bytes.size()) {
    const qsizetype length = i < bytes.size() ? ValidSequenceLength(bytes, i) : 0;
    if (length > 0) {
      i += length;
      continue;
    }
    path += QString::fromUtf8(bytes.sliced(run_start, i - run_start));
    if (i < bytes.size()) path += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i])));
    ++i;
    run_start = i;
  }
  return path;
}

bool HasRawBytes(const QString& path) {
  for (const QChar c : path) {
    if (IsEscape(c.unicode())) return true;
  }
  return false;
}

bool EntryExists(const QString& path) {
  struct stat info {};
  return lstat(EncodePath(path).constData(), &info) == 0;
}

bool IsFile(const QString& path) {
  struct stat info {};
  return stat(EncodePath(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const QString& path) {
  struct stat info {};
  return stat(EncodePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeFolders(const QString& path) {
  const QByteArray bytes = EncodePath(path);
  if (bytes.isEmpty()) return false;
  // Each prefix ending before a "/" in turn, then the whole path.
  for (qsizetype end = 1; end <= bytes.size(); ++end) {
    // For "/a/b" this makes "/a" and then "/a/b"; starting at 1 keeps the leading slash from
    // giving an empty prefix.
    if (end < bytes.size() && bytes[end] != '/') continue;
    const QByteArray prefix = bytes.left(end);
    // EEXIST also comes back when the name belongs to something other than a folder, so the stat
    // at the end decides the result.
    if (mkdir(prefix.constData(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  return stat(bytes.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// False when `stop` ended the walk.
bool Walk(const QByteArray& folder, bool recursive, const std::atomic<bool>* stop,
          const std::function<void(const QString&)>& found) {
  DIR* dir = opendir(folder.constData());
  // A folder that cannot be opened is skipped and does not end the walk, so its siblings are still
  // scanned.
  if (dir == nullptr) return true;
  const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
  bool go_on = true;
  while (go_on) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
      go_on = false;
      break;
    }
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const QByteArrayView name(entry->d_name);
    if (name == "." || name == "..") continue;
    const QByteArray child = prefix + name.toByteArray();
    struct stat info {};
    if (lstat(child.constData(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      // A stop inside the subfolder comes back as false and ends this level's loop too. This
      // folder stays open meanwhile, so one descriptor is held per level of depth.
      if (recursive) go_on = Walk(child, recursive, stop, found);
      continue;
    }
    // For a link, stat overwrites info with the target's data, so the test below judges the
    // target. A link to a folder then fails S_ISREG, and a dangling link is skipped here.
    if (S_ISLNK(info.st_mode) && (stat(child.constData(), &info) != 0)) continue;
    if (S_ISREG(info.st_mode)) found(DecodePath(child));
  }
  closedir(dir);
  return go_on;
}

}  // namespace

void WalkFolder(const QString& folder, bool recursive, const std::atomic<bool>* stop,
                const std::function<void(const QString&)>& found) {
  Walk(EncodePath(folder), recursive, stop, found);
}

}  // namespace file_system
