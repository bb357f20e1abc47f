/*
 * Finds the program's translation catalogues, puts one of them into effect and offers them in a
 * menu. Load reads the header of each .po file in a folder into a sorted list, which FindLanguage
 * searches and BuildMenu turns into entries, so it comes before both. Apply does not need that
 * list: it settles on a code, given or detected, searches the folder itself and installs the match
 * in one global catalogue behind the translation hook, then sees to the toolkit's texts and the
 * layout direction. Texts fetched earlier are not refreshed, so Apply has to run before the window
 * is built.
 */
#include "languages.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QTranslator>
#include <algorithm>
#include <memory>

#include "po_catalogue.h"
#include "files/regular_file.h"
#include "translation_hook.h"

namespace {

// The catalogue in use, empty when there is none. It is global because the hook is a plain
// function pointer and TranslateFromCatalogue has no object to get it from.
TPoCatalogue g_catalogue;

// A flag is a small picture; a bigger file is not one.
constexpr qint64 kMaxFlagBytes = 1 << 20;

// The hook's target. Ids are read as Latin-1, while the English text is UTF-8 and may hold other
// characters.
QString TranslateFromCatalogue(const char* id, const char* english) {
  return g_catalogue.Lookup(QString::fromLatin1(id), QString::fromUtf8(english));
}

// Spaces and control characters (the header's escaped line feed) off both
// ends.
QString TrimControls(const QString& text) {
  // For " French" followed by a line feed, begin moves to 1 and end from 8 to 7, which leaves
  // "French". Text made up of nothing but such characters ends with begin equal to end and gives
  // an empty string.
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text.at(begin).unicode() <= 32) ++begin;
  while (end > begin && text.at(end - 1).unicode() <= 32) --end;
  return text.mid(begin, end - begin);
}

struct THeaderField {
  const char* prefix;
  QString TLanguageInfo::*field;
};

// The colon belongs to the prefix: without it "X-Country" would also match an "X-Country-Name"
// line. With it no prefix is the start of another, so the order of the rows does not matter.
const THeaderField kHeaderFields[] = {
    {"X-Country:", &TLanguageInfo::Country},
    {"X-Country-Name:", &TLanguageInfo::CountryName},
    {"Language:", &TLanguageInfo::Language},
    {"X-Language-Name:", &TLanguageInfo::LanguageName},
    {"X-Language-Name-Native:", &TLanguageInfo::LanguageNameNative},
    {"X-Translators:", &TLanguageInfo::Translators},
};

// The first "*.<code>.po" file of `folder` in name order; empty when none.
QString FindCatalogue(const QString& folder, const QString& code) {
  // An empty code would make the filter "*..po". It does occur: Apply passes an empty short code
  // for a plain "de". For "de" the filter is "*.de.po".
  if (code.isEmpty()) return QString();
  const QDir dir(folder);
  const QStringList found =
      dir.entryList({QStringLiteral("*.") + code + QStringLiteral(".po")}, QDir::Files, QDir::Name);
  return found.isEmpty() ? QString() : dir.filePath(found.first());
}

// The part of a code before the first "_"; empty when there is none.
QString ShortCodeOf(const QString& code) {
  const qsizetype underscore = code.indexOf(QLatin1Char('_'));
  return underscore < 0 ? QString() : code.left(underscore);
}

