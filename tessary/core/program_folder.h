// Where the program keeps its files. Every configuration file, the drafts,
// the preview page and the error log are named by a path relative to one
// folder (ProgramPath):
// - a program that runs from a folder holding its own files (an unpacked
//   copy, the build tree) uses that folder when it is writable, otherwise a
//   per-user data folder seeded once from it;
// - an installed program (its shipped files in ../share/tessary beside its
//   bin folder) never writes into the installation: the Config files live in
//   $XDG_CONFIG_HOME/Tessary, seeded once from the shipped defaults, the
//   drafts, the preview page and the error log in $XDG_DATA_HOME/Tessary, and
//   "Read Me.html" is read where it was installed.
#pragma once

#include <QString>

namespace tessary {

// Relative paths below the program folder.
inline const QString kPreferencesFile = QStringLiteral("Config/Preferences.txt");
inline const QString kMenuInsertFile = QStringLiteral("Config/Menu_Insert.txt");
inline const QString kMenuWebFile = QStringLiteral("Config/Menu_Web.txt");
inline const QString kPostwizTagsFile = QStringLiteral("Config/Postwiz_Tags.txt");
inline const QString kPostwizTemplateFile = QStringLiteral("Config/Postwiz_Template.txt");
inline const QString kPreviewTemplateFile = QStringLiteral("Config/Preview_Template.txt");
inline const QString kDraftFile = QStringLiteral("Drafts/TessaryDefault.txt");
inline const QString kPreviewPage = QStringLiteral("preview.html");
inline const QString kErrorLogFile = QStringLiteral("ErrorLog.txt");
inline const QString kReadMeFile = QStringLiteral("Read Me.html");

// install_dir: the folder of the program file. user_dir: the per-user
// fallback ($XDG_DATA_HOME/Tessary). Returns install_dir when files can be
// created in it; otherwise creates user_dir, copies the installed "Config"
// folder into it when it has none yet and "Read Me.html" when missing, and
// returns user_dir.
QString ResolveProgramFolder(const QString& install_dir, const QString& user_dir);

// The per-user half of the above: creates user_dir and seeds it.
QString SeedUserFolder(const QString& install_dir, const QString& user_dir);

// The folder holding the shipped files for a program in program_dir:
// program_dir itself when it has a "Config" folder, else
// program_dir/../share/tessary when that exists, else program_dir.
QString FindDataFolder(const QString& program_dir);

// The installed layout: creates user_dir, seeds config_dir (when it does not
// exist yet) with the Config files of a former user folder (user_dir/Config)
// or else of the shipped defaults (data_dir/Config), and makes ProgramPath
// resolve "Config/..." below config_dir and "Read Me.html" in data_dir for
// the returned folder (user_dir). Nothing is written below data_dir.
QString UseInstalledLayout(const QString& data_dir, const QString& config_dir, const QString& user_dir);

// The folder for this process, as described at the top. The environment
// variable TESSARY_HOME overrides it (tests and portable use).
QString DefaultProgramFolder();

// folder + "/" + relative, or, for the folder of the installed layout, where
// that file lives.
QString ProgramPath(const QString& folder, const QString& relative);

// Creates "Config" and "Drafts" (where ProgramPath puts them) when missing.
bool EnsureProgramSubfolders(const QString& folder);

}  // namespace tessary
