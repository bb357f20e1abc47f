// clsIniFile: the settings file, read and written with the rules of the
// Windows private-profile functions it was designed around. Section and key
// names match without regard to case; values come back trimmed and at most
// 254 characters long; a missing file, section or key gives the default;
// writing creates what is missing and keeps every other line (comments and
// unknown keys included) as it was. The file is re-read on every call, as
// the original functions did, so hand edits made while running are seen.
// The file is read only when it is a regular file of at most kConfigFileCap
// bytes (text_file.h); anything else reads as a missing file (the defaults)
// and is never written over.
#pragma once

#include <QString>
#include <QStringList>

#include "text_file.h"

namespace tessary {

class clsIniFile {
 public:
  // Assigning the file also resets the section to the empty text.
  void SetFile(const QString& file);
  const QString& File() const { return file_; }
  void SetSection(const QString& section) { section_ = section; }
  const QString& Section() const { return section_; }

  // Reads ValueName of the current section. An empty result (missing or
  // empty key and empty Default, or an empty key) returns Default and sets
  // Fail; otherwise Fail is cleared. A missing key with a non-empty Default
  // returns Default with Fail cleared.
  QString GetValue(const QString& ValueName, const QString& Default, bool& Fail) const;
  QString GetValue(const QString& ValueName, const QString& Default = {}) const;

  // Writes ValueName = vData into the current section. Throws TessaryError
  // when the file cannot be written.
  void SetValue(const QString& ValueName, const QString& vData);
  void SetValue(const QString& ValueName, long long vData) { SetValue(ValueName, QString::number(vData)); }

  void DeleteSection(const QString& SectionName);
  void DeleteKey(const QString& KeyName);

  static constexpr int kMaxValueLength = 254;

 private:
  QStringList ReadLines(ReadFailure* failure = nullptr) const;
  // The lines to change and write back; throws when the file exists but
  // could not be read.
  QStringList LinesToUpdate() const;
  void WriteLines(const QStringList& lines);

  QString file_;
  QString section_;
};

}  // namespace tessary