// The toolkit's own texts (standard buttons). Looked for in the program's
// Languages folder first, then where the system keeps them.
// The catalogue file is read like the program's own (a regular file under
// the cap); the translator then reads from that copy for as long as it
// lives.
void LoadToolkitCatalogue(const QString& folder, const QString& code, const QString& shortCode) {
  // Both live on between calls because the installed translator reads straight from these bytes.
  static std::unique_ptr<QTranslator> translator;
  static QByteArray translator_data;
  if (QCoreApplication::instance() == nullptr) return;
  // The order matters: the old translator is taken out and deleted before the bytes it reads from
  // are cleared.
  if (translator) {
    QCoreApplication::removeTranslator(translator.get());
    translator.reset();
    translator_data.clear();
  }
  const QStringList folders = {QDir(folder).filePath(QStringLiteral("qt")),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  // The full code is tried in both folders before the short one, so for "de_DE" a qtbase_de_DE.qm
  // of the system wins over a qtbase_de.qm of the program. A file that cannot be read or loaded
  // just passes the turn to the next.
  for (const QString& candidate : {code, shortCode}) {
    if (candidate.isEmpty()) continue;
    for (const QString& dir : folders) {
      const QString file = QDir(dir).filePath(QStringLiteral("qtbase_") + candidate + QStringLiteral(".qm"));
      QByteArray data;
      QString error;
      if (!ReadRegularFile(file, kMaxCatalogueBytes, data, error)) continue;
      auto loaded = std::make_unique<QTranslator>();
      if (loaded->load(reinterpret_cast<const uchar*>(data.constData()), static_cast<int>(data.size()))) {
        // load() keeps a pointer to the data and makes no copy. Moving the byte array hands over
        // its buffer at the same address, so the pointer stays valid.
        translator_data = std::move(data);
        translator = std::move(loaded);
        QCoreApplication::installTranslator(translator.get());
        return;
      }
    }
  }
}

// Sets the direction for LTR, RTL or AUTO in any case of letters. Other words, and AUTO without a
// code, leave it as it is. Without a GUI application nothing happens.
void ApplyDirection(const QString& direction, const QString& code) {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app == nullptr) return;
  if (direction.compare(QLatin1String("LTR"), Qt::CaseInsensitive) == 0) {
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  } else if (direction.compare(QLatin1String("RTL"), Qt::CaseInsensitive) == 0) {
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  } else if (direction.compare(QLatin1String("AUTO"), Qt::CaseInsensitive) == 0 && !code.isEmpty()) {
    QGuiApplication::setLayoutDirection(QLocale(code).textDirection());
  }
}

}  // namespace

// The hook is set only after the file has loaded. On failure it stays as it was, and Apply then
// calls RemoveCatalogue.
bool InstallCatalogueFile(const QString& fileName) {
  if (!g_catalogue.LoadFromFile(fileName)) return false;
  SetTranslateFunction(&TranslateFromCatalogue);
  return true;
}

void RemoveCatalogue() {
  // The hook goes first, so no lookup is sent to the catalogue while it is being emptied.
  SetTranslateFunction(nullptr);
  g_catalogue = TPoCatalogue();
}

// Gives "German - Deutsch" with both names, "German" without the native one, and "[de]" when the
// header names no language.
QString TLanguageInfo::DisplayName() const {
  if (LanguageName.isEmpty()) return QLatin1Char('[') + Code + QLatin1Char(']');
  if (LanguageNameNative.isEmpty()) return LanguageName;
  return LanguageName + QStringLiteral(" - ") + LanguageNameNative;
}

TLanguages& TLanguages::Instance() {
  static TLanguages instance;
  return instance;
}

QString TLanguages::CodeFromFileName(const QString& fileName) {
  const QString name = QFileInfo(fileName).fileName();
  if (!name.endsWith(QLatin1String(".po"), Qt::CaseInsensitive)) return QString();
  // Cuts off ".po" and takes what follows the last dot: "app.pt_BR.po" becomes "app.pt_BR" and
  // gives "pt_BR". A plain "de.po" has no dot left and gives an empty code, so Load passes it
  // over.
  const QString base = name.left(name.size() - 3);
  const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return QString();
  return base.mid(dot + 1);
}

// Reads the catalogue's header, the entry with the empty msgid, whose msgstr holds "Name: value"
// lines. Returns false when either part is missing; fields the header lacks stay as they were in
// info.
bool TLanguages::ReadHeader(QStringView text, TLanguageInfo& info) {
  TLineReader lines(text);
  QStringView line;
  bool found = false;
  while (!found && lines.Next(line)) found = line.startsWith(QLatin1String("msgid \"\""));
  if (!found) return false;
  found = false;
  while (!found && lines.Next(line)) found = line.startsWith(QLatin1String("msgstr \""));
  if (!found) return false;
  QStringList header;
  // Skips the 8 characters of the opening msgstr and its quote, then drops the closing quote. For
  // an empty msgstr one quote is left, which gives an empty first line.
  const QStringView first = line.mid(8);
  header << TPoCatalogue::Unescape(first.chopped(first.isEmpty() ? 0 : 1));
  // Continuation lines go on until one does not begin with a quote. A line that is a lone quote
  // has no pair to strip and counts as empty.
  while (lines.Next(line) && line.startsWith(QLatin1Char('"'))) {
    header << TPoCatalogue::Unescape(line.size() >= 2 ? line.mid(1, line.size() - 2) : QStringView());
  }
  for (const QString& header_line : header) {
    for (const THeaderField& field : kHeaderFields) {
      const QLatin1String prefix(field.prefix);
      if (header_line.startsWith(prefix, Qt::CaseInsensitive)) {
        // Fields are matched at the start of a quoted line; when a field occurs twice, the later
        // value replaces the earlier.
        info.*field.field = TrimControls(header_line.mid(prefix.size()));
        break;
      }
    }
  }
  return true;
}

