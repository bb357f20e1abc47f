// TLanguages: the translation catalogues in the "Languages" folder beside
// the program, the language applied at start-up and the "Language" menu.
//
// A catalogue is a PO file named "<anything>.<code>.po"; its header names
// the language and country for the menu. Applying a language loads the
// program's catalogue (by the full code, else the part before "_") into the
// one global catalogue every text is looked up in, plus the toolkit's own
// catalogue for the standard dialog buttons. That happens once, before any
// window exists; a choice in the menu is only stored and takes effect at
// the next start.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;

struct TLanguageInfo {
  QString FileName;
  QString Code;
  QString FlagFile;
  QString Country;
  QString CountryName;
  QString Language;
  QString LanguageName;
  QString LanguageNameNative;
  QString Translators;

  // "Name - Native name", "Name", or "[code]" without a name.
  QString DisplayName() const;
};

inline constexpr char kLanguageDefault[] = "DEFAULT";
inline constexpr char kLanguageAutomatic[] = "AUTOMATIC";

// The system's language as a full code (de_DE) and a short code (de).
struct TDetectedLanguage {
  QString FullCode;
  QString ShortCode;
};

class TLanguages {
 public:
  // The program's one instance.
  static TLanguages& Instance();

  // Reads the header of every "*.po" directly in `folder` and lists the
  // catalogues sorted by language name, country name and code.
  void Load(const QString& folder, const QString& flagsFolder);
  const QList<TLanguageInfo>& Languages() const { return languages_; }
  // The record of a listed language; null for "DEFAULT", "AUTOMATIC" and
  // codes without a catalogue.
  const TLanguageInfo* FindLanguage(const QString& code) const;

  // Applies the language for the settings' language and direction codes
  // (empty means "AUTOMATIC" and "AUTO"). `arguments` are the program's
  // arguments, read for "--LANG". Returns the catalogue file used, or
  // empty when the texts stay English.
  QString Apply(const QString& folder, QString code, QString direction, const QStringList& arguments);

  // Fills `menu`: "Original (English)"; with catalogues "Autodetect", a
  // separator and the languages; with OnHowToTranslate a separator and
  // "How to translate?". `currentCode` carries the check mark.
  void BuildMenu(QMenu* menu, const QString& currentCode);

  std::function<void(const QString& code)> OnLanguageSelected;
  std::function<void()> OnHowToTranslate;

  // The header fields of a catalogue text; false without a header entry.
  static bool ReadHeader(QStringView text, TLanguageInfo& info);
  // The code of a catalogue file name ("Xyz.pt_BR.po" -> "pt_BR"); empty
  // when the name is not one of a catalogue.
  static QString CodeFromFileName(const QString& fileName);
  static TDetectedLanguage DetectLanguage(const QStringList& arguments, const QString& langVariable,
                                          const QStringList& uiLanguages);

 private:
  QList<TLanguageInfo> languages_;
  QString flags_folder_;
};

// Installs the catalogue as the program's translator (see translation_hook.h);
// false, with nothing changed, when it cannot be read. Called once at
// start-up, before windows and worker threads exist.
bool InstallCatalogueFile(const QString& fileName);
void RemoveCatalogue();
