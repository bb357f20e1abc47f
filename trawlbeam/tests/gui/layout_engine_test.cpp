// The resizable layout: the layout rule parser and the arithmetic as
// tables, the size rules of each window kind, and the tag boxes on real
// widgets.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "layout/layout_dialog_units.h"
#include "layout/layout_geometry.h"
#include "layout/layout_spec.h"
#include "window_test_main.h"

// Checks a layout engine from its text rules up to live windows. Table rows first pin how a rule
// string becomes flags and factors, then how such a parsed rule turns a control's template
// rectangle into a new one for a given window size. The registry tests cover which sizes are
// accepted before any widget is involved. The widget tests build a window at its template size,
// let InitDialog() record that state, then show and resize it and compare child geometry. Children
// therefore have to be created and placed before InitDialog() runs.
Q_DECLARE_METATYPE(LayoutRect)

class LayoutEngineTest : public QObject {
  Q_OBJECT

 private slots:
  void parse_data();
  void parse();
  void arithmetic_data();
  void arithmetic();
  void registeringAgainOnlyReplacesTheLayoutRule();
  void sizeRules();
  void tagsOnRealWidgets();
  void sheetGetsItsTwoTags();
  void topLevelDialogCannotShrinkBelowItsTemplate();
  void dialogUnitsFollowTheFont();
};

void LayoutEngineTest::parse_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<int>("flags");
  QTest::addColumn<float>("xFactor");
  QTest::addColumn<float>("widthFactor");

  // Each row lists the rule text, whether it parses, the flag bits and two factors. The rows
  // together give CX 0x1, CY 0x2, X 0x4 and Y 0x8; a factor not written in brackets stays 1.
  QTest::newRow("X") << "X" << true << 0x0004 << 1.0f << 1.0f;
  QTest::newRow("CX") << "CX" << true << 0x0001 << 1.0f << 1.0f;
  QTest::newRow("CX+CY") << "CX+CY" << true << 0x0003 << 1.0f << 1.0f;
  QTest::newRow("CX+Y") << "CX+Y" << true << 0x0009 << 1.0f << 1.0f;
  QTest::newRow("CX[0.5]") << "CX[0.5]" << true << 0x0001 << 1.0f << 0.5f;
  QTest::newRow("X[0.25]+CX[2]") << "X[0.25]+CX[2]" << true << 0x0005 << 0.25f << 2.0f;
  QTest::newRow("M promotes X") << "MX" << true << 0x0404 << 1.0f << 1.0f;
  // M adds each flag set so far again, shifted up by eight bits: CX and Y give 0x0009, and 0x0009
  // plus 0x0900 is 0x0909. In "MX+CY" below, CY comes after the M, so only X gets its high bit and
  // the result is 0x0406.
  QTest::newRow("M promotes everything named so far") << "CX+MY" << true << 0x0909 << 1.0f << 1.0f;
  QTest::newRow("M does not reach later tokens") << "MX+CY" << true << 0x0406 << 1.0f << 1.0f;
  // Tokens that exclude each other are settled by rank, not by order: x wins over X and CX here
  // although it comes last, and in "y+CY+Y" y wins although it comes first.
  QTest::newRow("centring drops grow and move") << "CX+X+x" << true << 0x0010 << 1.0f << 1.0f;
  QTest::newRow("proportional drops centring") << "MX+x" << true << 0x0404 << 1.0f << 1.0f;
  QTest::newRow("vertical centring") << "y+CY+Y" << true << 0x0020 << 1.0f << 1.0f;
  QTest::newRow("unknown tokens ignored") << "foo+X+7" << true << 0x0004 << 1.0f << 1.0f;
  QTest::newRow("empty") << "" << true << 0 << 1.0f << 1.0f;
  // An unknown token is skipped, but a C must be followed by X or Y, otherwise the whole rule
  // fails, including the valid X before it.
  QTest::newRow("C then other letter fails") << "X+CZ" << false << 0 << 1.0f << 1.0f;
  QTest::newRow("lone C fails") << "C" << false << 0 << 1.0f << 1.0f;
}