// Replaces the list, so pointers handed out by FindLanguage before this call are no longer valid.
// Files without a code, without a header or that cannot be read are left out silently.
void TLanguages::Load(const QString& folder, const QString& flagsFolder) {
  languages_.clear();
  flags_folder_ = flagsFolder;
  const QDir dir(folder);
  for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
    const QString code = CodeFromFileName(file.fileName());
    if (code.isEmpty()) continue;
    bool ok = false;
    const QString text = ReadTextFile(file.filePath(), &ok);
    if (!ok) continue;
    TLanguageInfo info;
    info.FileName = file.filePath();
    info.Code = code;
    if (!ReadHeader(text, info)) continue;
    if (!info.Country.isEmpty()) {
      // The country "DE" gives "de.png". Whether the picture exists is not checked here; BuildMenu
      // leaves out the icon if it cannot be read.
      info.FlagFile = QDir(flagsFolder).filePath(info.Country.toLower() + QStringLiteral(".png"));
    }
    languages_.push_back(info);
  }
  // Orders by language name, then country name, then code, ignoring case. Entries equal in all
  // three keep the order of their file names, thanks to the stable sort.
  std::stable_sort(languages_.begin(), languages_.end(), [](const TLanguageInfo& a, const TLanguageInfo& b) {
    for (auto field : {&TLanguageInfo::LanguageName, &TLanguageInfo::CountryName, &TLanguageInfo::Code}) {
      const int order = QString::compare(a.*field, b.*field, Qt::CaseInsensitive);
      if (order != 0) return order < 0;
    }
    return false;
  });
}

// The default and automatic choices are not catalogues, so they give null just as an unknown code
// does.
const TLanguageInfo* TLanguages::FindLanguage(const QString& code) const {
  if (code.compare(QLatin1String(kLanguageDefault), Qt::CaseInsensitive) == 0 ||
      code.compare(QLatin1String(kLanguageAutomatic), Qt::CaseInsensitive) == 0) {
    return nullptr;
  }
  for (const TLanguageInfo& info : languages_) {
    if (info.Code.compare(code, Qt::CaseInsensitive) == 0) return &info;
  }
  return nullptr;
}

// The first source that yields a code wins: the command line, then the language variable, then the
// system's list of languages.
TDetectedLanguage TLanguages::DetectLanguage(const QStringList& arguments, const QString& langVariable,
                                             const QStringList& uiLanguages) {
  TDetectedLanguage detected;
  for (qsizetype i = 0; i < arguments.size() && detected.FullCode.isEmpty(); ++i) {
    const QString& argument = arguments[i];
    if (argument.startsWith(QLatin1String("--LANG="), Qt::CaseInsensitive)) {
      // Takes what follows the 7 characters of "--LANG=". With nothing after it the code stays
      // empty and the search goes on.
      detected.FullCode = argument.mid(7);
    } else if (argument.compare(QLatin1String("--LANG"), Qt::CaseInsensitive) == 0 && i + 1 < arguments.size()) {
      detected.FullCode = arguments[i + 1];
    }
  }
  if (detected.FullCode.isEmpty()) {
    // The variable carries an encoding and a modifier on this platform
    // (de_DE.UTF-8@euro); the language code is what comes before them.
    QString lang = langVariable.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // "C" and "POSIX" name no language, so the system's list decides for them.
    if (lang != QLatin1String("C") && lang != QLatin1String("POSIX")) detected.FullCode = lang;
  }
  if (detected.FullCode.isEmpty() && !uiLanguages.isEmpty()) {
    // The system writes "de-DE" where catalogue names use "de_DE".
    detected.FullCode = QString(uiLanguages.first()).replace(QLatin1Char('-'), QLatin1Char('_'));
  }
  detected.ShortCode = ShortCodeOf(detected.FullCode);
  // A code without an underscore is its own short code: "de" gives "de" for both.
  if (detected.ShortCode.isEmpty()) detected.ShortCode = detected.FullCode;
  return detected;
}

