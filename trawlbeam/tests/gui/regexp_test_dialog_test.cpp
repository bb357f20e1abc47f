// The expression test dialog with a sample of one megabyte on one line and
// no spaces, pasted as a user would: the box takes it and the window goes on
// answering (breaking such a line inside its one word took minutes), and
// "Tester" searches all of it.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>

#include "gui_sandbox.h"
#include "wizards/regexp_test_dialog.h"
#include "window_test_main.h"

class RegExpTestDialogTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir settingsDir_;

 private slots:
  void initTestCase() { PointSettingsAt(settingsDir_.path()); }

  void aPastedMegabyteLineIsTakenAndSearchedWhole() {
    RecordingPrompter prompter;
    CRegExpTestDialog dialog(prompter);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString line = QString(1'000'000, QLatin1Char('a')) + QStringLiteral("FIN");
    QApplication::clipboard()->setText(line);
    dialog.sampleEdit->setFocus();

    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(dialog.sampleEdit, Qt::Key_V, Qt::ControlModifier);
    dialog.sampleEdit->repaint();
    QApplication::processEvents();
    // A hang guard, not a speed goal: before, this took minutes.
    QVERIFY2(timer.elapsed() < 30'000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(dialog.sampleEdit->toPlainText().size(), line.size());
    // The line is not broken inside its word: the box scrolls sideways.
    QVERIFY(dialog.sampleEdit->horizontalScrollBar()->maximum() > 0);

    dialog.expressionEdit->setText(QStringLiteral("FIN"));
    QTest::mouseClick(dialog.testButton, Qt::LeftButton);
    QCOMPARE(dialog.resultEdit->toPlainText(),
             QStringLiteral("Expression was found in text.\nExpression start: 1000000\nExpression length: 3"));
    QVERIFY(prompter.messages.isEmpty());
  }

  // Samples of ordinary words still wrap at the box's width.
  void ordinaryWordsStillWrap() {
    RecordingPrompter prompter;
    CRegExpTestDialog dialog(prompter);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QString words;
    for (int i = 0; i < 200; ++i) words += QStringLiteral("mot%1 ").arg(i);
    dialog.sampleEdit->setPlainText(words);
    QApplication::processEvents();
    QCOMPARE(dialog.sampleEdit->horizontalScrollBar()->maximum(), 0);
    QVERIFY(dialog.sampleEdit->document()->firstBlock().layout()->lineCount() > 3);
  }
};

WINDOW_TEST_MAIN(RegExpTestDialogTest)
#include "regexp_test_dialog_test.moc"
