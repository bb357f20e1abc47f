// The part of the shell operations that needs the desktop's own libraries:
// starting the default opener of a file in a given folder, and the
// applications registered for a file type, and
// the trash. The Linux version uses GIO
// (open_with_apps_gio.cpp); elsewhere Qt's portable calls stand in.
#pragma once

#include <QByteArray>
#include <QString>

class OpenWithProvider;

// Starts the desktop's opener for path (a file or a folder) with workdir as
// its working folder, without waiting for it. On failure returns false and
// sets *error.
bool LaunchDefaultOpener(const QByteArray& path, const QByteArray& workdir, QString* error);

// Moves path (a file or a folder) to the trash; on failure returns false and
// sets *error.
bool TrashPath(const QByteArray& path, QString* error);

// The desktop's applications of a file type.
OpenWithProvider& PlatformOpenWithProvider();
