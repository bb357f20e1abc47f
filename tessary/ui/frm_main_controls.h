// What the editor window's source files share: its controls, the design's
// sizes, the controls' font and the error trap every handler runs under.
// Only frm_main.cpp, frm_main_controls.cpp and frm_main_window.cpp include
// it; to the rest of the program the controls are the window's own.
#pragma once

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTextDocument>
#include <QTimer>

#include "frm_main.h"
#include "post_text_edit.h"
#include "post_window.h"
#include "preview_browser.h"
#include "skin.h"

namespace tessary {

// The window's controls, named as the design names them; each also carries
// that name as its object name.
struct frmMain::Controls {
  QWidget* picContainer = nullptr;
  QList<SkinShape*> shpHeaders;
  QList<QLabel*> lblHeaders;
  SkinLine* Line1 = nullptr;
  QPushButton* cmdBold = nullptr;
  QPushButton* cmdItalic = nullptr;
  QPushButton* cmdUnderlined = nullptr;
  QComboBox* cmbFont = nullptr;
  QComboBox* cmbSize = nullptr;
  QComboBox* cmbColor = nullptr;
  QPushButton* cmdNewsManual = nullptr;
  QPushButton* cmdNewsAuto = nullptr;
  QPushButton* cmdURL = nullptr;
  QPushButton* cmdImage = nullptr;
  QPushButton* cmdEmail = nullptr;
  QPushButton* cmdQuote = nullptr;
  QPushButton* cmdCode = nullptr;
  QPushButton* cmdList = nullptr;
  PostTextEdit* txtPost = nullptr;
  PreviewBrowser* WebBrowser = nullptr;
  SkinShape* shpButtons = nullptr;
  QPushButton* cmdCopy = nullptr;
  QPushButton* cmdPreview = nullptr;
  QLabel* lblDraftAutoSave = nullptr;
  QTimer* tmrDraftAutoSave = nullptr;

  QMenu* mnuFile = nullptr;
  QAction* mnuFileNew = nullptr;
  QMenu* mnuFileNews = nullptr;
  QAction* mnuFileNewsManual = nullptr;
  QAction* mnuFileNewsAuto = nullptr;
  QAction* mnuFileOpenDraft = nullptr;
  QAction* mnuFileSaveDraft = nullptr;
  QAction* mnuFileImport = nullptr;
  QAction* mnuFileExport = nullptr;
  QAction* mnuFilePrefs = nullptr;
  QMenu* mnuFileAdv = nullptr;
  QAction* mnuFileAdvEditInsert = nullptr;
  QAction* mnuFileAdvEditWeb = nullptr;
  QAction* mnuFileAdvEditTags = nullptr;
  QAction* mnuFileAdvEditTemplate = nullptr;
  QAction* mnuFileAdvEditPrefs = nullptr;
  QAction* mnuFileAdvEditPreview = nullptr;
  QAction* mnuFileSepExit = nullptr;
  QAction* mnuFileExit = nullptr;
  QMenu* mnuEdit = nullptr;
  QAction* mnuEditUndo = nullptr;
  QAction* mnuEditRedo = nullptr;
  QAction* mnuEditCut = nullptr;
  QAction* mnuEditCopy = nullptr;
  QAction* mnuEditPaste = nullptr;
  QAction* mnuEditSelectAll = nullptr;
  QAction* mnuEditClearAll = nullptr;
  QMenu* mnuEditSpelling = nullptr;
  QMenu* mnuInsert = nullptr;
  QList<QAction*> mnuInsertUser;
  QMenu* mnuWeb = nullptr;
  QList<QAction*> mnuWebURL;
  QMenu* mnuHelp = nullptr;
  // The tray icon's menu: "Restore", then the File menu's items.
  QMenu* mnuTray = nullptr;
  QAction* mnuTrayRestore = nullptr;
};

}  // namespace tessary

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

// Gives a control its design name as object name.
template <class T>
T* Named(T* object, const char* name) {
  object->setObjectName(QLatin1String(name));
  return object;
}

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
