// Translations: the language list read from a real Languages folder, the
// Language menu, applying a language at start-up, looking texts up by
// identifier and by English text, the shipped catalogues, and the German
// catalogue translating the main window.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "../hostile_files.h"
#include "../test_files.h"
#include "form_main.h"
#include "image_tool.h"
#include "languages.h"
#include "po_catalogue.h"
#include "store/settings.h"
#include "store/storage.h"
#include "translation_hook.h"
#include "window_test_main.h"
#include "window_test_support.h"

namespace {

// Builds the text of a PO file: the entry with the empty msgid is the catalogue's header. Callers
// pass header lines already quoted, each with an escaped line end, and put real line breaks
// between them but none after the last, since it is added here.
QByteArray Catalogue(const QByteArray& headerLines, const QByteArray& entries = QByteArray()) {
  return "# a comment\nmsgid \"\"\nmsgstr \"\"\n" + headerLines + "\n" + entries;
}

// Flattens a menu into one string per action, so a single comparison covers order, separators,
// check marks and flags. A checked entry without an icon reads "German - Deutsch [x]", one with an
// icon "French [flag]".
QStringList Entries(const QMenu& menu) {
  QStringList entries;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      entries << QStringLiteral("-");
    } else {
      entries << action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString()) +
                     (action->icon().isNull() ? QString() : QStringLiteral(" [flag]"));
    }
  }
  return entries;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase once before
// them. The tests share the folder written there and process-wide state: the installed catalogue,
// the LANG variable, TLanguages::Instance() and AppSettings(). A test that changes the catalogue
// or LANG relies on cleanup to undo it.
class LanguagesTest : public QObject {
  Q_OBJECT

 private:
  // Removed with its contents when the test object is destroyed, so no test needs to delete its
  // files.
  QTemporaryDir dir_;
  QString languages_;

