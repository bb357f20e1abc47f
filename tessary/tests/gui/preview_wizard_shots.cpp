// Renders the integrated preview of a post that uses every tag, and the form
// entry wizard filled in. With TESSARY_SHOTS_DIR set the pictures are saved
// there (docs/tessary-preview-wizard-shots.sh uses it); in every run the
// wizard's controls must lie inside its window and show their whole text.
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QPlainTextEdit>

#include "frm_news.h"
#include "gui_fixture.h"
#include "post_wizard.h"
#include "program_folder.h"
#include "window_test_main.h"

using namespace tessary;
using namespace tessary::testing;

// Drives the real main window and the wizard form through the shared fixture, with one test for
// the preview and one for the wizard. Both first bring a window into a settled state by clicks or
// keys, then check it, and call Save() last. A failed check ends the test function at once, so no
// picture is taken of a window that did not pass.
class TessaryPreviewWizardShots : public QObject {
  Q_OBJECT

  static void Save(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("TESSARY_SHOTS_DIR");
    if (dir.isEmpty()) return;
    // QVERIFY returns from Save() alone; the test is still recorded as failed, but its caller
    // would run on.
    QVERIFY(w->grab().save(dir + QStringLiteral("/") + QString::fromLatin1(name)));
  }

 private slots:
  void integratedPreview() {
    MainFixture f;
    QImage picture(120, 48, QImage::Format_RGB32);
    picture.fill(QColor(0x3a, 0x4f, 0x6c));
    // Squares of 12 pixels give 10 by 4 fields, the top left one light: x = 13, y = 0 gives 1 + 0,
    // which is odd and keeps the dark fill.
    for (int x = 0; x < 120; ++x)
      for (int y = 0; y < 48; ++y)
        if ((x / 12 + y / 12) % 2 == 0) picture.setPixelColor(x, y, QColor(0xeb, 0xdc, 0xd1));
    QVERIFY(picture.save(f.Path(QStringLiteral("sample.png"))));
    frmMain& w = f.Open();
    w.resize(760, 620);
    w.SetPostText(QStringLiteral(
        "[size=7][b]Every tag in one post[/b][/size]\r\n"
        "[B]Bold[/B], [i]italic[/i] and [u]underlined[/u]; [color=red]red[/color], [color=blue]blue[/color] "
        "and [font=Courier]Courier[/font] text in [size=1]small[/size] and [size=14]large[/size] sizes.\r\n"
        "[url=http://www.example.com/]A link with its own text[/url], [url]http://www.example.com/plain[/url] "
        "and [email]editor@example.com[/email].\r\n"
        "[img]sample.png[/img]\r\n"
        "[quote]A quoted reply keeps its own block.[/quote]"
        "[code]int main() {\r\n  return 0;\r\n}[/code]"
        "[list]\r\n[*]First item\r\n[*]Second item\r\n[/list]"
        "Unknown tags such as [spoiler]this[/spoiler] stay as they are."));
    QTest::mouseClick(Button(w, "cmdPreview"), Qt::LeftButton);
    QTRY_VERIFY(w.IsPreviewShowing());
    // Page and images arrive through the event loop, so both conditions are polled; a grab taken
    // earlier could lack the sample picture.
    QTRY_VERIFY(!Browser(w)->IsLoading() && Browser(w)->PendingImages() == 0);
    QTest::qWait(100);
    QVERIFY(Browser(w)->toPlainText().contains(QStringLiteral("Every tag in one post")));
    Save(&w, "tessary-preview.png");
  }

  void formEntryWizard() {
    MainFixture f;
    frmMain& w = f.Open();
    frmNews news(w, LoadWizardFiles(f.Path(kPostwizTagsFile), f.Path(kPostwizTemplateFile)), &w);
    news.show();
    news.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&news));
    QTest::keyClicks(Field(news, 0), QStringLiteral("A fine site for woodworkers"));
    QTest::keyClicks(Field(news, 1), QStringLiteral("www"));
    QTest::keyClicks(Field(news, 1), QStringLiteral(".example.com/articles/dovetails"));
    QTest::keyClicks(Field(news, 4), QStringLiteral("http://www.example.com/img/joint.png"));
    QTest::keyClicks(Field(news, 5), QStringLiteral("Clear photographs and measured drawings."));
    QTest::keyClicks(Field(news, 6), QStringLiteral("9"));
    QCOMPARE(Field(news, 2)->toPlainText(), QStringLiteral("Example"));
    // The offscreen grab draws every box's caret; the picture shows none.
    for (QPlainTextEdit* box : Fields(news)) box->setCursorWidth(0);
    for (QPushButton* b : news.findChildren<QPushButton*>()) {
      // Mapped to the form's coordinates, since a button's own position is relative to its direct
      // parent.
      QVERIFY2(news.rect().contains(QRect(b->mapTo(&news, QPoint(0, 0)), b->size())), qPrintable(b->text()));
      // Four pixels are kept for the frame: a button 80 wide may hold a caption of up to 76.
      QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->width() - 4, qPrintable(b->text()));
    }
    for (int i = 0; i < Fields(news).size(); ++i) {
      const QLabel* label = FieldCaption(news, i);
      QVERIFY2(label->x() >= 0, qPrintable(label->text()));
      QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
    }
    Save(&news, "tessary-wizard.png");
  }
};

WINDOW_TEST_MAIN(TessaryPreviewWizardShots)
#include "preview_wizard_shots.moc"
