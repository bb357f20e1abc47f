// Renders the main window with a post, the preferences dialog and the About
// box, the first two also with a dark desktop palette. With TESSARY_SHOTS_DIR
// set the pictures are saved there (the docs script uses it); in every run
// each window's controls must lie inside it and keep their text readable.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "frm_about.h"
#include "frm_prefs.h"
#include "gui_fixture.h"
#include "window_test_main.h"

using namespace tessary;
using namespace tessary::testing;

class TessaryShots : public QObject {
  Q_OBJECT

  static void Save(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("TESSARY_SHOTS_DIR");
    if (dir.isEmpty()) return;
    QVERIFY(w->grab().save(dir + QStringLiteral("/") + QString::fromLatin1(name)));
  }

  // Every visible button shows its whole caption, inside its window.
  static void CheckButtons(QWidget* w) {
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
      if (!b->isVisibleTo(w)) continue;
      const QRect in_window(b->mapTo(w, QPoint(0, 0)), b->size());
      QVERIFY2(w->rect().contains(in_window), qPrintable(b->text()));
      const int needed = b->fontMetrics().horizontalAdvance(b->text());
      QVERIFY2(needed <= b->width() - 4, qPrintable(b->text()));
    }
  }

 private slots:
  void cleanup() { QApplication::setPalette(QPalette()); }

  void mainWindow_data() { AddPaletteRows(); }

  void mainWindow() {
    QFETCH(bool, dark);
    UseRowPalette();
    MainFixture f;
    f.WriteWizardFiles();
    frmMain& w = f.Open();
    w.SetPostText(QStringLiteral(
        "[b]Tessary 0.9 released[/b]\r\n\r\nThe editor for [i]forum posts[/i]: select a word, press "
        "[u]B[/u], and it is wrapped in tags.\r\n\r\n[list]\r\n[*]URL and list prompts\r\n[*]Insert and Web "
        "menus\r\n[*]100-step undo\r\n[/list]\r\n\r\n[url=https://www.hollowbrook.example/]Read more[/url]"));
    QTest::qWait(20);
    CheckButtons(&w);
    Save(&w, dark ? "tessary-main-dark.png" : "tessary-main.png");
  }

  void preferences_data() { AddPaletteRows(); }

  void preferences() {
    QFETCH(bool, dark);
    UseRowPalette();
    TessarySettings settings;
    clsIniFile ini;
    ScriptedPrompts prompts;
    frmPrefs dialog(settings, ini, prompts);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CheckButtons(&dialog);
    Save(&dialog, dark ? "tessary-prefs-dark.png" : "tessary-prefs.png");
  }

  void about() {
    ScriptedPrompts prompts;
    frmAbout about(prompts);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    CheckButtons(&about);
    Save(&about, "tessary-about.png");
  }
};

WINDOW_TEST_MAIN(TessaryShots)
#include "shots.moc"
