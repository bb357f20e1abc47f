// The name rules the output naming, the batch and the format lookup share.
// Paths use "/" only; nothing here touches the file system except
// AbsoluteSourcePath, which reads the working directory.
//
// The extension of a path is the text from the last dot of its last
// component, dot included, unless that dot is the component's first
// character (".profile" has none); the name without extension is the last
// component up to that dot; the folder is everything before the last "/".
#pragma once

#include <QString>

namespace path_rules {

QString LastComponent(const QString& path);
QString Extension(const QString& path);
QString NameWithoutExtension(const QString& path);
// The folder of `path` without a trailing separator; "/" for a file directly
// in the root; empty for a bare name.
QString Folder(const QString& path);

// Removes "." components, resolves ".." against the component before it
// (never above the root) and collapses doubled separators. A trailing
// separator is kept. `path` is absolute.
QString Normalise(const QString& path);

// `path` made absolute against the working directory and normalised.
QString AbsoluteSourcePath(const QString& path);

}  // namespace path_rules
