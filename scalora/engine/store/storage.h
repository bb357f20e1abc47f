// Where Scalora keeps "Settings.ini". Decided once at start-up by
// InitStorage: an optional storage file beside the program names the folder,
// with folder macros ("#USER#", "#APPDIR#", ...) and environment variables
// ("%HOME%") expanded; without one (or when it names nothing) the program
// folder is used when it holds the program's own data and is writable (a
// build tree, an unpacked folder), else the per-user configuration folder
// $XDG_CONFIG_HOME/VENDOR/APP/. An installed program, whose data lies in
// ../share/scalora beside its bin folder, therefore never writes there.
//
// The expansion steps are separate functions so that they can be checked
// with fixed folder values.
#pragma once

#include <QString>

inline constexpr char kStorageFileName[] = "Storage.ini";
inline constexpr char kSettingsFileName[] = "Settings.ini";
inline constexpr char kVendorName[] = "Quillmoor";
inline constexpr char kApplicationName[] = "Scalora";
// A folder name is never this long; a bigger storage file is not one.
inline constexpr qint64 kMaxStorageFileBytes = 64 * 1024;

// The values the folder macros expand to; every folder ends with "/", an
// unknown folder is empty.
struct TStorageMacros {
  QString userDocuments;    // #USERDOCUMENTS#; #USER# adds VENDOR/APP/
  QString publicDocuments;  // #PUBLICDOCUMENTS#; #ALL# adds VENDOR/APP/
  QString userProfile;      // #USERPROFILE#
  QString workingDir;       // #WORKINGDIR#
  QString appDir;           // #APPDIR#
  QString vendorName;       // #APPVENDOR#
  QString applicationName;  // #APPNAME#
  // The program runs from an installation (its data is not beside it): the
  // settings never go into the program folder by default.
  bool installed = false;

  // The desktop's folders: the XDG Documents and public-share folders, the
  // home folder and the current working directory.
  static TStorageMacros FromSystem(const QString& programFolder, const QString& vendor, const QString& application);
  // The expansion of one macro name written with its "#" delimiters; empty
  // for an unknown name. Names are case-sensitive.
  QString Expand(const QString& name) const;
};

// Replaces each "#NAME#" that expands to a non-empty text; anything else is
// left as written and the scan goes on after its closing "#".
QString ExpandFolderMacros(const QString& text, const TStorageMacros& macros);
// The same with "%NAME%" and the process environment.
QString ExpandEnvironmentVariables(const QString& text);

// The settings folder for the content of a storage file (empty when there
// is none), always ending with "/".
QString SettingsFolderFromStorageText(QString storageText, const TStorageMacros& macros);

// Decides the settings folder for the program. `programFolder` is the
// running program's folder unless a caller (a test) names another. A
// storage file that is there but cannot be used (not a regular file, over
// its size cap, unreadable, or holding control characters, as a binary
// file does) is passed over as if it were empty, with one line on stderr
// that says why.
void InitStorage(const QString& storageFileName, const QString& vendorName, const QString& applicationName,
                 const QString& programFolder = QString());
// Why InitStorage passed over the storage file; empty when it was used or
// there is none.
QString GetStorageProblem();

// The folder of the shipped data ("Languages", "History.txt") for a program
// in programFolder: programFolder itself when it holds them, else
// programFolder/../share/scalora/ when that exists, else programFolder;
// with a trailing "/".
QString FindDataFolder(const QString& programFolder);

// The running program's folder with a trailing "/".
QString GetProgramFolder();
// The data folder InitStorage found for it, with a trailing "/".
QString GetDataFolder();
// The folder InitStorage decided, with a trailing "/".
QString GetSettingsFolder();
// The settings folder + "Settings.ini".
QString GetSettingsFileName();
