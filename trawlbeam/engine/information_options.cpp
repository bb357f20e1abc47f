#include "information_options.h"

#include <cstdio>
#include <cstring>

#include "trawlbeam_version.h"

namespace {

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

}  // namespace

int AnswerInformationOption(int argc, char* argv[]) {
  if (argc < 2) return -1;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s (build %d)\n", TRAWLBEAM_NAME, TRAWLBEAM_VERSION, TRAWLBEAM_VERSION_BUILD);
  } else {
    return -1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
