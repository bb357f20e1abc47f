// Shared set-up for the window tests: a program folder in a temporary
// directory with the shipped configuration files, scripted prompts, a fake
// tray, and the main window loaded from them; the main window's text box,
// preview and spelling found by name (find_control.h).
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <memory>

#include "../fake_tray.h"
#include "../scripted_prompts.h"
#include "../test_files.h"
#include "find_control.h"
#include "frm_main.h"
#include "ini_file.h"
#include "line_breaks.h"
#include "post_text_edit.h"
#include "preview_browser.h"
#include "program_folder.h"
#include "skin.h"
#include "spell_controller.h"
#include "spell_dictionaries.h"

namespace tessary::testing {

inline PostTextEdit* Post(const QObject& w) { return Find<PostTextEdit>(w, "txtPost"); }
inline PreviewBrowser* Browser(const QObject& w) { return Find<PreviewBrowser>(w, "WebBrowser"); }

inline SpellController& Spelling(const QObject& w) {
  auto* spelling = w.findChild<SpellController*>();
  if (!spelling) qFatal("no spelling controller");
  return *spelling;
}

// Selects in the post as the mouse would (editor positions: one per line
// break).
inline void Select(const QObject& w, int start, int length) {
  QTextCursor cursor = Post(w)->textCursor();
  cursor.setPosition(start);
  cursor.setPosition(start + length, QTextCursor::KeepAnchor);
  Post(w)->setTextCursor(cursor);
}

// The selected text with CR LF line breaks, and where the selection starts
// in the editor.
inline QString Selected(const QObject& w) {
  QString text = Post(w)->textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, QChar(u'\n'));
  return ToCrLf(text);
}

inline int Caret(const QObject& w) { return Post(w)->textCursor().selectionStart(); }

inline void CopyShippedConfig(const QString& folder) {
  QDir config(QStringLiteral(TESSARY_DATA "/Config"));
  for (const QString& name : config.entryList(QDir::Files))
    QFile::copy(config.filePath(name), folder + QStringLiteral("/Config/") + name);
}

// A dark desktop palette, as a dark theme gives one: light text on dark
// windows, boxes and buttons.
inline QPalette DarkPalette() {
  QPalette p;
  const QColor window(0x2B, 0x2B, 0x2B);
  const QColor text(0xEE, 0xEE, 0xEE);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::ToolTipBase, window);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Highlight, QColor(0x3D, 0x7A, 0xD6));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  return p;
}

// Data rows "light" and "dark" (column "dark"); UseRowPalette() sets the
// row's palette (the test's cleanup puts the default back).
inline void AddPaletteRows() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

inline void UseRowPalette() {
  QFETCH(bool, dark);
  if (dark) QApplication::setPalette(DarkPalette());
}

struct MainFixture {
  QTemporaryDir dir;
  ScriptedPrompts prompts;
  FakeTray tray;
  std::unique_ptr<frmMain> window;
  // Where the window looks for the system's dictionaries.
  QStringList dictionary_folders = SystemDictionaryFolders();

  QString Folder() const { return dir.path(); }
  QString Path(const QString& relative) const { return dir.path() + u'/' + relative; }
  // The settings file the window reads and writes.
  clsIniFile Ini() const {
    clsIniFile ini;
    ini.SetFile(Path(kPreferencesFile));
    return ini;
  }

  // with_config: the shipped Config files; extra files may be written
  // before Open().
  explicit MainFixture(bool with_config = true) {
    QDir(dir.path()).mkpath(QStringLiteral("Config"));
    if (with_config) CopyShippedConfig(dir.path());
  }

  // A one-field post wizard, so its buttons and header show.
  void WriteWizardFiles() {
    WriteBytes(Path(QStringLiteral("Config/Postwiz_Tags.txt")), "{t}|Title|False|False|1|0|0\n");
    WriteBytes(Path(QStringLiteral("Config/Postwiz_Template.txt")), "[b]{t}[/b]\n");
  }

  frmMain& Open(bool show = true) {
    window = std::make_unique<frmMain>(dir.path(), prompts, tray, dictionary_folders);
    window->Load();
    if (show) {
      window->show();
      QApplication::setActiveWindow(window.get());
      (void)QTest::qWaitForWindowExposed(window.get());
    }
    return *window;
  }

  // Closes the window, answering the closing prompt (if any) with No.
  void CloseQuietly() {
    if (!window) return;
    prompts.message_answers.clear();
    prompts.message_answers.enqueue(Prompts::Answer::No);
    window->close();
    window.reset();
  }

  ~MainFixture() { CloseQuietly(); }
};

}  // namespace tessary::testing
