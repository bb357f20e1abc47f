/*
 * Asks the file system whether a path is a file, a folder or neither, then hands the caller a
 * given file unfiltered and a folder's files only when their extension is known.
 */
#include "source_paths.h"

#include "codecs/known_image_formats.h"
#include "files/file_system.h"
#include "files/path_rules.h"

namespace source_paths {

TSourceKind KindOf(const QString& path) {
  if (file_system::IsFile(path)) return skFile;
  if (file_system::IsFolder(path)) return skFolder;
  return skRefused;
}

// `stop` matters only for a folder: a single file is handed over even when it is already set.
void Collect(const QString& path, bool recursive, const std::atomic<bool>* stop,
             const std::function<void(const QString&)>& found) {
  switch (KindOf(path)) {
    case skFile: found(path); break;
    case skFolder: {
      const TKnownImageFormats& formats = TKnownImageFormats::Instance();
      // Names that are not valid UTF-8 are listed too (files/file_system.h).
      file_system::WalkFolder(path, recursive, stop, [&](const QString& file) {
        if (formats.IsKnownExtension(path_rules::Extension(file))) found(file);
      });
      break;
    }
    case skRefused: break;
  }
}

}  // namespace source_paths
