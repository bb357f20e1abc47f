// What the editor window's two source files share: the design's sizes, the
// controls' font and the error trap every handler runs under. Only
// frm_main.cpp and frm_main_controls.cpp include it.
#pragma once

#include <QFont>
#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>

#include "post_window.h"

namespace tessary::frm_main_detail {
// Sizes of the design, in pixels at 96 dpi.
constexpr int kHeaderHeight = 19;
constexpr int kRow1Top = 27;
constexpr int kRow2Top = 55;
constexpr int kHeader1Top = 84;
constexpr int kPostTop = 108;
constexpr int kButtonHeight = 23;
constexpr int kButtonAreaHeight = 36;
constexpr int kCopyWidth = 96;
constexpr int kCopyHeight = 25;
// Entries of the Insert and Web menus shown at most.
constexpr int kMaxMenuEntries = 1000;
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 150;
// How long the window waits for its frame after it is first shown, and how
// often it looks.
constexpr int kFrameWaitMs = 5000;
constexpr int kFramePollMs = 20;
// How long a window minimised to the tray waits for the window manager to
// take it off the screen before it leaves the taskbar anyway.
constexpr int kHideWaitMs = 1000;

inline QFont ControlFont(bool bold = false) {
  QFont font(QStringLiteral("Verdana"));
  font.setPointSizeF(8.25);
  font.setBold(bold);
  return font;
}

inline QString EditorText(const QPlainTextEdit* edit) {
  QString raw = edit->document()->toRawText();
  raw.replace(QChar::ParagraphSeparator, QChar(u'\n'));
  raw.replace(QChar::LineSeparator, QChar(u'\n'));
  return raw;
}

// Runs a handler body under the error trap: whatever it throws is reported
// under its label, as every handler of the program does on its way out.
template <class F>
inline void Trap(PostWindow& window, const char* label, F&& body) {
  try {
    body();
  } catch (...) {
    window.ReportCurrentError(QString::fromLatin1(label));
  }
}

}  // namespace tessary::frm_main_detail
