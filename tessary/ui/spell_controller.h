// Spelling in the editor window: it owns the checker and the underline of
// the post text box, knows the installed dictionaries and the personal word
// list, and builds the two menus the user reaches it by: the "Spelling"
// submenu (the dictionaries and "None") and the entries put in front of the
// context menu for a misspelt word (up to five corrections, "Add to
// dictionary", "Ignore"). Storing the choice is left to the window, which
// owns the settings file.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

#include "spell_checker.h"
#include "spell_dictionaries.h"
#include "spell_highlighter.h"

class QAction;
class QActionGroup;
class QMenu;
class QPlainTextEdit;

namespace tessary {

class SpellController : public QObject {
  Q_OBJECT
 public:
  // The stored choice that turns checking off.
  static inline const QString kNone = QStringLiteral("None");

  // folders: where dictionaries are looked for, the user's own first.
  // words_path: the personal word list.
  SpellController(QPlainTextEdit* edit, const QStringList& folders, const QString& words_path,
                  QObject* parent = nullptr);
  ~SpellController() override;

  // Applies a stored choice: a dictionary code, kNone, or empty for the
  // dictionary of the user's locale. A code that is not installed (any
  // more) falls back to the locale's. Reads the personal word list.
  void Apply(const QString& stored_choice);

  // Makes `menu` the "Spelling" submenu: one entry per installed
  // dictionary, a separator and "None", the entry in use checked; without
  // any dictionary the first entry says so. The folders are looked at again
  // each time it opens, so a dictionary installed meanwhile shows up.
  void SetMenu(QMenu* menu);

  // For a misspelt word at a document position: puts the corrections, "Add
  // to dictionary", "Ignore" and a separator in front of `before` in
  // `menu`. Returns false (and adds nothing) when the word there is fine.
  bool AddWordEntries(QMenu* menu, QAction* before, int position);

  // The choice to store: a code or kNone. Called when the user picks one.
  std::function<void(const QString& choice)> on_choice;
  // A failed write of the word list, as the window reports errors.
  std::function<void()> on_error;

  const QList<SpellDictionary>& Dictionaries() const { return dictionaries_; }
  // The code in use, or kNone.
  QString Current() const;
  SpellChecker& Checker() { return checker_; }
  SpellHighlighter* Highlighter() { return highlighter_; }

  // Replaces a stretch of the post as one edit (one step of the history),
  // leaving the caret after it.
  void Replace(int start, int length, const QString& text);

 private:
  void FillMenu();
  void Choose(int index);
  void AddWord(const QString& word);
  void IgnoreWord(const QString& word);

  QPlainTextEdit* edit_;
  QStringList folders_;
  QString words_path_;
  QList<SpellDictionary> dictionaries_;
  SpellChecker checker_;
  QPointer<SpellHighlighter> highlighter_;  // a child of the text box
  QPointer<QMenu> menu_;
};

}  // namespace tessary
