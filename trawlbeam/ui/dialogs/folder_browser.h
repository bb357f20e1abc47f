// The folder browser the criteria pages, "Dossiers multiples" and the search
// wizard open to pick one folder to search in.
//
// It goes through a replaceable hook so tests answer it directly instead of
// racing a modal file dialog.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// Shows the folder browser owned by parent, starting at start_folder, and
// returns the chosen folder's path, or an empty text when nothing was chosen.
QString BrowseForFolder(QWidget* parent, const QString& start_folder);

// Replaces the dialog (null restores it) and returns the previous hook.
using FolderBrowserHook = std::function<QString(QWidget* parent, const QString& start_folder)>;
FolderBrowserHook SetFolderBrowserHook(FolderBrowserHook hook);
