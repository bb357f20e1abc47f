/*
 * Builds the fixed-size panel and turns clicks into runs of actions. The constructor settles the
 * screen scale first, because the pixel sizes that follow depend on it, then creates the buttons
 * and the popup menu and connects them. A button or combined menu item hands its list of actions
 * to RunAndFinish, which returns only after the last one has run and finished() has been emitted.
 * Help goes to the injected messages instead and leaves the panel open.
 */
#include "frm_main.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace dimlatch {

namespace {

// The layout is drawn in twips: 15 twips make one pixel at 96 dpi.
constexpr double kTwipsPerPixel = 15.0;
constexpr int kWindowWidthTwips = 2295;
// At scale 1.0 the window is 2295 / 15 = 153 by 2655 / 15 = 177 pixels.
constexpr int kWindowHeightTwips = 2655;
constexpr int kButtonLeftTwips = 240;
constexpr int kButtonWidthTwips = 1815;
constexpr int kButtonHeightTwips = 375;
// Room the style needs around a caption inside a push button.
constexpr int kCaptionPaddingPx = 10;

}  // namespace

FrmMain::FrmMain(LockActions& actions, UserMessages& messages, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      actions_(actions),
      messages_(messages) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Dimlatch"));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Must be set before the first px() or AddButton call, as both read it. 144 dpi gives 1.5;
    // anything below 96 dpi stays at 1.0, as does a start without a primary screen.
    scale_ = std::max(1.0, screen->logicalDotsPerInchX() / 96.0);
  }
  // Rounds once, after scaling: a height of 375 twips at scale 1.5 is 25 * 1.5 = 37.5, so 38
  // pixels.
  auto px = [this](int twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel * scale_)); };
  setFixedSize(px(kWindowWidthTwips), px(kWindowHeightTwips));

  // The tops are 600 twips apart and a button is 375 high, which leaves a gap of 225 twips, or 15
  // pixels at scale 1.0.
  cmdLockDesktop_ = AddButton(QStringLiteral("Lock Desktop"), 240, "cmdLockDesktop");
  cmdActivateScreensaver_ = AddButton(QStringLiteral("Activate Screensaver"), 840, "cmdActivateScreensaver");
  cmdMonitorStandby_ = AddButton(QStringLiteral("Monitor Standby"), 1440, "cmdMonitorStandby");
  cmdMonitorOff_ = AddButton(QStringLiteral("Monitor Off"), 2040, "cmdMonitorOff");

  // The captions must fit the fixed button width whatever the desktop font is.
  const int inner_width = px(kButtonWidthTwips) - kCaptionPaddingPx;
  // This caption has the most characters of the four, so it is the one measured, and the size
  // found for it is given to all buttons.
  QFont font = cmdActivateScreensaver_->font();
  while (font.pointSizeF() > 6.0 &&
         QFontMetrics(font).horizontalAdvance(cmdActivateScreensaver_->text()) > inner_width) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
  }
  for (QPushButton* button : {cmdLockDesktop_, cmdActivateScreensaver_, cmdMonitorStandby_, cmdMonitorOff_}) {
    button->setFont(font);
  }

  connect(cmdLockDesktop_, &QPushButton::clicked, this, [this] { RunAndFinish({Action::LockDesktop}); });
  connect(cmdActivateScreensaver_, &QPushButton::clicked, this,
          [this] { RunAndFinish({Action::ActivateScreensaver}); });
  connect(cmdMonitorStandby_, &QPushButton::clicked, this, [this] { RunAndFinish({Action::MonitorStandby}); });
  connect(cmdMonitorOff_, &QPushButton::clicked, this, [this] { RunAndFinish({Action::MonitorOff}); });

  mnuForm_ = new QMenu(QStringLiteral("Form"), this);
  mnuForm_->setObjectName(QStringLiteral("mnuForm"));
  QAction* mnuHelp = mnuForm_->addAction(QStringLiteral("Help"));
  mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  QMenu* mnuCombo = mnuForm_->addMenu(QStringLiteral("Combo"));
  mnuCombo->setObjectName(QStringLiteral("mnuCombo"));
  // In a Qt menu text "&&" shows one ampersand; a single one would mark a shortcut letter instead.
  QAction* mnuLockScreensaver = mnuCombo->addAction(QStringLiteral("Lock && Screensaver"));
  mnuLockScreensaver->setObjectName(QStringLiteral("mnuLockScreensaver"));
  QAction* mnuLockStandby = mnuCombo->addAction(QStringLiteral("Lock && Standby"));
  mnuLockStandby->setObjectName(QStringLiteral("mnuLockStandby"));
  QAction* mnuLockMonitorOff = mnuCombo->addAction(QStringLiteral("Lock && Off"));
  mnuLockMonitorOff->setObjectName(QStringLiteral("mnuLockMonitorOff"));

  // Queued, so the menu has closed before the window blocks in a wait or a box.
  connect(mnuHelp, &QAction::triggered, this, &FrmMain::ShowHelp, Qt::QueuedConnection);
  connect(
      mnuLockScreensaver, &QAction::triggered, this,
      [this] {
        RunAndFinish({Action::LockDesktop, Action::ActivateScreensaver});
      },
      Qt::QueuedConnection);
  connect(
      mnuLockStandby, &QAction::triggered, this,
      [this] {
        RunAndFinish({Action::LockDesktop, Action::MonitorStandby});
      },
      Qt::QueuedConnection);
  connect(
      mnuLockMonitorOff, &QAction::triggered, this,
      [this] {
        RunAndFinish({Action::LockDesktop, Action::MonitorOff});
      },
      Qt::QueuedConnection);
}

QPushButton* FrmMain::AddButton(const QString& caption, int top_twips, const char* name) {
  auto px = [this](int twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel * scale_)); };
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(px(kButtonLeftTwips), px(top_twips), px(kButtonWidthTwips), px(kButtonHeightTwips));
  return button;
}

void FrmMain::CentreOnScreen() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The frame rectangle includes the title bar and borders, and move() places that same outer
  // corner, so the window is centred with its decoration.
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void FrmMain::mousePressEvent(QMouseEvent* event) {
  // A button passes the right button on to its parent; only a press on the
  // free surface opens the menu.
  if (event->button() == Qt::RightButton && childAt(event->position().toPoint()) == nullptr) {
    mnuForm_->popup(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void FrmMain::RunAndFinish(std::initializer_list<Action> sequence) {
  // The waits process events; a second click must not start a second run.
  setEnabled(false);
  // No outcome is looked at: the remaining actions run and finished() is emitted even after a
  // refused request.
  for (Action action : sequence) actions_.Run(action);
  emit finished();
}

void FrmMain::ShowHelp() { messages_.Information(QStringLiteral("Help"), kHelpText); }

}  // namespace dimlatch
