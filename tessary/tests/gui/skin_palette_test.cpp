// The skin's colours with the desktop's palette, light and dark: every
// control whose background the skin sets shows text that can be read on it,
// the skin's own text colours are kept, and what the skin leaves to the
// system follows the palette.
#include <QLineEdit>
#include <QTest>

#include "frm_news.h"
#include "frm_prefs.h"
#include "gui_fixture.h"
#include "skin.h"
#include "window_test_main.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// The palette roles of a widget's background and text, as the skin fills them.
std::pair<QPalette::ColorRole, QPalette::ColorRole> Roles(const QWidget* w) {
  if (w->inherits("QAbstractScrollArea") || w->inherits("QLineEdit")) return {QPalette::Base, QPalette::Text};
  if (w->inherits("QPushButton")) return {QPalette::Button, QPalette::ButtonText};
  return {QPalette::Window, QPalette::WindowText};
}

// Every skinned widget with a background and text: its text reads (4.5:1).
void CheckReadable(QWidget* root) {
  int checked = 0;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    const QString role = SkinRole(w);
    if (role.isEmpty() || qobject_cast<SkinShape*>(w) || qobject_cast<SkinLine*>(w)) continue;
    if (role == QLatin1String("SkinHeaderF") || role == QLatin1String("SkinOutline")) continue;
    const auto [back, text] = Roles(w);
    const QColor b = w->palette().color(QPalette::Active, back);
    const QColor t = w->palette().color(QPalette::Active, text);
    QVERIFY2(ContrastRatio(b, t) >= 4.5, qPrintable(QStringLiteral("%1 %2 (%3): %4 on %5")
                                                        .arg(QString::fromLatin1(w->metaObject()->className()),
                                                             w->objectName(), role, t.name(), b.name())));
    // Disabled text still looks disabled.
    if (w->inherits("QPushButton")) QVERIFY(w->palette().color(QPalette::Disabled, text) != t);
    ++checked;
  }
  QVERIFY(checked > 0);
}

}  // namespace

class TessarySkinPalette : public QObject {
  Q_OBJECT

  QPalette original_;

 private slots:
  void initTestCase() { original_ = QApplication::palette(); }
  void cleanup() { QApplication::setPalette(original_); }

  void windowsReadWithLightAndDarkPalettes_data() { AddPaletteRows(); }

  void windowsReadWithLightAndDarkPalettes() {
    QFETCH(bool, dark);
    UseRowPalette();
    MainFixture f;
    f.WriteWizardFiles();
    frmMain& w = f.Open();
    CheckReadable(&w);
    // The text area is left to the system by default: it follows the palette.
    QCOMPARE(Post(w)->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    QCOMPARE(Post(w)->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
    // The skin's light tag buttons get dark text under a dark palette.
    const QColor bold_text = Button(w, "cmdBold")->palette().color(QPalette::ButtonText);
    QCOMPARE(bold_text, dark ? QColor(Qt::black) : QApplication::palette().color(QPalette::ButtonText));

    TessarySettings settings = w.Settings();
    ScriptedPrompts prompts;
    clsIniFile ini = f.Ini();
    frmPrefs dialog(settings, ini, prompts);
    CheckReadable(&dialog);
  }

  void readableTextKeepsTheSkinsColoursAndFixesSystemOnes_data() {
    QTest::addColumn<qint64>("text");  // stored colour value
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("expected");
    const QColor light(0xEE, 0xF2, 0xF7);
    // The dark palette's button text is light grey.
    QTest::newRow("skin's own light text is kept") << qint64(0xEEEEEE) << light << QColor(0xEE, 0xEE, 0xEE);
    QTest::newRow("system light text on light")
        << qint64(SystemColour(kSysButtonTextIndex)) << light << QColor(Qt::black);
    QTest::newRow("system light text on dark")
        << qint64(SystemColour(kSysButtonTextIndex)) << QColor(0x20, 0x20, 0x40) << QColor(0xEE, 0xEE, 0xEE);
    QTest::newRow("system text on red text boxes")
        << qint64(SystemColour(kSysWindowTextIndex)) << QColor(255, 0, 0) << QColor(Qt::black);
    QTest::newRow("system text on dark blue")
        << qint64(SystemColour(kSysWindowTextIndex)) << QColor(0, 0, 0x60) << QColor(0xEE, 0xEE, 0xEE);
  }

  void readableTextKeepsTheSkinsColoursAndFixesSystemOnes() {
    QFETCH(qint64, text);
    QFETCH(QColor, background);
    QFETCH(QColor, expected);
    QCOMPARE(ReadableText(static_cast<ColourValue>(text), background, DarkPalette()), expected);
  }

  void buttonAreaSwatchShowsItsSampleWord() {
    TessarySettings settings;
    clsIniFile ini;
    ScriptedPrompts prompts;
    frmPrefs dialog(settings, ini, prompts);
    QLineEdit* swatch = Accessible<QLineEdit>(dialog, "Button Area colors");
    auto ratio = [&] {
      return ContrastRatio(swatch->palette().color(QPalette::Base), swatch->palette().color(QPalette::Text));
    };
    QVERIFY(ratio() >= 4.5);
    QCOMPARE(swatch->palette().color(QPalette::Base), QColor(0xBC, 0xD0, 0xED));
    prompts.colour_answers.enqueue(QColor(0x20, 0x20, 0x20));
    QTest::mouseClick(Accessible<QPushButton>(dialog, "Button Area background color"), Qt::LeftButton);
    QCOMPARE(swatch->palette().color(QPalette::Base), QColor(0x20, 0x20, 0x20));
    QVERIFY(ratio() >= 4.5);
    QTest::mouseClick(Button(dialog, "cmdDefault"), Qt::LeftButton);
    QVERIFY(ratio() >= 4.5);
    // Only the background is stored for the button area.
    QCOMPARE(dialog.SwatchScheme().button_b, ColourValue(0xEDD0BC));
  }
};

WINDOW_TEST_MAIN(TessarySkinPalette)
#include "skin_palette_test.moc"
