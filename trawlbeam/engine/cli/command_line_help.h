// The texts of the command-line help dialog, kept here as data so that the
// window code only lays them out and the texts can be checked without
// widgets. The lines are shown top to bottom, one static text each.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace command_line_help {

// Dialog resource number the window code keeps for the dialog.
inline constexpr int kDialogId = 169;

inline constexpr const char* kCaption = "Paramètres en ligne de commande";
// Default button: start the program normally with the parsed values.
inline constexpr const char* kLaunchButton = "Lancer Trawlbeam...";
// Cancel button: end the program without opening any window.
inline constexpr const char* kCloseButton = "Fermer";

// The first line is the syntax line. All texts are UTF-8.
inline constexpr std::array<const char*, 18> kLines = {
    "Trawlbeam.exe [rencherche enregistrée] | -o [destination]",
    "-d [dossier] | -c [contenant] | -f [fichier] |",
    "-cm | -fm | -s | -fd | -fx | -cr | -pa | -po | -h | -?",
    "-o Specifie le fichier de destination (lance la recherche sans afficher l'interface de Trawlbeam GUI)",
    "-d Specifie la valeur initiale du champs Dans",
    "-c Specifie la valeur initiale du champs Contenant",
    "-f Specifie la valeur initiale du champs Fichier",
    "-cm sensible à la casse du contenu",
    "-fm sensible à la casse du nom du fichier",
    "-s Rechercher dans les sous-répertoires",
    "-fd Expession de recherche de fichiers de style DOS (-fdn pour une expression régulière)",
    "-fx Fichiers à exclure",
    "-cr Traite le champs Contenant comme une expression régulière",
    "-pa Toujours utiliser les paramètres en ligne de commandes en créant ou ouvrant une recherche",
    "-po Ecrase les valeurs chargées depuis un fichier, par celles passées en ligne de commandes",
    "-h ou -? Affiche cette fenêtre d'aide",
    "Pour désactiver une option, ajoutez n à l'option, ex. ",
    "Trawlbeam.exe -fmn désactive la sensibilité à la casse en comparant des fichiers",
};

// The lines as Qt strings (decoded as UTF-8), and the whole help as one text
// with a line break after each line, for the message shown when no window
// can be opened.
QStringList Lines();
QString PlainText();

}  // namespace command_line_help
