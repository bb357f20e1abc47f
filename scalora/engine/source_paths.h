// What a dropped or given path becomes in the list of source files. Every
// way of adding files (the window's dialogs, drag and drop, the command line
// with or without a window) goes through this one decision, so they all
// list the same files for the same paths:
//   - a regular file (or a link to one) is taken as it is, whatever its
//     extension, as often as it is given;
//   - a folder (or a link to one) is scanned for files of known extensions
//     (TKnownImageFormats), into its subfolders when asked;
//   - anything else (nothing there, a dangling link, a device, a pipe, a
//     socket) is refused without a word: it is no picture to convert, and
//     opening a device or a pipe could block the batch.
#pragma once

#include <QString>
#include <atomic>
#include <functional>

namespace source_paths {

enum TSourceKind : int { skFile, skFolder, skRefused };

TSourceKind KindOf(const QString& path);

// Calls `found` with each source file `path` stands for: the file itself,
// the folder's files of known extensions in the order the file system lists
// them (a subfolder's where the subfolder is listed; links to folders are
// not followed, so a link cycle cannot make the scan endless), or nothing.
// `stop` is polled between a folder's entries.
void Collect(const QString& path, bool recursive, const std::atomic<bool>* stop,
             const std::function<void(const QString&)>& found);

}  // namespace source_paths
