// The folder browser the criteria pages, "Dossiers multiples" and the search
// wizard open to pick one folder to search in.
// It is the prompter's folder chooser, so tests answer it as they answer the
// other prompts.
#pragma once

#include <QString>

class QWidget;

// Shows the folder browser owned by parent, starting at start_folder, and
// returns the chosen folder's path, or an empty text when nothing was chosen.
QString BrowseForFolder(QWidget* parent, const QString& start_folder);
