#include "dialogs/folder_browser.h"

#include "app/prompter.h"

QString BrowseForFolder(CPrompter& prompter, QWidget* parent, const QString& start_folder) {
  // Only folders of the file system can be chosen; the dialog opens with the
  // starting folder selected.
  return prompter.FolderName(parent, QStringLiteral("Which folder would you like to search in?"), start_folder);
}
