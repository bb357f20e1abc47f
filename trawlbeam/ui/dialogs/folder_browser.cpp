#include "dialogs/folder_browser.h"

#include "app/prompter.h"

namespace {

FolderBrowserHook& Hook() {
  static FolderBrowserHook hook;
  return hook;
}

}  // namespace

QString BrowseForFolder(QWidget* parent, const QString& start_folder) {
  if (Hook()) return Hook()(parent, start_folder);
  // Only folders of the file system can be chosen; the dialog opens with the
  // starting folder selected.
  return Prompter().FolderName(parent, QStringLiteral("Which folder would you like to search in?"), start_folder);
}

FolderBrowserHook SetFolderBrowserHook(FolderBrowserHook hook) {
  FolderBrowserHook previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}
