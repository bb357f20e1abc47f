// The local disks a search can cover and the two special look-in entries
// built from them.
//
// There are no drive letters here: a "drive" is the mount point of a
// filesystem backed by a block device, taken from the kernel's mount table
// in mount order. Fixed drives leave out removable disks and read-only
// images (optical discs, squashfs packages), which is what a search over
// "every local hard drive" is meant to walk.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The mounted drives as folder texts ending with "/" ("/", "/home/"), in
// mount order. fixedOnly leaves out removable and read-only image media;
// otherwise network filesystems are listed too. Never empty: when no
// block-device mount is visible (a container), the root folder stands in.
QStringList ListLocalDrives(bool fixedOnly);

// The same from the text of a mount table (the format of /proc/self/mounts).
// isBlockDevice and isRemovable answer for a device path; they are
// parameters so the parsing can be exercised on a written table.
struct MountProbe {
  bool (*isBlockDevice)(const QString& device) = nullptr;
  bool (*isRemovable)(const QString& device) = nullptr;
  bool (*isDirectory)(const QString& path) = nullptr;
};
QStringList ParseLocalDrives(const QByteArray& mountTable, bool fixedOnly, const MountProbe& probe);
QStringList ParseLocalDrives(const QByteArray& mountTable, bool fixedOnly);

// "Local hard drives (%s)" over the given drive folders, each shown as its
// mount point ("/", "/home"), joined by ",".
QString FormatLocalDrivesItem(const QStringList& drives);

// The look-in entry that stands for every fixed drive, computed once.
const QString& LocalDrivesItem();

// The default look-in folder: the user's home folder, ending with "/",
// computed once.
const QString& DefaultFolder();
