// How Scalora reads the files it opens on its own: the settings file, the
// storage file and the translation catalogues. Under such a name a user or
// a broken installation may have left anything: a FIFO (opening it waits
// for a writer for ever), a device (/dev/zero never ends), a folder, or a
// file far larger than any such file is. So the name is opened only when it
// is a regular file: looked at before opening, so that no device is ever
// opened, then opened without blocking (a FIFO put there in between cannot
// block) and checked again on the descriptor; and no more than the caller's
// cap is read.
#pragma once

#include <QByteArray>
#include <QString>

// The whole file into `data`; false with the reason in `error` when the
// file is not a regular file, cannot be read, or holds more than maxBytes.
bool ReadRegularFile(const QString& fileName, qint64 maxBytes, QByteArray& data, QString& error);
