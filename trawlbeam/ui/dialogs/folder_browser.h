// The folder browser the criteria pages, "Dossiers multiples" and the search
// wizard open to pick one folder to search in: the prompter's folder chooser
// with the program's question as its caption.
#pragma once

#include <QString>

class CPrompter;
class QWidget;

// Shows the folder browser owned by parent, starting at start_folder, and
// returns the chosen folder's path, or an empty text when nothing was chosen.
QString BrowseForFolder(CPrompter& prompter, QWidget* parent, const QString& start_folder);
