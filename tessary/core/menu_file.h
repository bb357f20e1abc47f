// The user Insert and Web menus come from "Menu_Insert.txt" and
// "Menu_Web.txt": one entry per line, "-" a separator, empty lines and lines
// starting with "#" skipped, every other line "Caption|Value" (further parts
// ignored; "&" in the caption marks the access key).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tessary {

struct MenuEntry {
  bool separator = false;
  QString caption;  // "-" for a separator
  QString value;    // text to insert, or the address to open

  bool operator==(const MenuEntry&) const = default;
};

// Throws TessaryError 9 (Subscript out of range) for a line without "|".
QList<MenuEntry> ParseMenuLines(const QStringList& lines);

// Reads and parses the file (text_file.h rules, at most kConfigFileCap).
QList<MenuEntry> ReadMenuFile(const QString& path);

}  // namespace tessary