// Returns the path of the catalogue in use, or an empty string when the texts are English. An
// empty code counts as automatic and an empty direction as AUTO.
QString TLanguages::Apply(const QString& folder, QString code, QString direction, const QStringList& arguments) {
  if (code.isEmpty()) code = QLatin1String(kLanguageAutomatic);
  if (direction.isEmpty()) direction = QStringLiteral("AUTO");
  if (code.compare(QLatin1String(kLanguageDefault), Qt::CaseInsensitive) == 0) {
    RemoveCatalogue();
    ApplyDirection(direction, QString());
    return QString();
  }
  QString full_code = code;
  QString short_code = ShortCodeOf(code);
  if (code.compare(QLatin1String(kLanguageAutomatic), Qt::CaseInsensitive) == 0) {
    const TDetectedLanguage detected =
        DetectLanguage(arguments, qEnvironmentVariable("LANG"), QLocale::system().uiLanguages());
    full_code = detected.FullCode;
    short_code = detected.ShortCode;
  }
  // The exact variant is preferred: "pt_BR" looks for "*.pt_BR.po" and falls back to "*.pt.po".
  QString file = FindCatalogue(folder, full_code);
  if (file.isEmpty()) file = FindCatalogue(folder, short_code);
  // A catalogue that cannot be read (not a regular file, over its cap)
  // leaves the texts English.
  if (file.isEmpty() || !InstallCatalogueFile(file)) {
    RemoveCatalogue();
    file.clear();
  }
  LoadToolkitCatalogue(folder, full_code, short_code);
  ApplyDirection(direction, full_code);
  return file;
}

// Appends to the menu without clearing it, so calling it twice on one menu doubles the entries. An
// empty current code checks "Autodetect"; a code with no entry leaves nothing checked.
void TLanguages::BuildMenu(QMenu* menu, const QString& currentCode) {
  const QString current = currentCode.isEmpty() ? QString::fromLatin1(kLanguageAutomatic) : currentCode;
  auto add_entry = [&](const QString& caption, const QString& code, const QString& flagFile) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(true);
    const bool is_current = code.compare(current, Qt::CaseInsensitive) == 0;
    action->setChecked(is_current);
    // The current entry gets no flag, which leaves its place to the check mark. For the others a
    // missing, oversized or unreadable picture means an entry with text alone.
    if (!is_current && !flagFile.isEmpty()) {
      // Read like the catalogues: a FIFO or a device named like a flag
      // must not hold up the window.
      QByteArray data;
      QString error;
      QPixmap flag;
      if (ReadRegularFile(flagFile, kMaxFlagBytes, data, error) && flag.loadFromData(data)) {
        action->setIcon(QIcon(flag));
      }
    }
    action->setData(code);
    QObject::connect(action, &QAction::triggered, action, [this, action, is_current, code] {
      // The check mark stays where it was until the next start.
      action->setChecked(is_current);
      if (OnLanguageSelected) OnLanguageSelected(code);
    });
  };
  add_entry(TranslateText("ulanguages.soriginalenglish", "Original (English)"), QLatin1String(kLanguageDefault),
            QString());
  // Without catalogues there is nothing to detect, so the English entry stands alone.
  if (!languages_.isEmpty()) {
    add_entry(TranslateText("ulanguages.sautodetect", "Autodetect"), QLatin1String(kLanguageAutomatic), QString());
    menu->addSeparator();
    for (const TLanguageInfo& info : languages_) add_entry(info.DisplayName(), info.Code, info.FlagFile);
  }
  // The entry appears only if the handler is set before the menu is built. It is tested again on
  // the click, because it may have been cleared since.
  if (OnHowToTranslate) {
    menu->addSeparator();
    QAction* how = menu->addAction(TranslateText("ulanguages.showtotranslate", "How to translate?"));
    QObject::connect(how, &QAction::triggered, how, [this] {
      if (OnHowToTranslate) OnHowToTranslate();
    });
  }
}
