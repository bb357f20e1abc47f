/*
 * Connects the spell checker with the editor's underlines and menus. A dictionary comes into use
 * through Apply (the stored choice) or Choose (a menu click); both end by asking the highlighter
 * for a new check and rebuilding the submenu. The context menu entries work on the word the
 * highlighter reports at a position, and lead to Replace, AddWord or IgnoreWord. Menu entries
 * refer to dictionaries by their index in dictionaries_, so whoever refreshes that list must call
 * FillMenu afterwards.
 */
#include "spell_controller.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "spell_highlighter.h"
#include "spell_word_list.h"

namespace tessary {
namespace {

constexpr int kMaxSuggestions = 5;

// A menu entry shows "&" as the mark of its access key.
QString MenuText(QString text) { return text.replace(u'&', QStringLiteral("&&")); }

}  // namespace

SpellController::SpellController(QPlainTextEdit* edit, const QStringList& folders, const QString& words_path,
                                 QObject* parent)
    : QObject(parent), edit_(edit), folders_(folders), words_path_(words_path) {
  highlighter_ = new SpellHighlighter(edit_, checker_);
}

// highlighter_ is a QPointer: if the text box went first and took its child along, it is null by
// now and the delete does nothing.
SpellController::~SpellController() {
  // The underline lives with the text box but must not outlive the checker.
  delete highlighter_.data();
}

QString SpellController::Current() const { return checker_.IsLoaded() ? checker_.Code() : kNone; }

void SpellController::Apply(const QString& stored_choice) {
  dictionaries_ = FindDictionaries(folders_);
  checker_.SetPersonalWords(ReadWordList(words_path_));
  if (stored_choice.compare(kNone, Qt::CaseInsensitive) == 0) {
    checker_.Unload();
  } else {
    int index = DictionaryIndex(dictionaries_, stored_choice);
    if (index < 0) index = DictionaryForLocale(dictionaries_, QLocale::system().name());
    // The index test comes first, so the list is not read at -1; with no match, or a dictionary
    // that fails to load, checking is off.
    if (index < 0 || !checker_.Load(dictionaries_[index])) checker_.Unload();
  }
  highlighter_->Rehighlight();
  FillMenu();
}

// An index outside the list, such as the -1 that the "None" entry passes, turns checking off.
void SpellController::Choose(int index) {
  bool chosen = true;
  if (index >= 0 && index < dictionaries_.size()) {
    // Looked up before Load, while the checker still names the dictionary in use.
    const int previous = DictionaryIndex(dictionaries_, checker_.Code());
    // Large dictionaries take a moment to read.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    chosen = checker_.Load(dictionaries_[index]);
    // One that cannot be read leaves the one before in use.
    if (!chosen && (previous < 0 || !checker_.Load(dictionaries_[previous]))) checker_.Unload();
    QGuiApplication::restoreOverrideCursor();
  } else {
    checker_.Unload();
  }
  highlighter_->Rehighlight();
  FillMenu();
  // A failed load is not reported, so the stored choice stays as it was even though the checker
  // may now be unloaded. Turning checking off counts as a choice.
  if (chosen && on_choice) on_choice(Current());
}

void SpellController::SetMenu(QMenu* menu) {
  menu_ = menu;
  connect(menu, &QMenu::aboutToShow, this, [this] {
    dictionaries_ = FindDictionaries(folders_);
    FillMenu();
  });
  FillMenu();
}

void SpellController::FillMenu() {
  if (!menu_) return;
  menu_->clear();
  auto* group = new QActionGroup(menu_);
  const QString current = Current();
  if (dictionaries_.isEmpty()) menu_->addAction(QStringLiteral("No dictionaries installed"))->setEnabled(false);
  for (int i = 0; i < dictionaries_.size(); ++i) {
    QAction* action = menu_->addAction(MenuText(dictionaries_[i].name));
    action->setCheckable(true);
    action->setChecked(dictionaries_[i].code == current);
    action->setActionGroup(group);
    connect(action, &QAction::triggered, this, [this, i] { Choose(i); });
  }
  menu_->addSeparator();
  QAction* none = menu_->addAction(kNone);
  none->setCheckable(true);
  none->setChecked(current == kNone);
  none->setActionGroup(group);
  connect(none, &QAction::triggered, this, [this] { Choose(-1); });
}

bool SpellController::AddWordEntries(QMenu* menu, QAction* before, int position) {
  const auto misspelt = highlighter_->MisspeltAt(position);
  if (!misspelt) return false;
  // A cursor of its own, so reading the word does not move the user's caret or selection.
  QTextCursor cursor(edit_->document());
  cursor.setPosition(misspelt->start);
  cursor.setPosition(misspelt->end(), QTextCursor::KeepAnchor);
  const QString word = cursor.selectedText();
  const int start = misspelt->start;
  const int length = misspelt->length;
  for (const QString& suggestion : checker_.Suggestions(word, kMaxSuggestions)) {
    auto* action = new QAction(MenuText(suggestion), menu);
    connect(action, &QAction::triggered, this,
            [this, start, length, suggestion] { Replace(start, length, suggestion); });
    // Each entry goes directly in front of `before`, hence after those already inserted, which
    // keeps the checker's order of suggestions.
    menu->insertAction(before, action);
  }
  auto* add = new QAction(QStringLiteral("Add to dictionary"), menu);
  connect(add, &QAction::triggered, this, [this, word] { AddWord(word); });
  menu->insertAction(before, add);
  auto* ignore = new QAction(QStringLiteral("Ignore"), menu);
  connect(ignore, &QAction::triggered, this, [this, word] { IgnoreWord(word); });
  menu->insertAction(before, ignore);
  menu->insertSeparator(before);
  return true;
}

void SpellController::Replace(int start, int length, const QString& text) {
  QTextCursor cursor(edit_->document());
  cursor.setPosition(start);
  cursor.setPosition(start + length, QTextCursor::KeepAnchor);
  // Inserting over a selection removes it and puts the text in its place as one undo step.
  // Replacing "teh" at 10 by "the" leaves the caret at 13.
  cursor.insertText(text);
  edit_->setTextCursor(cursor);
}

// The word is accepted and the underlines are refreshed before the file is written, so a failed
// write cannot undo that. on_error runs inside the catch block, where the exception is still
// current and can be examined.
void SpellController::AddWord(const QString& word) {
  checker_.AddPersonalWord(word);
  highlighter_->Rehighlight();
  try {
    AddToWordList(words_path_, word);
  } catch (...) {
    // Accepted for this run all the same; the report says why it will not last.
    if (on_error) on_error();
  }
}

// Nothing is written to the word list here, unlike in AddWord.
void SpellController::IgnoreWord(const QString& word) {
  checker_.Ignore(word);
  highlighter_->Rehighlight();
}

}  // namespace tessary
