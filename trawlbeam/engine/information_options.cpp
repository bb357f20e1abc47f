/*
 * Holds the usage and version texts and passes them, with the arguments, to the four-argument
 * AnswerInformationOption, which decides whether to answer.
 */
#include "information_options.h"

#include "trawlbeam_information_options.h"
#include "trawlbeam_version.h"

namespace {

// One string built from adjacent literals, so each line needs its own "\n". Align the columns by
// characters, not bytes: an accented letter takes two bytes in UTF-8.
constexpr char kUsage[] =
    "Utilisation : trawlbeam [recherche.srf] [-d dossier] [-f fichier] [-c contenant]\n"
    "                        [-cm] [-fm] [-s] [-fd] [-fx] [-cr] [-pa] [-po] [-h]\n"
    "              trawlbeam -o destination [options de recherche]\n"
    "Rechercher des fichiers par nom, contenu, date et taille.\n"
    "\n"
    "  -o FICHIER   lance la recherche sans fenêtre et écrit les résultats dans FICHIER\n"
    "  -d DOSSIER   valeur initiale du champ Dans (plusieurs dossiers séparés par ;)\n"
    "  -f FICHIER   valeur initiale du champ Fichier (caractères génériques)\n"
    "  -c TEXTE     valeur initiale du champ Contenant\n"
    "  -cm          sensible à la casse du contenu\n"
    "  -fm          sensible à la casse du nom de fichier\n"
    "  -s           rechercher dans les sous-dossiers\n"
    "  -fd          expression de style DOS (-fdn : expression régulière)\n"
    "  -fx          le champ Fichier désigne les fichiers à exclure\n"
    "  -cr          le champ Contenant est une expression régulière\n"
    "  -pa          appliquer ces valeurs à chaque nouvelle recherche\n"
    "  -po          ces valeurs remplacent celles d'une recherche enregistrée\n"
    "  -h, -?       fenêtre d'aide des paramètres\n"
    "  --help       affiche cette aide et quitte\n"
    "  --version    affiche la version et quitte\n"
    "\n"
    "Les options commencent par - ou /. Ajoutez n pour désactiver une option (-fmn).\n"
    "État de sortie de -o : 0 recherche terminée, 1 critères invalides, 2 FICHIER\n"
    "impossible à écrire.\n";

// Joined by the preprocessor's neighbouring literals, so each macro must expand to a string
// literal; a bare number would not compile.
constexpr char kVersion[] = TRAWLBEAM_NAME " " TRAWLBEAM_VERSION " (build " TRAWLBEAM_VERSION_BUILD_TEXT ")";

}  // namespace

// The two extra arguments select the other overload, so this is no recursion. Its result goes back
// unchanged, including the -1 that lets the normal start continue.
int AnswerInformationOption(int argc, char* argv[]) { return AnswerInformationOption(argc, argv, kUsage, kVersion); }