void LayoutEngineTest::parse() {
  QFETCH(QString, text);
  QFETCH(bool, ok);
  QFETCH(int, flags);
  QFETCH(float, xFactor);
  QFETCH(float, widthFactor);

  LayoutSpec spec;
  spec.flags = 0x7777;  // must stay untouched on failure
  QCOMPARE(ParseLayoutSpec(text, spec), ok);
  // On failure the remaining columns are not compared, so their values in the failing rows are
  // only fillers.
  if (!ok) {
    QCOMPARE(int(spec.flags), 0x7777);
    return;
  }
  QCOMPARE(int(spec.flags), flags);
  QCOMPARE(spec.xFactor, xFactor);
  QCOMPARE(spec.widthFactor, widthFactor);
}

void LayoutEngineTest::arithmetic_data() {
  QTest::addColumn<QString>("spec");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  // A column of this type needs the metatype declaration above. The four numbers are edges (left,
  // top, right, bottom), not a position and a size.
  QTest::addColumn<LayoutRect>("expected");

  // The control stands at (10, 10)-(30, 20) in a 100 by 50 window.
  QTest::newRow("X moves by the full delta") << "X" << 160 << 50 << LayoutRect{70, 10, 90, 20};
  QTest::newRow("CX grows by the full delta") << "CX" << 160 << 50 << LayoutRect{10, 10, 90, 20};
  QTest::newRow("CX+CY grows both ways") << "CX+CY" << 160 << 90 << LayoutRect{10, 10, 90, 60};
  QTest::newRow("CX+Y") << "CX+Y" << 160 << 90 << LayoutRect{10, 50, 90, 60};
  QTest::newRow("CX[0.5] grows by half") << "CX[0.5]" << 160 << 50 << LayoutRect{10, 10, 60, 20};
  // The width delta is 61, half of it is 30.5, and the right edge moves from 30 to 60, not 61.
  QTest::newRow("half of an odd delta truncates") << "CX[0.5]" << 161 << 50 << LayoutRect{10, 10, 60, 20};
  // Centring shifts the control by half the delta and keeps its size: 60 / 2 = 30, so the left
  // edge goes from 10 to 40. It does not put the control in the middle of the window.
  QTest::newRow("x centres") << "x" << 160 << 50 << LayoutRect{40, 10, 60, 20};
  QTest::newRow("y centres") << "y" << 100 << 71 << LayoutRect{10, 20, 30, 30};
  // The window doubles, so the left edge scales from 10 to 20, and the full delta of 100 is then
  // added, giving 120. The width stays 20.
  QTest::newRow("MX: proportional plus the move") << "MX" << 200 << 50 << LayoutRect{120, 10, 140, 20};
  // A factor of 0 switches off the delta part and leaves the scaling: width 20 * 160 / 100 = 32,
  // so the right edge is 42.
  QTest::newRow("MCX[0]: proportional width only") << "MCX[0]" << 160 << 50 << LayoutRect{10, 10, 42, 20};
  QTest::newRow("MY[0]: proportional top only") << "MY[0]" << 100 << 125 << LayoutRect{10, 25, 30, 35};
  // The delta is -40, which would put the left edge at -30; the result is held at the template
  // position instead.
  QTest::newRow("never left of the template") << "X" << 60 << 50 << LayoutRect{10, 10, 30, 20};
  QTest::newRow("never narrower than the template") << "CX+CY" << 60 << 20 << LayoutRect{10, 10, 30, 20};
  QTest::newRow("no layout rule stays") << "" << 300 << 300 << LayoutRect{10, 10, 30, 20};
}

void LayoutEngineTest::arithmetic() {
  QFETCH(QString, spec);
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(LayoutRect, expected);

  LayoutSpec parsed;
  QVERIFY(ParseLayoutSpec(spec, parsed));
  QCOMPARE(LayOutRect({10, 10, 30, 20}, parsed, {width, height}, {100, 50}), expected);
}

