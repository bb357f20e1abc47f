// File type names for the results list's type column and its sort. Asking the
// MIME database is far slower than a sort comparison, so the answers are kept
// in one map for the whole process, keyed by the upper-cased extension the
// way the type column groups files ("TXT Fichier", or "Fichier" for a name
// without a dot). The name is only looked at, the file is never opened.
#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <string_view>

class TypeNameCache {
 public:
  static TypeNameCache& Instance();

  // The map key for a file name: the upper-cased text after its last ".", a
  // blank and "Fichier"; "Fichier" alone when the name has no ".".
  static QString KeyFor(std::string_view fileName);

  // The type name for fileName: the MIME database's description of its
  // extension, or the key itself when the database knows none.
  QString TypeText(std::string_view fileName);

 private:
  TypeNameCache() = default;

  std::mutex lock_;
  QHash<QString, QString> names_;
};
