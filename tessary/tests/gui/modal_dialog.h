// Answers a modal dialog from inside its own event loop.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tessary::testing {

// Runs `body` once the next modal dialog is open (inside its event loop),
// then closes the dialog if the body left it open, so a failed check never
// leaves the test waiting in the modal loop.
inline void WhenModalOpens(std::function<void(QDialog*)> body) {
  QTimer::singleShot(0, [body] {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!modal) {
      QFAIL("no modal dialog opened");
      return;
    }
    modal->activateWindow();
    if (QTest::qWaitForWindowActive(modal)) body(modal);
    if (modal->isVisible()) modal->reject();
  });
}

}  // namespace tessary::testing