void LayoutEngineTest::registeringAgainOnlyReplacesTheLayoutRule() {
  LayoutRegistry registry(LayoutWindowKind::Dialog);
  QVERIFY(registry.Register(1, QStringLiteral("X"), {0, 0, 10, 10}));
  QVERIFY(registry.Register(1, QStringLiteral("CX"), {50, 50, 70, 70}));
  // A rule that does not parse is refused and leaves no entry behind, which the count of 1 below
  // confirms.
  QVERIFY(!registry.Register(2, QStringLiteral("CQ"), {0, 0, 1, 1}));
  QCOMPARE(registry.Registrations().size(), size_t(1));
  // The second call passed another rectangle, yet the first one is kept: layout is computed from
  // the template position, so a later registration must not shift that base.
  QCOMPARE(registry.Find(1)->initial, (LayoutRect{0, 0, 10, 10}));
  QCOMPARE(int(registry.Find(1)->spec.flags), int(layout::kGrowWidth));
  registry.Unregister(1);
  QVERIFY(registry.Registrations().empty());
}

void LayoutEngineTest::sizeRules() {
  // A form (or sheet, or page) lays out only beyond its template size, and
  // once more when it comes back to it, so controls return to their places.
  LayoutRegistry form(LayoutWindowKind::Form);
  QVERIFY(!form.AcceptSize({200, 100}));  // nothing recorded yet
  form.SetInitialClient({100, 50});
  QVERIFY(!form.AcceptSize({90, 40}));
  QVERIFY(form.AcceptSize({200, 50}));
  QCOMPARE(form.LastClient(), (LayoutSize{200, 50}));
  // The size is accepted only because the last one was larger, and it is recorded as the template
  // size, not as 80 by 40. That is why the next smaller size is refused.
  QVERIFY(form.AcceptSize({80, 40}));  // back from a larger size
  QCOMPARE(form.LastClient(), (LayoutSize{100, 50}));
  QVERIFY(!form.AcceptSize({70, 30}));  // further down: controls stay
  // A zero height is refused even though the width is beyond the template, and so is a larger size
  // when the second argument is true.
  QVERIFY(!form.AcceptSize({300, 0}));
  QVERIFY(!form.AcceptSize({300, 90}, true));
  QCOMPARE(form.MinimumClientSize(), (LayoutSize{0, 0}));

  LayoutRegistry dialog(LayoutWindowKind::Dialog);
  dialog.SetInitialClient({100, 50});
  // Unlike a form, a dialog accepts a size below its template and records it unchanged; its limit
  // is the minimum client size instead.
  QVERIFY(dialog.AcceptSize({90, 40}));
  QCOMPARE(dialog.LastClient(), (LayoutSize{90, 40}));
  QCOMPARE(dialog.MinimumClientSize(), (LayoutSize{100, 50}));
}

void LayoutEngineTest::tagsOnRealWidgets() {
  QWidget window;
  window.resize(200, 100);
  auto* tag = new QGroupBox(QStringLiteral("$Geometry:X"), &window);
  tag->setGeometry(100, 0, 100, 50);
  tag->hide();
  auto* inside = new QPushButton(QStringLiteral("in"), &window);
  inside->setGeometry(110, 10, 40, 20);
  auto* partly = new QPushButton(QStringLiteral("partly"), &window);
  // This button starts at x = 90, left of the tag's edge at 100. Overlap is not enough: a control
  // must lie wholly inside the tag box to follow its rule.
  partly->setGeometry(90, 10, 40, 20);
  // A visible tag box is only a label: it neither moves its contents nor
  // hides its text.
  auto* visible = new QGroupBox(QStringLiteral("$Geometry:CX"), &window);
  visible->setGeometry(0, 50, 100, 50);
  auto* belowVisible = new QLabel(QStringLiteral("label"), &window);
  belowVisible->setGeometry(10, 60, 40, 20);
  // A plain push button is never a tag, even hidden.
  auto* plain = new QPushButton(QStringLiteral("$Geometry:CY"), &window);
  plain->setGeometry(0, 0, 100, 100);
  plain->hide();

  // The window is not shown yet, so isVisible() would be false for all three. What counts for a
  // group box is the explicit hide().
  QVERIFY(IsLayoutTag(tag));
  QVERIFY(!IsLayoutTag(visible));
  QVERIFY(!IsLayoutTag(plain));

  GeometryLayout geometry(&window, LayoutWindowKind::Dialog);
  geometry.InitDialog();
  window.show();
  window.resize(260, 140);

  // The width grew by 60, so X moves the button from 110 to 170.
  QCOMPARE(inside->geometry(), QRect(170, 10, 40, 20));
  QCOMPARE(partly->geometry(), QRect(90, 10, 40, 20));
  // The label lies within both the visible box and the plain button. Had either counted as a tag,
  // the label would be 60 wider or 40 taller.
  QCOMPARE(belowVisible->geometry(), QRect(10, 60, 40, 20));
  QCOMPARE(visible->title(), QStringLiteral("$Geometry:CX"));
  QVERIFY(visible->isVisible());
}

