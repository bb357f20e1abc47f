// The user Insert and Web menus come from "Menu_Insert.txt" and
// "Menu_Web.txt": one entry per line, "-" a separator, empty lines and lines
// starting with "#" skipped, every other line "Caption|Value" (further parts
// ignored; "&" in the caption marks the access key).
//
// A line without "|" stops the reading: the entries above it are still
// built into the menu (the menu is filled line by line), then the error is
// raised, so the parse returns both.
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

struct MenuFile {
  QList<MenuEntry> entries;  // the entries before the first bad line
  bool bad_line = false;     // reading stopped at a line without "|"

  // Throws TessaryError 9 (Subscript out of range) when reading stopped at
  // a bad line; the caller builds `entries` first.
  void ThrowIfBadLine() const;
};

MenuFile ParseMenuLines(const QStringList& lines);

// Reads and parses the file (text_file.h rules, at most kConfigFileCap).
MenuFile ReadMenuFile(const QString& path);

}  // namespace tessary
