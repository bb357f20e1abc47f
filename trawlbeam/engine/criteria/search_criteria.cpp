/*
 * Turns typed look-in text and parsed command-line values into criteria fields. Folder text from
 * either source goes through SetLookIn, which splits it and has NormaliseLookInFolder clean each
 * piece, so the list it leaves is never empty. Nothing here checks that a folder exists;
 * PrepareForSearch does that later.
 */
#include "criteria/search_criteria.h"

#include "cli/command_line_info.h"

QString NormaliseLookInFolder(const QString& piece) {
  QString folder = piece.trimmed();
  if (folder == LocalDrivesItem()) return folder;
  // Must be worked out before the loop below shortens folder: "//" ends up empty there, just as
  // blank input does, yet has to give "/".
  const bool only_separators = !folder.isEmpty() && folder.count(QLatin1Char('/')) == folder.size();
  while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  // Stripping the separators would turn the root folder into nothing.
  if (only_separators) return QStringLiteral("/");
  // The label is compared again because a "/" typed after it has only now gone.
  if (folder.isEmpty() || folder == LocalDrivesItem()) return folder;
  return folder + QLatin1Char('/');
}

void SearchCriteria::SetLookIn(const QString& text) {
  if (text == LocalDrivesItem()) {
    LookInList = {LocalDrivesItem()};
    return;
  }
  QStringList folders;
  for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString folder = NormaliseLookInFolder(piece);
    if (!folder.isEmpty()) folders.append(folder);
  }
  // Reached for text such as " ; ", whose pieces trim to nothing.
  if (folders.isEmpty()) folders.append(NormaliseLookInFolder(DefaultFolder()));
  LookInList = folders;
}

QString SearchCriteria::GetLookInText(bool joined) const {
  if (joined) return LookInList.join(QLatin1Char(';'));
  return LookInList.isEmpty() ? QString() : LookInList.first();
}

void SearchCriteria::ApplyCommandLine(const CSearchCommandLineInfo& commandLine, bool applicationStarting) {
  if (!applicationStarting && !commandLine.always_apply && !commandLine.destination_given) return;
  if (commandLine.look_in_given) SetLookIn(commandLine.look_in);
  if (commandLine.file_name_given) namePattern = commandLine.file_name;
  // An empty value ticks the box too; PrepareForSearch clears it again in the running copy.
  if (commandLine.containing_given) {
    containingText = commandLine.containing;
    containingEnabled = true;
  }
  if (commandLine.subfolders_given) searchSubfolders = commandLine.subfolders;
  if (commandLine.match_filename_case_given) MatchFilenameCase = commandLine.match_filename_case;
  if (commandLine.match_contents_case_given) MatchContentsCase = commandLine.match_contents_case;
  if (commandLine.auto_convert_to_dos_given) AutoConvertToDos = commandLine.auto_convert_to_dos;
  if (commandLine.treat_contents_as_regexp_given) TreatContentsAsRegExp = commandLine.treat_contents_as_regexp;
  if (commandLine.exclude_filename_given) ExcludeFilename = commandLine.exclude_filename;
}
