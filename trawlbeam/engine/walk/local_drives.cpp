/*
 * Turns the kernel's mount table into folders to search, and builds two texts that are kept for
 * the life of the process. ListLocalDrives reads the table and passes its text to
 * ParseLocalDrives, which filters it row by row on device, type and folder. Questions about the
 * live system go through a MountProbe, filled here with the functions of the unnamed namespace, so
 * the parser itself reads no disk. Mount points and the home path pass through AsFolder, which
 * lets equal folders compare as equal texts.
 */
#include "walk/local_drives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

bool DeviceIsBlock(const QString& device) {
  // stat follows links, so a /dev/mapper link to a block device counts as one; a failed stat
  // answers false.
  struct stat info {};
  return ::stat(QFile::encodeName(device).constData(), &info) == 0 && S_ISBLK(info.st_mode);
}

bool DeviceIsRemovable(const QString& device) {
  // /sys/class/block/NAME/removable exists for whole disks; a partition's
  // answer is its parent disk's.
  const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
  if (name.isEmpty()) return false;
  // The entry here is a link into the device tree, so for sda1 the kernel resolves "sda1/.." to
  // the folder of sda and reads that disk's answer.
  const QString base = QStringLiteral("/sys/class/block/") + name;
  for (const QString& path : {base + QStringLiteral("/removable"), base + QStringLiteral("/../removable")}) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) return file.readAll().trimmed() == "1";
  }
  return false;
}

bool PathIsDirectory(const QString& path) { return QFileInfo(path).isDir(); }

// Mount table fields escape blanks, tabs, newlines and backslashes as \ooo.
QString UnescapeMountField(const QByteArray& field) {
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    // "\040" is octal 40, the blank (32): i moves 3 here and 1 in the loop, past all four
    // characters. A backslash without three octal digits after it is kept as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const QByteArray digits = field.mid(i + 1, 3);
      bool ok = digits.size() == 3;
      for (char c : digits) ok = ok && c >= '0' && c <= '7';
      if (ok) {
        out.append(static_cast<char>(digits.toInt(nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.append(field[i]);
  }
  return QFile::decodeName(out);
}

bool IsImageFilesystem(const QByteArray& type) {
  return type == "squashfs" || type == "iso9660" || type == "udf" || type == "erofs";
}

bool IsNetworkFilesystem(const QByteArray& type) {
  return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "smbfs" ||
         type == "fuse.sshfs" || type == "9p";
}

// "/home" becomes "/home/"; "/" is chopped to nothing and gets its slash back.
QString AsFolder(QString mountPoint) {
  while (mountPoint.endsWith(QLatin1Char('/'))) mountPoint.chop(1);
  return mountPoint + QLatin1Char('/');
}

}  // namespace

QStringList ParseLocalDrives(const QByteArray& mountTable, bool fixedOnly, const MountProbe& probe) {
  QStringList drives;
  for (const QByteArray& line : mountTable.split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 3) continue;
    // Unescaping must follow the split, or a blank inside a mount point would cut the field in
    // two.
    const QString device = UnescapeMountField(fields[0]);
    const QString folder = AsFolder(UnescapeMountField(fields[1]));
    const QByteArray& type = fields[2];
    bool wanted;
    if (device.startsWith(QLatin1Char('/')) && probe.isBlockDevice(device)) {
      wanted = !fixedOnly || (!IsImageFilesystem(type) && !probe.isRemovable(device));
    } else {
      wanted = !fixedOnly && IsNetworkFilesystem(type);
    }
    // Bind mounts of single files share the device of a real mount; only
    // folders are drives, and each is listed once.
    if (wanted && !drives.contains(folder) && probe.isDirectory(folder)) drives.append(folder);
  }
  if (drives.isEmpty()) drives.append(QStringLiteral("/"));
  return drives;
}

QStringList ParseLocalDrives(const QByteArray& mountTable, bool fixedOnly) {
  return ParseLocalDrives(mountTable, fixedOnly, MountProbe{DeviceIsBlock, DeviceIsRemovable, PathIsDirectory});
}

QStringList ListLocalDrives(bool fixedOnly) {
  QFile table(QStringLiteral("/proc/self/mounts"));
  QByteArray text;
  // The file reports a size of 0, so read it to the end instead of by size.
  if (table.open(QIODevice::ReadOnly)) text = table.readAll();
  return ParseLocalDrives(text, fixedOnly);
}

QString FormatLocalDrivesItem(const QStringList& drives) {
  QStringList shown;
  for (QString drive : drives) {
    if (drive.size() > 1 && drive.endsWith(QLatin1Char('/'))) drive.chop(1);
    shown.append(drive);
  }
  return QStringLiteral("Local hard drives (%1)").arg(shown.join(QLatin1Char(',')));
}

const QString& LocalDrivesItem() {
  // Built on the first call, so disks mounted later do not appear in it.
  static const QString item = FormatLocalDrivesItem(ListLocalDrives(true));
  return item;
}

const QString& DefaultFolder() {
  static const QString folder = AsFolder(QDir::homePath());
  return folder;
}
