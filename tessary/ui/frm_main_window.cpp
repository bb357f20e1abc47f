// frmMain on the desktop: its size (the stored outer size, fitted to the
// screen and corrected once the window manager framed the window), layout on
// resize, and minimising to the taskbar or the tray and back.
#include "frm_main.h"

#include <QScreen>
#include <QWindow>

#include "frm_main_controls.h"
#include "settings_store.h"

namespace tessary {

using namespace frm_main_detail;

// ---------------------------------------------------------------- size

QSize frmMain::WantedOuterSize() const {
  const QSize stored(TwipsToPixels(settings_.main_width), TwipsToPixels(settings_.main_height));
  QSize outer = stored.expandedTo(QSize(kMinWidth, kMinHeight));
  // A stored size the screen cannot hold would put the menus off screen.
  if (const QScreen* s = screen()) outer = outer.boundedTo(s->availableGeometry().size());
  return outer;
}

void frmMain::ApplyWindowSize() {
  const QSize outer = WantedOuterSize();
  // Before the window manager framed the window this is no frame at all;
  // FitFrame() corrects the size once the frame is known.
  const QSize frame = frameGeometry().size() - geometry().size();
  resize(std::max(outer.width() - frame.width(), 1), std::max(outer.height() - frame.height(), 1));
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    move(area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2));
  }
}

void frmMain::FitFrame() {
  if (fit_ != FrameFit::Waiting) return;
  if (windowState() != Qt::WindowNoState) {
    // The user (or the program) chose another state meanwhile.
    frame_poll_->stop();
    fit_ = FrameFit::Done;
    return;
  }
  const bool framed = frameGeometry().size() != geometry().size();
  if (framed) ApplyWindowSize();
  if (framed || frame_wait_.hasExpired(kFrameWaitMs)) {
    // No frame after the wait: this platform draws none, so inner and outer
    // sizes are the same and the size applied at start stands.
    frame_poll_->stop();
    fit_ = FrameFit::Done;
  }
}

void frmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (fit_ != FrameFit::NotShown) return;
  // The window manager frames the window some time after it is shown: wait
  // for the frame (a bounded wait), then make the outer size the stored one.
  fit_ = FrameFit::Waiting;
  frame_wait_.start();
  frame_poll_->start();
  FitFrame();
}

// ---------------------------------------------------------------- minimise and restore

bool frmMain::IsMinimized() const { return windowState().testFlag(Qt::WindowMinimized); }

void frmMain::RestoreWindow() {
  if (IsMinimized() || !isVisible()) {
    setWindowState(previous_state_);
    show();
    raise();
    activateWindow();
    tray_.Hide();
  }
  if (ui_->txtPost->isEnabled()) ui_->txtPost->setFocus(Qt::OtherFocusReason);
}

void frmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const int type = settings_.prefs.window_minimize_type;
  if (IsMinimized()) {
    // Without a tray, minimising to the tray falls back to the taskbar.
    if (tray_.Available() && (type == 1 || type == 2)) tray_.Show(program_icon_, tray_tip_);
    if (type == 1 && tray_.Available()) {
      hide_wait_.start();
      hide_seen_exposed_ = windowHandle() && windowHandle()->isExposed();
      hide_poll_->start();
    }
    if (IsPreviewShowing()) cmdPreview_Click();
  } else {
    previous_state_ = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (windowState() == Qt::WindowNoState && type == 2) {
      tray_.Hide();
      show();
    }
    // Back on screen without RestoreWindow (the manager's late answer to a
    // minimise, or its stale one just after a restore): the icon goes too.
    if (type == 1 && isVisible()) tray_.Hide();
  }
}

void frmMain::HideWhenIconified() {
  if (!IsMinimized()) {
    hide_poll_->stop();
    return;
  }
  // The window manager iconifies the window a little after the request.
  // Withdrawn before that, the window would take the manager's late answer
  // for a new minimise once it is restored, and vanish again; so it leaves
  // the taskbar once it went from the screen (or after a bounded wait). A
  // window just shown again that the manager still reports minimised has
  // not been on screen yet: it is not taken off.
  const QWindow* handle = windowHandle();
  const bool exposed = handle && handle->isExposed();
  hide_seen_exposed_ = hide_seen_exposed_ || exposed;
  if ((exposed || !hide_seen_exposed_) && !hide_wait_.hasExpired(kHideWaitMs)) return;
  hide_poll_->stop();
  hide();
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  LayoutControls();
}

}  // namespace tessary
