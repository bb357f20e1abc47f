// Pictures of a search window's criteria form with each page, and of
// "Dossiers multiples", at their template size and enlarged. Run with
// TRAWLBEAM_SHOTS_DIR set (docs/make-trawlbeam-shots.sh) to save them as
// PNG files; without it the pictures are only rendered, and the test checks
// that the form's right-hand controls neither overlap nor clip their texts.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/child_frame.h"
#include "criteria/criteria_sheet.h"
#include "gui_sandbox.h"
#include "layout/layout_dialog_units.h"
#include "layout/layout_fit.h"
#include "dialogs/multiple_folders_dlg.h"
#include "document/quorvel_doc.h"
#include "document/quorvel_view.h"
#include "criteria/search_for_view.h"
#include "store/settings_store.h"
#include "window_test_main.h"

class CriteriaShotsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void searchWindowPages_data();
  void searchWindowPages();
  void multipleFolders();

 private:
  void Save(QWidget* widget, const QString& name);

  QTemporaryDir settingsDir_;
  QString shotsDir_;
  RecordingPrompter prompter_;
};

void CriteriaShotsTest::initTestCase() {
  QVERIFY(settingsDir_.isValid());
  PointSettingsAt(settingsDir_.path());
  shotsDir_ = qEnvironmentVariable("TRAWLBEAM_SHOTS_DIR");
}

void CriteriaShotsTest::Save(QWidget* widget, const QString& name) {
  QApplication::processEvents();
  const QPixmap picture = widget->grab();
  QVERIFY(!picture.isNull());
  if (!shotsDir_.isEmpty()) QVERIFY(picture.save(QDir(shotsDir_).filePath(name + QStringLiteral(".png"))));
}

void CriteriaShotsTest::searchWindowPages_data() {
  QTest::addColumn<bool>("expert");
  QTest::addColumn<int>("tab");
  QTest::addColumn<QString>("name");
  QTest::newRow("basic") << false << 0 << "trawlbeam-criteria-basic";
  QTest::newRow("advanced") << true << 0 << "trawlbeam-criteria-advanced";
  QTest::newRow("options") << true << 1 << "trawlbeam-criteria-options";
}

void CriteriaShotsTest::searchWindowPages() {
  QFETCH(bool, expert);
  QFETCH(int, tab);
  QFETCH(QString, name);

  settings::Write(settings::kExpertUser, expert);
  auto doc = std::make_unique<CQuorvelDoc>(prompter_);
  doc->Edited().namePattern = QStringLiteral("*.txt;*.md");
  doc->Edited().containingText = QStringLiteral("TODO");
  doc->Edited().containingEnabled = true;
  CChildFrame frame(std::move(doc));
  auto* form = static_cast<CSearchForView*>(frame.CriteriaPane()->Widget());
  form->Sheet()->Tabs()->setCurrentIndex(tab);

  // The template size (the form's own width), then a wider window.
  const QSize formSize = form->sizeHint();
  frame.resize(formSize.width(), formSize.height() * 3);
  frame.show();
  QVERIFY(QTest::qWaitForWindowExposed(&frame));
  Save(&frame, name);

  // The right-hand controls of the form fit their texts and stay apart.
  const QList<QWidget*> column = {form->ExpertBox(), form->StartButton(), form->StopButton()};
  for (int i = 0; i < column.size(); ++i) {
    auto* push = qobject_cast<QPushButton*>(column[i]);
    const int needed = push ? PushButtonTextWidth(push) : column[i]->sizeHint().width();
    QVERIFY2(needed <= column[i]->width() + 1, qPrintable(column[i]->accessibleName()));
    if (i > 0) QVERIFY(!column[i]->geometry().intersects(column[i - 1]->geometry()));
  }
  QVERIFY(form->Sheet()->geometry().right() < form->ExpertBox()->geometry().left());

  frame.resize(formSize.width() * 2, formSize.height() * 4);
  Save(&frame, name + QStringLiteral("-wide"));
  QVERIFY(form->Sheet()->geometry().right() < form->ExpertBox()->geometry().left());
}

void CriteriaShotsTest::multipleFolders() {
  CMultipleFoldersDlg dialog(prompter_, QStringList{QStringLiteral("/home/"), QStringLiteral("/srv/projets/"),
                                                    QStringLiteral("/mnt/archives/2024/")});
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  Save(&dialog, QStringLiteral("trawlbeam-multiple-folders"));
  dialog.resize(dialog.size() * 3 / 2);
  Save(&dialog, QStringLiteral("trawlbeam-multiple-folders-wide"));
}

WINDOW_TEST_MAIN(CriteriaShotsTest)
#include "criteria_shots_test.moc"
