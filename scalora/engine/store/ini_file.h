// TIniFile: the settings file format, with the semantics scripts and users
// of the INI files rely on: section and key names compared without regard to
// case, keys and values trimmed of white space, the first of duplicated
// sections or keys wins, lines starting with ";" are comments, and writing a
// key creates its section. Files are read as UTF-8 when they are valid UTF-8,
// else as Windows-1252, with CR LF, LF or CR line ends; they are written as
// UTF-8 with LF.
//
// The whole file is held in memory; Load reads only a regular file of at
// most kMaxIniFileBytes (files/regular_file.h), so that a FIFO, a device or a
// stray huge file in the settings folder can neither block nor exhaust
// memory, and parses it in time linear in its size.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class TIniFile {
 public:
  static constexpr qint64 kMaxIniFileBytes = 1 << 20;

  // Replaces the content by the parsed file. False (content emptied) when the
  // file cannot be read, is not a regular file or is too large; `error` then
  // says why.
  bool Load(const QString& fileName, QString* error = nullptr);
  void Parse(const QByteArray& data);

  // The trimmed value, or nothing when the section or key is missing.
  std::optional<QString> Value(const QString& section, const QString& key) const;
  QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
  // Replaces the value of the first matching key, or appends the key (and the
  // section when it is missing).
  void WriteString(const QString& section, const QString& key, const QString& value);

  QByteArray ToText() const;
  // Writes the file as a whole: the previous file stays intact until the new
  // one is complete. Creates missing parent folders. False on any error.
  bool Save(const QString& fileName) const;

  // UTF-8 when valid, else Windows-1252 (the format the files were written in
  // on the original platform). A leading UTF-8 byte order mark is dropped.
  static QString DecodeText(const QByteArray& data);

 private:
  struct TEntry {
    QString key;
    QString value;
  };
  struct TSection {
    QString name;
    std::vector<TEntry> entries;
  };
  TSection* FindSection(const QString& name);
  const TSection* FindSection(const QString& name) const;

  std::vector<TSection> sections_;
};