void LayoutEngineTest::sheetGetsItsTwoTags() {
  QWidget sheet;
  sheet.resize(300, 200);
  auto* tabs = new QWidget(&sheet);  // stands for the tab control
  tabs->setGeometry(5, 5, 290, 120);
  auto* button = new QPushButton(QStringLiteral("OK"), &sheet);
  button->setGeometry(240, 160, 50, 25);

  GeometryLayout geometry(&sheet, LayoutWindowKind::Sheet);
  int visited = 0;
  int current = 1;
  // The activator gets a way to read the current page, a way to switch to one, and the page count.
  geometry.SetPageActivator([&] { return current; },
                            [&](int index) {
                              ++visited;
                              current = index;
                            },
                            3);
  geometry.InitDialog();
  QCOMPARE(visited, 4);  // every page once, then the one active before
  QCOMPARE(current, 1);

  sheet.show();
  sheet.resize(400, 260);
  // No rule is registered here, so the sheet supplies both: the tab area grows by the full 100 by
  // 60, and the button moves by the same amounts.
  QCOMPARE(tabs->geometry(), QRect(5, 5, 390, 180));
  QCOMPARE(button->geometry(), QRect(340, 220, 50, 25));
  // Back to the template size: everything returns to its place.
  sheet.resize(300, 200);
  QCOMPARE(tabs->geometry(), QRect(5, 5, 290, 120));
  QCOMPARE(button->geometry(), QRect(240, 160, 50, 25));
  QCOMPARE(sheet.minimumSize(), QSize(300, 200));
}

void LayoutEngineTest::topLevelDialogCannotShrinkBelowItsTemplate() {
  QWidget dialog;
  dialog.resize(220, 120);
  auto* edit = new QWidget(&dialog);
  SetControlId(edit, 1021);
  edit->setGeometry(10, 10, 100, 50);
  GeometryLayout geometry(&dialog, LayoutWindowKind::Dialog);
  // Registering by id needs a child that already carries it; 9999 belongs to none and is refused.
  QVERIFY(geometry.Register(1021, QStringLiteral("CX+CY")));
  QVERIFY(!geometry.Register(9999, QStringLiteral("X")));
  geometry.InitDialog();
  dialog.show();
  dialog.resize(100, 60);
  // The request for 100 by 60 is held at the template size, so the next resize is measured from
  // 220 by 120 and adds 30 each way.
  QCOMPARE(dialog.size(), QSize(220, 120));
  dialog.resize(250, 150);
  QCOMPARE(edit->geometry(), QRect(10, 10, 130, 80));
}

void LayoutEngineTest::dialogUnitsFollowTheFont() {
  QFont small = QApplication::font();
  small.setPixelSize(10);
  QFont large = small;
  large.setPixelSize(20);
  const DialogUnits a(small), b(large);
  // Four horizontal units make one base width and eight vertical units one base height.
  QCOMPARE(a.X(4), a.BaseX());
  QCOMPARE(a.Y(8), a.BaseY());
  QVERIFY(b.BaseX() > a.BaseX());
  QVERIFY(b.BaseY() > a.BaseY());
  // Edges are converted, so adjacent rectangles stay adjacent.
  const QRect left = a.Rect(3, 5, 7, 9), right = a.Rect(10, 5, 7, 9);
  // The left rectangle ends at unit 10, where the right one starts. Converting the width 7 on its
  // own could round differently from converting the edges 3 and 10, leaving a gap or an overlap.
  QCOMPARE(left.left() + left.width(), right.left());
}

WINDOW_TEST_MAIN(LayoutEngineTest)
#include "layout_engine_test.moc"
