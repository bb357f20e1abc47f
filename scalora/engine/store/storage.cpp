#include "store/storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

#include "files/file_system.h"
#include "files/regular_file.h"

namespace {

QString g_program_folder;
QString g_data_folder;
QString g_settings_folder;
QString g_storage_problem;

QString WithSeparator(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

// Scans `text` for pairs of `delimiter` and replaces each pair whose name
// `expand` turns into a non-empty text; the scan resumes after the inserted
// text, or after the closing delimiter of a name left as it is.
template <typename Expand>
QString ExpandDelimited(const QString& text, QChar delimiter, Expand expand) {
  QString result = text;
  qsizetype position = 0;
  while (true) {
    const qsizetype open = result.indexOf(delimiter, position);
    if (open < 0) break;
    const qsizetype close = result.indexOf(delimiter, open + 1);
    if (close < 0) break;
    const QString value = expand(result.mid(open, close - open + 1));
    if (value.isEmpty()) {
      position = close + 1;
    } else {
      result.replace(open, close - open + 1, value);
      position = open + value.size();
    }
  }
  return result;
}

// A folder name holds no control characters; a file with them (a NUL
// above all, which no file name can carry) is not a storage file. Tabs and
// line breaks are let through: they are text, and the trailing line break
// is dropped later.
bool HoldsControlCharacters(const QByteArray& data) {
  for (const char c : data) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F) return true;
  }
  return false;
}

// The content of the storage file, or empty with the reason in `problem`
// when it is there but cannot be used.
QString ReadStorageText(const QString& fileName, QString& problem) {
  problem.clear();
  if (!file_system::EntryExists(fileName)) return QString();
  QByteArray data;
  if (!ReadRegularFile(fileName, kMaxStorageFileBytes, data, problem)) return QString();
  if (HoldsControlCharacters(data)) {
    problem = QStringLiteral("Not a text file");
    return QString();
  }
  return QString::fromUtf8(data);
}

QString ProgramFolderOfProcess() {
  // The application object knows the program file; before it exists (only
  // in tools and tests) the working directory stands in.
  if (QCoreApplication::instance() != nullptr) return WithSeparator(QCoreApplication::applicationDirPath());
  return WithSeparator(QDir::currentPath());
}

}  // namespace

TStorageMacros TStorageMacros::FromSystem(const QString& programFolder, const QString& vendor,
                                          const QString& application) {
  TStorageMacros macros;
  macros.userDocuments = WithSeparator(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  macros.publicDocuments = WithSeparator(QStandardPaths::writableLocation(QStandardPaths::PublicShareLocation));
  macros.userProfile = WithSeparator(QDir::homePath());
  macros.workingDir = WithSeparator(QDir::currentPath());
  macros.appDir = WithSeparator(programFolder);
  macros.vendorName = vendor;
  macros.applicationName = application;
  return macros;
}

QString TStorageMacros::Expand(const QString& name) const {
  const auto program_level = [this](const QString& base) {
    return base.isEmpty() ? QString() : base + vendorName + QLatin1Char('/') + applicationName + QLatin1Char('/');
  };
  if (name == QLatin1String("#ALL#")) return program_level(publicDocuments);
  if (name == QLatin1String("#USER#")) return program_level(userDocuments);
  if (name == QLatin1String("#PUBLICDOCUMENTS#")) return publicDocuments;
  if (name == QLatin1String("#USERDOCUMENTS#")) return userDocuments;
  if (name == QLatin1String("#USERPROFILE#")) return userProfile;
  if (name == QLatin1String("#WORKINGDIR#")) return workingDir;
  if (name == QLatin1String("#APPDIR#")) return appDir;
  if (name == QLatin1String("#APPVENDOR#")) return vendorName;
  if (name == QLatin1String("#APPNAME#")) return applicationName;
  return QString();
}

QString ExpandFolderMacros(const QString& text, const TStorageMacros& macros) {
  return ExpandDelimited(text, QLatin1Char('#'), [&](const QString& name) { return macros.Expand(name); });
}

QString ExpandEnvironmentVariables(const QString& text) {
  return ExpandDelimited(text, QLatin1Char('%'), [](const QString& name) {
    const QString variable = name.mid(1, name.size() - 2);
    if (variable.isEmpty()) return QString();
    return qEnvironmentVariable(variable.toLocal8Bit().constData());
  });
}

QString SettingsFolderFromStorageText(QString storageText, const TStorageMacros& macros) {
  // Every editor ends the file with a line break; it is no part of a name.
  while (storageText.endsWith(QLatin1Char('\n')) || storageText.endsWith(QLatin1Char('\r'))) storageText.chop(1);
  QString folder = storageText;
  if (!folder.isEmpty()) folder = ExpandFolderMacros(folder, macros);
  if (!folder.isEmpty()) folder = ExpandEnvironmentVariables(folder);
  if (folder.isEmpty()) {
    // An installed program's folder is not the user's to write in.
    const QFileInfo program(macros.appDir);
    if (!macros.installed && program.isDir() && program.isWritable()) {
      folder = macros.appDir;
    } else {
      folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
               macros.vendorName + QLatin1Char('/') + macros.applicationName;
    }
  }
  return WithSeparator(folder);
}

void InitStorage(const QString& storageFileName, const QString& vendorName, const QString& applicationName,
                 const QString& programFolder) {
  g_program_folder = programFolder.isEmpty() ? ProgramFolderOfProcess() : WithSeparator(programFolder);
  const QString storage_file = g_program_folder + storageFileName;
  const QString text = ReadStorageText(storage_file, g_storage_problem);
  g_data_folder = FindDataFolder(g_program_folder);
  TStorageMacros macros = TStorageMacros::FromSystem(g_program_folder, vendorName, applicationName);
  macros.installed = g_data_folder != g_program_folder;
  g_settings_folder = SettingsFolderFromStorageText(text, macros);
  if (!g_storage_problem.isEmpty()) {
    // Said once here: a folder name made of whatever the file held would
    // make every later file operation complain.
    const QString line = QStringLiteral("scalora: %1: %2; the settings are kept in %3")
                             .arg(storage_file, g_storage_problem, g_settings_folder);
    std::fprintf(stderr, "%s\n", file_system::EncodePath(line).constData());
  }
}

QString FindDataFolder(const QString& programFolder) {
  const QString beside = WithSeparator(programFolder);
  if (QFileInfo(beside + QStringLiteral("Languages")).isDir() ||
      QFileInfo(beside + QStringLiteral("History.txt")).isFile())
    return beside;
  const QString shared = QDir::cleanPath(beside + QStringLiteral("../share/scalora"));
  return QFileInfo(shared).isDir() ? WithSeparator(shared) : beside;
}

QString GetStorageProblem() { return g_storage_problem; }

QString GetProgramFolder() { return g_program_folder.isEmpty() ? ProgramFolderOfProcess() : g_program_folder; }

QString GetDataFolder() { return g_data_folder.isEmpty() ? GetProgramFolder() : g_data_folder; }

QString GetSettingsFolder() { return g_settings_folder; }

QString GetSettingsFileName() { return g_settings_folder + QLatin1String(kSettingsFileName); }
