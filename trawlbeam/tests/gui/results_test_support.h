// Shared by the results list and contents pane tests: settings kept in a
// temporary folder, a real folder tree to search and scan, and found items
// made from real files.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "child_program.h"
#include "regex/regex_matcher.h"
#include "results/result_item.h"
#include "criteria/search_criteria.h"
#include "store/settings_store.h"

// Points the settings store at a temporary folder for the test program's
// life.
class SettingsSandbox {
 public:
  SettingsSandbox() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    settings::SetSettingsFormat(QSettings::NativeFormat);
  }
  void Clear() {
    auto store = settings::OpenSettings();
    store->clear();
    store->sync();
  }

 private:
  QTemporaryDir dir_;
};

// A folder tree in a temporary folder; paths relative to its root.
class TempTree {
 public:
  std::string Root() const { return QFile::encodeName(dir_.path()).toStdString() + "/"; }
  QString RootText() const { return dir_.path() + QLatin1Char('/'); }
  bool File(const std::string& path, std::string_view bytes) {
    const QString full = QFile::decodeName((Root() + path).c_str());
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
  }

 private:
  QTemporaryDir dir_;
};

// A found file made from a real file, scanned completely for expression.
inline std::unique_ptr<ResultItem> ScannedFile(const std::string& folder, const std::string& name,
                                               const QString& expression) {
  auto item = std::make_unique<FileResult>(folder, name, QFileInfo(QFile::decodeName((folder + name).c_str())).size(),
                                           FileTimeFromUnix(1'700'000'000, 0));
  RegexMatcher matcher;
  matcher.SetExpression(expression, false);
  SearchCriteria criteria;
  criteria.containingEnabled = true;
  item->RescanContents(matcher, &criteria);
  return item;
}

// The text of one page of a PDF file (pdftotext from poppler-utils).
inline QString PdfPageText(const QString& pdf, int page) {
  ChildProgram process;
  if (!process.Start(QStringLiteral("pdftotext"),
                     {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                      QString::number(page), pdf, QStringLiteral("-")},
                     QProcessEnvironment::systemEnvironment(), QString()) ||
      !process.WaitForFinished(std::chrono::seconds(30))) {
    return {};
  }
  return QString::fromStdString(process.Out());
}

inline int PdfPageCount(const QString& pdf) {
  ChildProgram process;
  if (!process.Start(QStringLiteral("pdfinfo"), {pdf}, QProcessEnvironment::systemEnvironment(), QString()) ||
      !process.WaitForFinished(std::chrono::seconds(30))) {
    return -1;
  }
  const QString info = QString::fromStdString(process.Out());
  for (const QString& line : info.split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
  return -1;
}