  // Needs languages_ to be set: with an empty one the path would be relative to the working
  // directory.
  QString File(const QString& name) const { return QDir(languages_).filePath(name); }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    InitStorage(QStringLiteral("Storage.ini"), QStringLiteral("Quillmoor"), QStringLiteral("Scalora"), dir_.path());
    // Has to come before the first call of File, which builds its paths from this member.
    languages_ = dir_.filePath(QStringLiteral("Languages"));
    QVERIFY(QDir().mkpath(languages_ + QStringLiteral("/Flags")));
    QVERIFY(QDir().mkpath(languages_ + QStringLiteral("/sub")));
    using test_files::WriteFile;
    // Header names in any case; the value is trimmed of the escaped line end.
    QVERIFY(WriteFile(File("Scalora.de.po"),
                      Catalogue("\"x-language-name: German\\n\"\n\"X-Language-Name-Native: Deutsch\\n\"\n"
                                "\"X-COUNTRY: DE\\n\"\n\"X-Country-Name: Germany\\n\"\n\"X-Translators: Anna\\n\"",
                                "msgctxt \"tformmain.label_fit.caption\"\nmsgid \"Fitting method:\"\n"
                                "msgstr \"Methode:\"\n")));
    QVERIFY(WriteFile(File("de.po"), Catalogue("\"X-Language-Name: Nameless\\n\"")));
    // The only entry is "Stretch", so with this catalogue applied the fitting label still reads in
    // English; apply counts on that.
    QVERIFY(WriteFile(File("Xyz.pt.po"), Catalogue("\"X-Language-Name: Portuguese\\n\"\n\"X-Country: PT\\n\"",
                                                   "msgid \"Stretch\"\nmsgstr \"Esticar\"\n")));
    QVERIFY(WriteFile(File("App.fr.PO"), Catalogue("\"X-Language-Name: French\\n\"\n\"X-Country: FR\\n\"")));
    // A header without a language name: the entry is still listed, sorts as an empty name and is
    // shown by its code as "[zz]".
    QVERIFY(WriteFile(File("Anon.zz.po"), Catalogue("\"Language: zz\\n\"")));
    QVERIFY(WriteFile(File("NoHeader.es.po"), "msgid \"Stretch\"\nmsgstr \"Estirar\"\n"));
    QVERIFY(WriteFile(File("sub/Other.it.po"), Catalogue("\"X-Language-Name: Italian\\n\"")));
    QVERIFY(WriteFile(File("readme.txt"), "not a catalogue"));
    QImage flag(12, 8, QImage::Format_RGB32);
    flag.fill(Qt::blue);
    QVERIFY(flag.save(File("Flags/fr.png")));
    QVERIFY(flag.save(File("Flags/de.png")));
    // The file exists but is no picture, which separates "flag found" from "flag loaded": the
    // Portuguese entry must appear without an icon.
    QVERIFY(WriteFile(File("Flags/pt.png"), "broken picture"));
  }

  // Runs after each test function and, for data-driven ones, after each row. Without it the German
  // catalogue of one apply row would still translate the label in the next, and a LANG set by one
  // row would reach rows that leave it unset.
  void cleanup() {
    RemoveCatalogue();
    qunsetenv("LANG");
  }

  void languageList() {
    TLanguages languages;
    languages.Load(languages_, File("Flags"));
    QStringList codes;
    // Codes are collected in list order, so the comparison checks the sorting too: by name it is
    // "", French, German, Portuguese, which differs from the order of the codes.
    for (const TLanguageInfo& info : languages.Languages()) codes << info.Code;
    // Sorted by language name; the nameless one first. de.po has no code,
    // NoHeader.es.po no header, the subfolder is not searched.
    QCOMPARE(codes, (QStringList{"zz", "fr", "de", "pt"}));
    // The code is "de" from the file name; asking for "DE" shows that the search ignores case.
    const TLanguageInfo* german = languages.FindLanguage(QStringLiteral("DE"));
    QVERIFY(german != nullptr);
    QCOMPARE(german->LanguageName, QStringLiteral("German"));
    QCOMPARE(german->Country, QStringLiteral("DE"));
    QCOMPARE(german->CountryName, QStringLiteral("Germany"));
    QCOMPARE(german->Translators, QStringLiteral("Anna"));
    QCOMPARE(german->FlagFile, File("Flags/de.png"));
    // Both names are joined when the header gives a native one. Without it the language name
    // stands alone, as for French, and without either the code is put in brackets.
    QCOMPARE(german->DisplayName(), QStringLiteral("German - Deutsch"));
    QCOMPARE(languages.FindLanguage(QStringLiteral("zz"))->DisplayName(), QStringLiteral("[zz]"));
    QCOMPARE(languages.FindLanguage(QStringLiteral("zz"))->Language, QStringLiteral("zz"));
    QVERIFY(languages.FindLanguage(QStringLiteral("fr"))->DisplayName() == QStringLiteral("French"));
    // DEFAULT and AUTOMATIC are values of the language setting, not catalogues, so a search for
    // them finds nothing.
    QVERIFY(languages.FindLanguage(QStringLiteral("DEFAULT")) == nullptr);
    QVERIFY(languages.FindLanguage(QStringLiteral("AUTOMATIC")) == nullptr);
    QVERIFY(languages.FindLanguage(QStringLiteral("es")) == nullptr);
  }

  void codeFromFileName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("code") << "Scalora.de.po"
                          << "de";
    QTest::newRow("full code") << "Xyz.pt_BR.po"
                               << "pt_BR";
    QTest::newRow("upper-case extension") << "A.fr.PO"
                                          << "fr";
    // The code is the part between two dots: "de.po" has just a name and an extension, so "de"
    // does not count as one.
    QTest::newRow("no code part") << "de.po"
                                  << "";
    // A .pot file is a template without translations, so it yields no code even though the name
    // has a code part.
    QTest::newRow("not po") << "Scalora.de.pot"
                            << "";
  }

  void codeFromFileName() {
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(TLanguages::CodeFromFileName(name), code);
  }

  void menu() {
    TLanguages languages;
    languages.Load(languages_, File("Flags"));
    QString selected;
    int how_to = 0;
    // Both handlers are set before BuildMenu, because the help entry is added when its handler
    // exists; menuWithoutCatalogues checks the menu without one.
    languages.OnLanguageSelected = [&](const QString& code) { selected = code; };
    languages.OnHowToTranslate = [&] { ++how_to; };
    QMenu menu;
    languages.BuildMenu(&menu, QStringLiteral("DE"));
    // The current language is checked and has no flag; a flag that does not
    // load is left out.
    QCOMPARE(Entries(menu), (QStringList{"Original (English)", "Autodetect", "-", "[zz]", "French [flag]",
                                         "German - Deutsch [x]", "Portuguese", "-", "How to translate?"}));
    // Separators count as actions: 0 is Original, 1 Autodetect, 2 the separator, 3 "[zz]", 4
    // French and 5 German.
    menu.actions()[4]->trigger();
    QCOMPARE(selected, QStringLiteral("fr"));
    QVERIFY(!menu.actions()[4]->isChecked());  // the check mark stays where it was
    QVERIFY(menu.actions()[5]->isChecked());
    menu.actions()[0]->trigger();
    // The first entry reports the setting's word DEFAULT, not its label or an empty string, which
    // would mean automatic.
    QCOMPARE(selected, QStringLiteral("DEFAULT"));
    menu.actions().last()->trigger();
    QCOMPARE(how_to, 1);

    QMenu automatic;
    languages.BuildMenu(&automatic, QString());  // empty is "AUTOMATIC"
    QCOMPARE(Entries(automatic).mid(0, 2), (QStringList{"Original (English)", "Autodetect [x]"}));
  }

  // With no catalogue there is nothing to detect, so Autodetect goes too. The empty code means
  // automatic, whose entry is missing, and therefore nothing is checked in the first menu.
  void menuWithoutCatalogues() {
    TLanguages languages;
    languages.Load(dir_.filePath(QStringLiteral("no such folder")), QString());
    QVERIFY(languages.Languages().isEmpty());
    QMenu plain;
    languages.BuildMenu(&plain, QString());
    QCOMPARE(Entries(plain), QStringList{"Original (English)"});
    languages.OnHowToTranslate = [] {};
    QMenu with_help;
    languages.BuildMenu(&with_help, QStringLiteral("DEFAULT"));
    QCOMPARE(Entries(with_help), (QStringList{"Original (English) [x]", "-", "How to translate?"}));
  }

  // Columns: the language setting, the program's arguments, the LANG variable (empty leaves it
  // unset) and the file name of the catalogue that must be applied (empty for none).
  void apply_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected");
    QTest::newRow("code") << "de" << QStringList{} << ""
                          << "Scalora.de.po";
    // No catalogue has the code pt_BR, so the part before the underscore is tried and "pt" finds
    // Xyz.pt.po.
    QTest::newRow("short code") << "pt_BR" << QStringList{} << ""
                                << "Xyz.pt.po";
    QTest::newRow("no catalogue") << "xx_YY" << QStringList{} << ""
                                  << "";
    // An explicit DEFAULT wins over both the argument and the variable, although each names a
    // language that has a catalogue.
    QTest::newRow("default ignores the system") << "DEFAULT" << QStringList{"--LANG=de"} << "de_DE.UTF-8"
                                                << "";
    // The argument beats LANG, its name is matched in any case, and the picture's file name before
    // it is passed over.
    QTest::newRow("--LANG=") << "AUTOMATIC" << QStringList{"a.png", "--lang=pt_BR"} << "de_DE"
                             << "Xyz.pt.po";
    // Here the value is the argument after the switch. The empty setting acts as automatic,
    // otherwise the arguments would not be looked at.
    QTest::newRow("--LANG code") << "" << QStringList{"--LANG", "de"} << "pt_PT"
                                 << "Scalora.de.po";
    // Encoding and modifier are cut off first: "pt_BR.UTF-8@euro" becomes pt_BR, which then falls
    // back to pt.
    QTest::newRow("LANG variable") << "automatic" << QStringList{} << "pt_BR.UTF-8@euro"
                                   << "Xyz.pt.po";
  }

  void apply() {
    QFETCH(QString, code);
    QFETCH(QStringList, arguments);
    QFETCH(QString, lang);
    QFETCH(QString, expected);
    if (!lang.isEmpty()) qputenv("LANG", lang.toUtf8());
    const QString file = TLanguages::Instance().Apply(languages_, code, QString(), arguments);
    // Apply returns a path, or an empty string when nothing was applied; the file name of an empty
    // path is empty as well, so one comparison serves both.
    QCOMPARE(QFileInfo(file).fileName(), expected);
    const QString fit = TranslateText("tformmain.label_fit.caption", "Fitting method:");
    // The German catalogue alone has this label. A Portuguese row therefore expects the English
    // text although a catalogue is installed.
    QCOMPARE(fit, expected == "Scalora.de.po" ? QStringLiteral("Methode:") : QStringLiteral("Fitting method:"));
  }

  // Whatever stands in place of a catalogue is left out of the list and
  // never applied: the texts stay English, and both end at once. The
  // toolkit's catalogue then comes from the system's folder.
  void hostileCataloguesAreLeftOut() {
    for (const hostile_files::THostileCase& c : hostile_files::Cases()) {
      QTemporaryDir dir;
      const QString folder = dir.filePath(QStringLiteral("Languages"));
      QVERIFY(QDir().mkpath(folder));
      // A good catalogue beside the bad one shows that one unreadable file does not end the
      // loading of the rest.
      QVERIFY(test_files::WriteFile(folder + QStringLiteral("/Good.fr.po"),
                                    Catalogue("\"X-Language-Name: French\\n\"\n\"X-Country: FR\\n\"")));
      QVERIFY2(hostile_files::Make(c.kind, folder + QStringLiteral("/Bad.de.po"), kMaxCatalogueBytes), c.label);
      // The toolkit's own catalogue, looked for beside ours first.
      QVERIFY2(hostile_files::Make(c.kind, folder + QStringLiteral("/qt/qtbase_de.qm"), kMaxCatalogueBytes), c.label);
      QVERIFY2(hostile_files::Make(c.kind, folder + QStringLiteral("/Flags/fr.png"), 1 << 20), c.label);
      // Started after the files are made, so the limit below covers reading them and not creating
      // them.
      QElapsedTimer clock;
      clock.start();
      TLanguages languages;
      languages.Load(folder, folder + QStringLiteral("/Flags"));
      QCOMPARE(languages.Languages().size(), 1);
      QCOMPARE(languages.Languages()[0].Code, QStringLiteral("fr"));
      QMenu menu;
      languages.BuildMenu(&menu, QStringLiteral("de"));
      // The current code "de" matches no listed language, so no entry is checked, and French has
      // lost its flag because the picture was replaced too.
      QCOMPARE(Entries(menu), (QStringList{"Original (English)", "Autodetect", "-", "French"}));
      QCOMPARE(TLanguages::Instance().Apply(folder, QStringLiteral("de"), QString(), {}), QString());
      QCOMPARE(TranslateText("tformmain.label_fit.caption", "Fitting method:"), QStringLiteral("Fitting method:"));
      QVERIFY2(clock.elapsed() < 5000, c.label);
    }
  }

  // With no argument and LANG empty or "C", which names no language, the list of interface
  // languages decides. "fr-CA" becomes fr_CA in full and fr in short; "de" has no country, so both
  // codes are the same.
  void detectLanguage() {
    const TDetectedLanguage ui = TLanguages::DetectLanguage({}, QString(), {QStringLiteral("fr-CA")});
    QCOMPARE(ui.FullCode, QStringLiteral("fr_CA"));
    QCOMPARE(ui.ShortCode, QStringLiteral("fr"));
    const TDetectedLanguage c = TLanguages::DetectLanguage({}, QStringLiteral("C"), {QStringLiteral("de")});
    QCOMPARE(c.FullCode, QStringLiteral("de"));
    QCOMPARE(c.ShortCode, QStringLiteral("de"));
  }

  void lookup() {
    const QByteArray text =
        "msgid \"\"\nmsgstr \"\"\n\"Language: xx\\n\"\n\n"
        "msgctxt \"tformmain.label_fit.caption\"\nmsgid \"Fitting method:\"\nmsgstr \"By id\"\n\n"
        "msgid \"Stretch\"\nmsgstr \"\"\n\"Str\"\n\"etch\\\"ed\\\"\\n\"\n\n"
        "#, fuzzy\nmsgctxt \"fmain.sfuzzy\"\nmsgid \"Fuzzy\"\nmsgstr \"Unsure\"\n\n"
        "#, c-format, badformat\nmsgid \"Bad %s\"\nmsgstr \"Mauvais %d %d\"\n\n"
        "msgctxt \"fmain.sempty\"\nmsgid \"Empty\"\nmsgstr \"\"\n";
    // Written beside the Languages folder rather than into it, so the language list the other
    // tests load stays as it was.
    QVERIFY(test_files::WriteFile(dir_.filePath("lookup.xx.po"), text));
    InstallCatalogueFile(dir_.filePath("lookup.xx.po"));
    // By identifier, compared in lower case.
    QCOMPARE(TranslateText("TFORMMAIN.LABEL_FIT.CAPTION", "Fitting method:"), QStringLiteral("By id"));
    // An identifier the catalogue lacks: by the English text.
    QCOMPARE(TranslateText("tformmain.other.caption", "Fitting method:"), QStringLiteral("By id"));
    QCOMPARE(TranslateText("tformmain.other.caption", "Not listed"), QStringLiteral("Not listed"));
    // The identifier is not in the catalogue, so the entry without a context is found by its
    // English text. Its pieces "", "Str" and "etch\"ed\"\n" are joined and unescaped into
    // Stretch"ed" and a line break.
    QCOMPARE(TranslateText("uimagetools.sfitstretch", "Stretch"), QStringLiteral("Stretch\"ed\"\n"));
    // A fuzzy entry is an unconfirmed translation and is passed over, even though its identifier
    // matches.
    QCOMPARE(TranslateText("fmain.sfuzzy", "Fuzzy"), QStringLiteral("Fuzzy"));
    // The translation has two %d where the English has one %s; formatting with it would read
    // arguments that were not passed, so the English text stays.
    QCOMPARE(TranslateText("fmain.sbad", "Bad %s"), QStringLiteral("Bad %s"));
    // An empty msgstr means untranslated: the English text is returned, not a blank label.
    QCOMPARE(TranslateText("fmain.sempty", "Empty"), QStringLiteral("Empty"));
    QCOMPARE(GetImageFitDisplayName(fitStretch), QStringLiteral("Stretch\"ed\"\n"));
    RemoveCatalogue();
    QCOMPARE(TranslateText("TFORMMAIN.LABEL_FIT.CAPTION", "Fitting method:"), QStringLiteral("Fitting method:"));
  }

  void restartMessage() {
    // RestartMessage is given just a code, so the names and translators must already be in the
    // shared instance.
    TLanguages::Instance().Load(languages_, File("Flags"));
    QCOMPARE(TFormMain::RestartMessage(QStringLiteral("de")),
             QStringLiteral("You have selected a different language.\n\nPlease restart the application.\n\n"
                            "Language: German - Deutsch\nTranslators: Anna"));
    // The French header names no translators, and the whole line is left out rather than shown
    // empty.
    QCOMPARE(TFormMain::RestartMessage(QStringLiteral("fr")),
             QStringLiteral("You have selected a different language.\n\nPlease restart the application.\n\n"
                            "Language: French"));
  }

  void shippedCataloguesAreComplete() {
    const QString folder = QStringLiteral(SCALORA_DATA) + QStringLiteral("/Languages");
    const QList<TPoEntry> pot = TPoCatalogue::Parse(ReadTextFile(folder + QStringLiteral("/scalora.pot")));
    // Guards the loop below: a template that could not be read would give no entries, and the
    // checks would pass without comparing anything.
    QVERIFY(pot.size() > 100);
    TLanguages languages;
    languages.Load(folder, folder + QStringLiteral("/Flags"));
    // Has to be raised when a catalogue is added to the shipped folder.
    QCOMPARE(languages.Languages().size(), 2);
    for (const TLanguageInfo& info : languages.Languages()) {
      QVERIFY(QFile::exists(info.FlagFile));
      QVERIFY(!info.Translators.isEmpty());
      QHash<QString, QString> texts;
      for (const TPoEntry& entry : TPoCatalogue::Parse(ReadTextFile(info.FileName))) texts[entry.Context] = entry.Text;
      for (const TPoEntry& entry : pot) {
        // The header has an empty msgid and is no text to translate.
        if (entry.Id.isEmpty()) continue;
        // value() gives an empty string for a context that is not there, so a missing entry and an
        // untranslated one both fail here, named by language and context.
        QVERIFY2(!texts.value(entry.Context).isEmpty(), qPrintable(info.Code + ": " + entry.Context));
        // Every placeholder of the English text is kept.
        QCOMPARE(texts.value(entry.Context).count(QStringLiteral("%s")), entry.Id.count(QStringLiteral("%s")));
        QCOMPARE(texts.value(entry.Context).count(QStringLiteral("%d")), entry.Id.count(QStringLiteral("%d")));
      }
    }
  }

  void germanCatalogueTranslatesTheWindow() {
    const QString folder = QStringLiteral(SCALORA_DATA) + QStringLiteral("/Languages");
    // Starts from default settings, so values left by earlier code do not decide what the window
    // shows.
    AppSettings().SetDefaults();
    AppSettings().LanguageCode = QStringLiteral("de");
    // The catalogue has to be in place before the window is built, since the texts are checked
    // right after construction.
    QVERIFY(TLanguages::Instance().Apply(folder, AppSettings().LanguageCode, QString(), {}).endsWith("scalora.de.po"));
    window_test::TScriptedPrompter prompter;
    window_test::TRecordingServices services;
    {
      // The window holds pointers to the prompter and the services, which are declared outside
      // this block and so outlive it.
      TFormMain window(&prompter, &services);
      QCOMPARE(window.Label_Fit->text(), QStringLiteral("Einpassungsmethode:"));
      QCOMPARE(window.Label_Width->text(), QStringLiteral("Breite (px):"));
      QCOMPARE(window.ActionProcessImages->text(), QStringLiteral("Bilder verarbeiten"));
      QCOMPARE(window.ComboBox_Fit->itemText(0), QStringLiteral("Strecken"));
      QCOMPARE(window.ComboBox_JpegQuality->itemText(0), QStringLiteral("10 (Beste)"));
      QCOMPARE(window.PopupMenu_Tags->actions()[0]->text(), QStringLiteral("Dateiname (%FILE%)"));
    }
    // The toolkit's own texts come from its German catalogue when installed.
    const QString qt_catalogue = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    // This file belongs to the system's Qt installation, so its absence gives a warning instead of
    // a failure.
    if (QFile::exists(qt_catalogue)) {
      QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    } else {
      qWarning("qt6-translations-l10n is not installed: the toolkit's own texts stay English");
    }
  }
};

WINDOW_TEST_MAIN(LanguagesTest)
#include "languages_test.moc"
