// The texts of the criteria form's messages, tips and status; the boxes
// themselves go through the sheet's prompter.
#pragma once

#include <QString>

namespace criteria_text {

inline const QString kEnterInteger = QStringLiteral("Please enter an integer.");       // 61712
inline const QString kEnterDate = QStringLiteral("Please enter a date and/or time.");  // 61720
inline const QString kRegexForNames = QStringLiteral(
    "Vous devez définir les Fichiers en 'Expression régulière' dans les Options avant d'entrer une expression "
    "régulière.");  // 61449
inline const QString kRegexForContents = QStringLiteral(
    "Vous devez définir le Contenu en 'Expression régulière' dans les Options avant d'entrer une expression "
    "régulière.");  // 61454
// The names of the Advanced page's two browse buttons.
inline const QString kBrowseOne = QStringLiteral("Parcourir un seul dossier");
inline const QString kBrowseMany = QStringLiteral("Parcourir plusieurs dossiers");
inline const QString kFilesFound = QStringLiteral("fichiers trouvés");

}  // namespace criteria_text
