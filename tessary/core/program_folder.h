// Where the program keeps its files. Every configuration file, the drafts,
// the preview page and the error log live below one folder: the folder that
// holds the program when it is writable (an unpacked copy, the build tree),
// otherwise a per-user data folder seeded once from the installed defaults,
// so an installation under /usr still has somewhere to write.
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

// The folder for this process: the program file's folder, or the per-user
// folder. The environment variable TESSARY_HOME overrides both (tests and
// portable use).
QString DefaultProgramFolder();

// folder + "/" + relative.
QString ProgramPath(const QString& folder, const QString& relative);

// Creates "Config" and "Drafts" below the folder when missing.
bool EnsureProgramSubfolders(const QString& folder);

}  // namespace tessary
