/*
 * Runs the main window: buttons, menus, keys and timers become edits of the post, or save, load,
 * copy and preview it. An edit starts from State(), which gives text and selection in CRLF form,
 * is computed by a free function and goes back through ApplyEdit(). The document's change then
 * feeds history_ for undo, and draft_ for the unsaved mark and the autosave timer. Code that
 * changes the document without a history step must suppress the history meanwhile. Load() follows
 * the constructor and reads the preferences and user menus. File commands run inside Trap, and
 * ReportCurrentError() shows what went wrong.
 */
#include "frm_main.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QUrl>

#include <exception>

#include "app_info.h"
#include "error_report.h"
#include "frm_about.h"
#include "frm_prefs.h"
#include "post_wizard_controller.h"
#include "preview_controller.h"
#include "line_breaks.h"
#include "program_folder.h"
#include "program_icon.h"
#include "prompts.h"
#include "settings_store.h"
#include "spell_controller.h"
#include "spell_word_list.h"
#include "tag_list.h"
#include "text_file.h"

#include "frm_main_controls.h"

namespace tessary {

using namespace frm_main_detail;

// The controls have to exist before the tray gets its menu from them. The size set at the end
// comes from the settings as they stand before Load() reads the preferences file, which may change
// it.
frmMain::frmMain(const QString& program_folder, Prompts& prompts, Tray& tray, QStringList dictionary_folders,
                 QWidget* parent)
    : QMainWindow(parent),
      folder_(program_folder),
      prompts_(prompts),
      tray_(tray),
      dictionary_folders_(std::move(dictionary_folders)),
      ui_(std::make_unique<Controls>()),
      draft_(ProgramPath(program_folder, kDraftFile)) {
  setObjectName(QStringLiteral("frmMain"));
  program_icon_ = ProgramIcon();
  setWindowIcon(program_icon_);
  strAppCaption = tessary::AppCaption(QString());
  setWindowTitle(strAppCaption);
  BuildControls();
  BuildMenus();
  tray_.on_activated = [this] { RestoreWindow(); };
  tray_.SetMenu(ui_->mnuTray);
  // F1 anywhere in the window opens the Read Me.
  auto* help_key = new QShortcut(QKeySequence(Qt::Key_F1), this);
  help_key->setContext(Qt::WindowShortcut);
  connect(help_key, &QShortcut::activated, this, [this] { mnuHelpReadMe_Click(); });
  // Both poll timers are only set up here; they are not started.
  hide_poll_ = new QTimer(this);
  hide_poll_->setInterval(kFramePollMs);
  connect(hide_poll_, &QTimer::timeout, this, &frmMain::HideWhenIconified);
  frame_poll_ = new QTimer(this);
  frame_poll_->setInterval(kFramePollMs);
  connect(frame_poll_, &QTimer::timeout, this, &frmMain::FitFrame);
  resize(TwipsToPixels(settings_.main_width), TwipsToPixels(settings_.main_height));
}

// The tray is held by reference and can outlive the window. Its callback captures this and its
// menu belongs to the window's controls, so both are taken back before they dangle.
frmMain::~frmMain() {
  tray_.on_activated = nullptr;
  tray_.SetMenu(nullptr);
}

// ---------------------------------------------------------------- start-up

bool frmMain::Load() {
  // Inside the body ok turns false at once and true again only on the last line, so an exception
  // at any step makes Load() return false.
  bool ok = true;
  Trap(*this, "Main.Load", [&] {
    ok = false;
    if (!EnsureProgramSubfolders(folder_)) throw TessaryError(kErrPathFileAccess);
    // The file has to be set before the Read calls below, which all go through ini_.
    ini_.SetFile(ProgramPath(folder_, kPreferencesFile));
    // Entry 0 is the resting position of these lists: ListChosen() inserts nothing for it and
    // returns to it after a choice.
    for (QComboBox* list : {ui_->cmbFont, ui_->cmbSize, ui_->cmbColor}) list->setCurrentIndex(0);
    tray_tip_ = kProductName;
    history_ = PostHistory();

    // The branding comes first because it supplies the caption and decides whether the preference
    // menus are shown.
    ReadBranding(ini_, settings_);
    strAppCaption = tessary::AppCaption(settings_.brand_name);
    setWindowTitle(strAppCaption);
    if (settings_.disable_prefs) {
      ui_->mnuFilePrefs->setVisible(false);
      ui_->mnuFileAdv->menuAction()->setVisible(false);
      ui_->mnuFileSepExit->setVisible(false);
    }
    ReadWindowSize(ini_, settings_);
    ApplyWindowSize();
    ReadColours(ini_, settings_);
    ReadPreferences(ini_, settings_);
    // The dictionary's name is one of the settings, so this has to follow ReadPreferences();
    // likewise the skin follows ReadColours().
    spelling_->Apply(settings_.spell_dictionary);
    ApplySkin(this, settings_.colours);

    // The wizard needs both its template and its tags file. If either is missing, its buttons,
    // heading, line and menu items are all hidden.
    const bool wizard = QFileInfo::exists(ProgramPath(folder_, kPostwizTemplateFile)) &&
                        QFileInfo::exists(ProgramPath(folder_, kPostwizTagsFile));
    for (QWidget* w : {static_cast<QWidget*>(ui_->lblHeaders[2]), static_cast<QWidget*>(ui_->Line1),
                       static_cast<QWidget*>(ui_->cmdNewsManual), static_cast<QWidget*>(ui_->cmdNewsAuto)})
      w->setVisible(wizard);
    ui_->mnuFileNews->menuAction()->setVisible(wizard);
    ui_->mnuFileAdvEditTags->setVisible(wizard);
    ui_->mnuFileAdvEditTemplate->setVisible(wizard);

    BuildUserMenu(kMenuInsertFile, ui_->mnuInsert, ui_->mnuInsertUser, insert_entries_, ui_->mnuFileAdvEditInsert,
                  false);
    BuildUserMenu(kMenuWebFile, ui_->mnuWeb, ui_->mnuWebURL, web_entries_, ui_->mnuFileAdvEditWeb, true);

    // Comes after the set-up, so nothing done while loading counts as an unsaved change.
    draft_.ClearChanged();
    previous_state_ = Qt::WindowNoState;
    ok = true;
  });
  return ok;
}

// Fills one user menu from its file. Without the file nothing changes and the edit item is not
// shown. The menu itself is made visible with its first entry, so an empty file does not bring up
// an empty menu.
void frmMain::BuildUserMenu(const QString& file, QMenu* menu, QList<QAction*>& items, QList<MenuEntry>& entries,
                            QAction* edit_item, bool web) {
  const QString path = ProgramPath(folder_, file);
  if (!QFileInfo::exists(path)) return;
  // A bad line does not throw here: the result carries it until ThrowIfBadLine() below, after the
  // menu has been filled.
  const MenuFile menu_file = ReadMenuFile(path);
  entries = menu_file.entries;
  // A menu takes time quadratic in its items to build, and no screen shows
  // thousands of them: the first kMaxMenuEntries are the menu.
  const int shown = static_cast<int>(std::min<qsizetype>(entries.size(), kMaxMenuEntries));
  for (int k = 0; k < shown; ++k) {
    if (k == 0) menu->menuAction()->setVisible(true);
    QAction* action = nullptr;
    if (entries[k].separator) {
      action = menu->addSeparator();
    } else {
      action = menu->addAction(entries[k].caption);
      // The action keeps the index, not the entry, and looks it up when clicked. Separators use up
      // an index too, so k stays the position in entries: with a separator at 1, the third entry
      // is still 2.
      connect(action, &QAction::triggered, this, [this, k, web] {
        if (web) {
          OpenWebEntry(k);
        } else {
          InsertUserEntry(k);
        }
      });
    }
    items.append(action);
  }
  // The entries above a bad line are in the menu; the error ends start-up.
  menu_file.ThrowIfBadLine();
  // Reached only if no line was bad.
  edit_item->setVisible(true);
}

// ---------------------------------------------------------------- post text

QString frmMain::PostText() const { return ToCrLf(EditorText(ui_->txtPost)); }

// The editor counts a line break as one character, the edit functions as two (CR and LF). Both
// ends of the selection are converted and then subtracted, because a length alone does not tell
// how many breaks it spans. Selecting all of "a", break, "b" is 0 to 3 in the editor and 0 to 4
// here, so sel_length is 4.
EditState frmMain::State() const {
  const QString editor = EditorText(ui_->txtPost);
  const QTextCursor cursor = ui_->txtPost->textCursor();
  EditState state;
  state.text = ToCrLf(editor);
  state.sel_start = EditorPosToCrLf(editor, cursor.selectionStart());
  state.sel_length = EditorPosToCrLf(editor, cursor.selectionEnd()) - state.sel_start;
  return state;
}

// Puts a computed state into the editor: first the text, if it differs, then the selection. Going
// from "one two" to "one [b]two[/b]" the common start is 4 characters and the common end is 0, so
// only "two" is replaced.
void frmMain::ApplyEdit(const EditState& after) {
  const QString old_text = EditorText(ui_->txtPost);
  const QString new_text = ToEditorText(after.text);
  if (old_text != new_text) {
    // Replace only the part that differs, as one edit, so the history and
    // the change bookkeeping see exactly one change.
    qsizetype prefix = 0;
    const qsizetype max_prefix = std::min(old_text.size(), new_text.size());
    while (prefix < max_prefix && old_text.at(prefix) == new_text.at(prefix)) ++prefix;
    // The common end may not reach back into the common start, or characters would count twice.
    // From "aa" to "aaa" the prefix is 2, which leaves nothing of the old text for a suffix, so
    // one "a" is inserted at position 2.
    qsizetype suffix = 0;
    while (suffix < old_text.size() - prefix && suffix < new_text.size() - prefix &&
           old_text.at(old_text.size() - 1 - suffix) == new_text.at(new_text.size() - 1 - suffix))
      ++suffix;
    QTextCursor cursor(ui_->txtPost->document());
    cursor.setPosition(static_cast<int>(prefix));
    cursor.setPosition(static_cast<int>(old_text.size() - suffix), QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(new_text.mid(prefix, new_text.size() - suffix - prefix));
    cursor.endEditBlock();
  }
  // The selection is set even when the text did not change. Its positions refer to after.text, so
  // they are valid only now that the editor holds that text.
  const int start = CrLfPosToEditor(after.text, after.sel_start);
  const int end = CrLfPosToEditor(after.text, after.sel_start + after.sel_length);
  QTextCursor cursor = ui_->txtPost->textCursor();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  ui_->txtPost->setTextCursor(cursor);
}

// Places the caret behind the last character, with nothing selected.
void frmMain::SetPostText(const QString& crlf_text) { ApplyEdit({crlf_text, static_cast<int>(crlf_text.size()), 0}); }

void frmMain::ReplaceSelection(const QString& crlf_text) { ApplyEdit(tessary::ReplaceSelection(State(), crlf_text)); }

void frmMain::MoveCaretToEnd() { ui_->txtPost->moveCursor(QTextCursor::End); }

void frmMain::SetPostEnabled(bool enable) { ui_->txtPost->setEnabled(enable); }

// A minimised window gets no focus change.
void frmMain::FocusPost() {
  if (!IsMinimized()) ui_->txtPost->setFocus(Qt::OtherFocusReason);
}

// Saving, exporting, copying and previewing make sense only with some text. txtPost_Change() calls
// this after each change.
void frmMain::SetSaveState(bool has_text) {
  ui_->mnuFileSaveDraft->setEnabled(has_text);
  ui_->mnuFileExport->setEnabled(has_text);
  ui_->cmdCopy->setEnabled(has_text);
  ui_->cmdPreview->setEnabled(has_text);
}

// Records one change of the document for undo. The report is used as it stands only if it fits the
// text the history knows; otherwise the whole text is compared.
void frmMain::txtPost_Edited(int at, int removed, const QString& inserted) {
  Trap(*this, "Main.txtPost_Change", [&] {
    // ApplyHistoryEdit() and LoadFile() suppress the history while they write to the document,
    // because they account for the change themselves.
    if (history_.Suppressed()) return;
    const QString& known = history_.Text();
    // characterCount() includes the final paragraph mark, hence the minus one. Typing "d" after
    // "abc" reports at 3, removed 0, inserted "d": 3 - 0 + 1 is 4, which must equal this size.
    const qsizetype size = ui_->txtPost->document()->characterCount() - 1;
    if (at < 0 || removed < 0 || at + removed > known.size() || known.size() - removed + inserted.size() != size) {
      // The document reported more than it changed: compare whole texts.
      history_.Record(EditorText(ui_->txtPost));
    } else if (QStringView(known).mid(at, removed) != inserted) {
      // A change that puts back the same characters, such as one of format alone, does not get
      // here and so makes no undo step.
      history_.RecordEdit({at, removed, inserted});
    }
  });
}

// Carries out an undo or redo step; an empty one, when there is nothing to undo or redo, does
// nothing. The history has already moved by this step, so recording the edit again would add a new
// one, and it is suppressed while the text is replaced.
void frmMain::ApplyHistoryEdit(const std::optional<PostHistory::Step>& edit) {
  if (!edit) return;
  history_.SetSuppress(true);
  QTextCursor cursor(ui_->txtPost->document());
  cursor.setPosition(static_cast<int>(edit->at));
  cursor.setPosition(static_cast<int>(edit->at + edit->removed), QTextCursor::KeepAnchor);
  cursor.insertText(edit->inserted);
  history_.SetSuppress(false);
  ui_->txtPost->moveCursor(QTextCursor::End);
}

// draft_ decides about the autosave timer from three facts: whether there is text, whether
// autosave is on and whether the timer already runs. This method only carries the answer out.
void frmMain::txtPost_Change() {
  Trap(*this, "Main.txtPost_Change", [&] {
    const bool has_text = !ui_->txtPost->document()->isEmpty();
    SetSaveState(has_text);
    switch (draft_.TextChanged(has_text, settings_.prefs.draft_autosave == 1, ui_->tmrDraftAutoSave->isActive())) {
      case DraftSession::Timer::Start: ui_->tmrDraftAutoSave->start(); break;
      case DraftSession::Timer::Stop: ui_->tmrDraftAutoSave->stop(); break;
      case DraftSession::Timer::Keep: break;
    }
  });
}

void frmMain::txtPost_ContextMenu(const QPoint& at) {
  // The position comes in the coordinates of the text's viewport. For a
  // misspelt word the Edit menu is shown behind its corrections.
  const QPoint global = ui_->txtPost->viewport()->mapToGlobal(at);
  // popup() returns at once, so the menu cannot live on the stack; it deletes itself when closed.
  // It borrows the Edit menu's actions without owning them, so deleting it leaves them in place.
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addActions(ui_->mnuEdit->actions());
  // value(0) gives null instead of failing if the menu has no actions. When no entries are added
  // the borrowed menu is dropped and the real Edit menu is shown.
  if (!spelling_->AddWordEntries(menu, menu->actions().value(0), ui_->txtPost->cursorForPosition(at).position())) {
    delete menu;
    ui_->mnuEdit->popup(global);
    return;
  }
  menu->popup(global);
}

// Returns true for a key that was dealt with here. Bold, underline and italic go through their
// buttons' click(), which does nothing while a button is disabled; the key still counts as
// handled.
bool frmMain::txtPost_CtrlKey(int key) {
  bool handled = false;
  Trap(*this, "Main.txtPost_KeyDown", [&] {
    switch (key) {
      case Qt::Key_B:
        ui_->cmdBold->click();
        handled = true;
        break;
      case Qt::Key_U:
        ui_->cmdUnderlined->click();
        handled = true;
        break;
      case Qt::Key_I:
        ui_->cmdItalic->click();
        handled = true;
        break;
      case Qt::Key_Backspace:
        ApplyEdit(DeletePreviousWord(State()));
        handled = true;
        break;
      default: break;
    }
  });
  return handled;
}

void frmMain::InsertTag(const QString& tag, const QString& value) {
  ApplyEdit(tessary::InsertTag(State(), tag, value));
  FocusPost();
}

// The choice is read before the list goes back to entry 0, and that return lets the same item be
// chosen again. Index 0, or -1 for no selection, inserts nothing.
void frmMain::ListChosen(QComboBox* list, const QString& tag) {
  const int index = list->currentIndex();
  const QString item = list->currentText();
  list->setCurrentIndex(0);
  if (index <= 0) return;
  if (list == ui_->cmbFont) {
    InsertTag(tag, item);
  } else if (list == ui_->cmbColor) {
    // Colour names are inserted in lower case, and sizes are translated by SizeValue(); fonts go
    // in as listed.
    InsertTag(tag, item.toLower());
  } else {
    InsertTag(tag, SizeValue(item));
  }
}

void frmMain::cmdURL_Click() {
  const QString answer = prompts_.InputBox(this, QStringLiteral("Enter the URL for the link:"),
                                           QStringLiteral("Insert URL"), QStringLiteral("http://"));
  // An empty answer leaves the post as it is.
  if (answer.isEmpty()) return;
  ApplyEdit(InsertUrl(State(), answer));
  FocusPost();
}

// Items are collected first and inserted together, so the whole list is one edit. If the first
// answer is already empty, the post stays untouched.
void frmMain::cmdList_Click() {
  QStringList items;
  for (;;) {
    const QString answer =
        prompts_.InputBox(this, QStringLiteral("Enter a list item (enter blank or press cancel to end list)"),
                          QStringLiteral("Insert List"));
    if (answer.isEmpty()) break;
    items.append(answer);
  }
  if (items.isEmpty()) return;
  ApplyEdit(InsertList(State(), items));
  FocusPost();
}

// Replaces the selection with the entry's value, expanded with the time of the click rather than
// the time the menu was built.
void frmMain::InsertUserEntry(int index) {
  if (index < 0 || index >= insert_entries_.size()) return;
  ApplyEdit(tessary::ReplaceSelection(State(),
                                      ExpandInsertValue(insert_entries_[index].value, QDateTime::currentDateTime())));
}

// Also called by cmdCopy_Click() with index 0 whether or not a web menu was loaded, so an empty
// list has to be accepted. A separator opens nothing.
void frmMain::OpenWebEntry(int index) {
  if (index < 0 || index >= web_entries_.size() || web_entries_[index].separator) return;
  prompts_.OpenUrl(web_entries_[index].value);
}

// ---------------------------------------------------------------- Edit menu

void frmMain::mnuEditUndo_Click() { ApplyHistoryEdit(history_.UndoEdit()); }

void frmMain::mnuEditRedo_Click() { ApplyHistoryEdit(history_.RedoEdit()); }

// The state is taken once, so exactly the text that went to the clipboard is removed. With nothing
// selected the clipboard keeps its content.
void frmMain::mnuEditCut_Click() {
  const EditState s = State();
  if (s.sel_length == 0) return;
  prompts_.ClearClipboard();
  prompts_.SetClipboardText(ToPlatformLineEnds(s.text.mid(s.sel_start, s.sel_length)));
  ApplyEdit(tessary::ReplaceSelection(s, QString()));
  FocusPost();
}

void frmMain::mnuEditCopy_Click() {
  const EditState s = State();
  if (s.sel_length == 0) return;
  prompts_.ClearClipboard();
  prompts_.SetClipboardText(ToPlatformLineEnds(s.text.mid(s.sel_start, s.sel_length)));
  FocusPost();
}

// The clipboard may hold other line ends; they become CRLF first, because the positions in State()
// count them that way.
void frmMain::mnuEditPaste_Click() {
  const QString clip = prompts_.ClipboardText();
  if (clip.isEmpty()) return;
  ApplyEdit(tessary::ReplaceSelection(State(), ToCrLf(clip)));
  FocusPost();
}

void frmMain::mnuEditSelectAll_Click() {
  FocusPost();
  ui_->txtPost->selectAll();
}

// An empty state clears the post through an ordinary edit, so it can be undone.
void frmMain::mnuEditClearAll_Click() { ApplyEdit({}); }

// ---------------------------------------------------------------- Copy Post

void frmMain::cmdCopy_Click() {
  Trap(*this, "Main.cmdCopy", [&] {
    const EditState s = State();
    // The length is that of the CRLF text: a single letter is refused, two letters pass.
    if (s.text.size() < 2) {
      prompts_.MessageBox(this, QStringLiteral("You must enter a message to post!"), QStringLiteral("Error"),
                          Prompts::Buttons::Ok, Prompts::Icon::Exclamation);
      return;
    }
    // The reduced text goes into the editor too, so what is copied is what the user sees. The
    // caret moves to the start.
    if (settings_.prefs.copy_remove_breaks == 1) {
      const QString reduced = ReduceLineBreaks(s.text);
      if (reduced != s.text) ApplyEdit({reduced, 0, 0});
    }
    prompts_.ClearClipboard();
    QCoreApplication::processEvents();
    // Read afresh from the editor: s is out of date once the breaks have been reduced, and events
    // have run since.
    prompts_.SetClipboardText(ToPlatformLineEnds(PostText()));
    // Copying counts as having dealt with the post, so the draft is no longer marked as changed.
    draft_.ClearChanged();
    if (settings_.prefs.copy_minimize == 1) showMinimized();
    // Opens the first entry of the web menu.
    if (settings_.prefs.copy_goto_url == 1) OpenWebEntry(0);
  });
}

// ------------------------------------------------------- preview and wizard

void frmMain::cmdPreview_Click() { ShowPreview(*this); }

// The flag chooses between manual entry (false) and auto entry (true).
void frmMain::cmdNewsManual_Click() { StartPostWizard(*this, false); }

void frmMain::cmdNewsAuto_Click() { StartPostWizard(*this, true); }

// Swaps the editor for the rendered page. The button's caption is also the record of which page is
// showing, see IsPreviewShowing(), and the heading's buddy moves along so that it labels the
// visible control.
void frmMain::ShowPreviewPage(const QString& html_path) {
  ui_->cmdPreview->setText(QStringLiteral("Edit Post"));
  ui_->cmdPreview->setAccessibleName(QStringLiteral("Edit Post"));
  ui_->lblHeaders[1]->setText(QStringLiteral("Post Preview"));
  ui_->lblHeaders[1]->setBuddy(ui_->WebBrowser);
  ui_->WebBrowser->ShowPage(html_path);
  ui_->WebBrowser->show();
  ui_->txtPost->hide();
}

void frmMain::ShowEditorPage() {
  ui_->cmdPreview->setText(QStringLiteral("Preview Post"));
  ui_->cmdPreview->setAccessibleName(QStringLiteral("Preview Post"));
  ui_->lblHeaders[1]->setText(QStringLiteral("Post Editor"));
  ui_->lblHeaders[1]->setBuddy(ui_->txtPost);
  ui_->txtPost->show();
  ui_->WebBrowser->hide();
}

// Compares with the exact caption set by ShowPreviewPage(), so the two texts have to be changed
// together.
bool frmMain::IsPreviewShowing() const { return ui_->cmdPreview->text() == QLatin1String("Edit Post"); }

// The flag is kept because SetInterface() needs it to leave the cancel button usable. When the run
// ends the button's enabled state is not touched here.
void frmMain::SetAutoEntryRunning(bool running) {
  auto_running_ = running;
  ui_->mnuFileNewsAuto->setText(running ? QStringLiteral("Cancel Auto Entry") : QStringLiteral("Auto Entry"));
  ui_->cmdNewsAuto->setText(running ? QStringLiteral("Cancel") : QStringLiteral("Auto"));
  ui_->cmdNewsAuto->setAccessibleName(ui_->cmdNewsAuto->text());
  if (running) ui_->cmdNewsAuto->setEnabled(true);
}

// Locks or unlocks the editing controls and menus. With copy_preview false, Copy and Preview keep
// the state they have.
void frmMain::SetInterface(bool enable, bool copy_preview) {
  for (QWidget* w :
       {static_cast<QWidget*>(ui_->cmdBold), static_cast<QWidget*>(ui_->cmdItalic),
        static_cast<QWidget*>(ui_->cmdUnderlined), static_cast<QWidget*>(ui_->cmdURL),
        static_cast<QWidget*>(ui_->cmdImage), static_cast<QWidget*>(ui_->cmdEmail),
        static_cast<QWidget*>(ui_->cmdQuote), static_cast<QWidget*>(ui_->cmdCode), static_cast<QWidget*>(ui_->cmdList),
        static_cast<QWidget*>(ui_->cmbFont), static_cast<QWidget*>(ui_->cmbSize), static_cast<QWidget*>(ui_->cmbColor),
        static_cast<QWidget*>(ui_->cmdNewsManual)})
    w->setEnabled(enable);
  // While auto entry runs its button is the way to cancel it.
  ui_->cmdNewsAuto->setEnabled(enable || auto_running_);
  for (QMenu* m : {ui_->mnuFile, ui_->mnuEdit, ui_->mnuInsert, ui_->mnuWeb}) m->menuAction()->setEnabled(enable);
  if (copy_preview) {
    ui_->cmdCopy->setEnabled(enable);
    ui_->cmdPreview->setEnabled(enable);
  }
}

// ---------------------------------------------------------------- files

DraftSession::Reply frmMain::Ask(const DraftSession::Question& question) {
  const auto answer = prompts_.MessageBox(this, question.text, question.title,
                                          question.can_cancel ? Prompts::Buttons::YesNoCancel : Prompts::Buttons::YesNo,
                                          Prompts::Icon::Question);
  if (answer == Prompts::Answer::Yes) return DraftSession::Reply::Yes;
  // Anything other than Yes or No counts as Cancel.
  return answer == Prompts::Answer::No ? DraftSession::Reply::No : DraftSession::Reply::Cancel;
}

// Replaces the post with a file's text. The file is read completely before the editor is cleared,
// so a failed read leaves the old text in place and throws to the caller.
void frmMain::LoadFile(const QString& path) {
  if (!QFileInfo::exists(path)) {
    prompts_.MessageBox(this, QStringLiteral("File not found."), QStringLiteral("File load error"),
                        Prompts::Buttons::Ok, Prompts::Icon::Exclamation);
    return;
  }
  // A long text (up to kPostFileCap) is read and decoded on a worker and put
  // into the editor in slices, so the window keeps painting and its timers
  // keep running meanwhile; input waits until the text is in.
  // The autosave must not write a half-loaded text meanwhile.
  const QSignalBlocker no_autosave(ui_->tmrDraftAutoSave);
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  // Restores the cursor on every way out, including the rethrow below.
  struct CursorBack {
    ~CursorBack() { QApplication::restoreOverrideCursor(); }
  } cursor_back;
  QString text;
  std::exception_ptr error;
  QEventLoop wait;
  // The worker writes text and error through references to this call's variables, which is why
  // they are read only after wait() has returned.
  QThread* reader = QThread::create([&] {
    try {
      text = ToEditorText(JoinLoadedLines(ReadTextLines(path, kPostFileCap)));
    } catch (...) {
      // An exception must not leave the thread's function, as that would end the program; it is
      // carried over and thrown again on this thread.
      error = std::current_exception();
    }
  });
  // The signal comes from the worker, so quit() is queued for this thread. A reader that finishes
  // before exec() starts still ends the loop.
  connect(reader, &QThread::finished, &wait, &QEventLoop::quit);
  reader->start();
  wait.exec(QEventLoop::ExcludeUserInputEvents);
  // finished is sent shortly before the thread really ends, and a running QThread must not be
  // deleted.
  reader->wait();
  delete reader;
  if (error) std::rethrow_exception(error);
  // Done before the history is suppressed, so its text is empty when the load is recorded below as
  // an insertion at 0.
  ApplyEdit({});
  constexpr qsizetype kSlice = qsizetype{1} << 20;
  history_.SetSuppress(true);
  QTextCursor end(ui_->txtPost->document());
  for (qsizetype at = 0; at < text.size();) {
    // Slices end after a line break where there is one, so no slice leaves
    // a paragraph half made.
    qsizetype next = std::min(text.size(), at + kSlice);
    if (next < text.size()) {
      // The first slice reaches at most 1048576 characters. With its last break at 1048000 it ends
      // at 1048001, just behind it. A break found before this slice is ignored and the full slice
      // is taken, so the loop always advances.
      const qsizetype line_end = text.lastIndexOf(u'\n', next - 1);
      if (line_end >= at) next = line_end + 1;
    }
    end.movePosition(QTextCursor::End);
    end.insertText(text.mid(at, next - at));
    at = next;
    // Lets the window paint between slices; nothing is pending after the last one.
    if (at < text.size()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  history_.SetSuppress(false);
  // The whole load is one step of the history, as a single insertion.
  if (!text.isEmpty()) history_.RecordEdit({0, 0, text});
  // The insertions above count as changes, so the mark is cleared and Save Draft disabled only
  // after them.
  draft_.ClearChanged();
  ui_->mnuFileSaveDraft->setEnabled(false);
  MoveCaretToEnd();
  ui_->txtPost->moveCursor(QTextCursor::Start);
  RestoreWindow();
}

// Returns false only when there is nothing to save; a failed write throws. silent keeps the window
// from being restored after a save, but the message about an empty post still appears.
bool frmMain::SaveFile(const QString& path, bool silent) {
  const QString text = PostText();
  if (text.isEmpty()) {
    prompts_.MessageBox(this, QStringLiteral("Nothing to save."), QStringLiteral("File save error"),
                        Prompts::Buttons::Ok, Prompts::Icon::Exclamation);
    return false;
  }
  ui_->mnuFileSaveDraft->setEnabled(false);
  try {
    WriteTextFile(path, text);
  } catch (...) {
    // Nothing was written: the draft can still be saved again.
    ui_->mnuFileSaveDraft->setEnabled(true);
    // Passed on so that the caller's Trap or catch sees the failure and its later steps do not
    // run.
    throw;
  }
  // Reached only after a successful write, so a failed one leaves the post marked as changed.
  draft_.ClearChanged();
  if (!silent) RestoreWindow();
  return true;
}

void frmMain::mnuFileNew_Click() {
  Trap(*this, "Main.mnuFileNew", [&] {
    const DraftSession::Step step = draft_.AsksBeforeNew() ? DraftSession::OnNewReply(Ask(DraftSession::NewQuestion()))
                                                           : DraftSession::Step::Proceed;
    // If saving throws, the lines after it are skipped and the post is not cleared.
    if (step == DraftSession::Step::SaveThenProceed) SaveFile(DraftPath());
    // Both "save first" and "do not save" end in an empty post; only Stay keeps the text.
    if (step != DraftSession::Step::Stay) ApplyEdit({});
    RestoreWindow();
  });
}

void frmMain::mnuFileOpenDraft_Click() {
  Trap(*this, "Main.mnuFileOpenDraft", [&] {
    // The question is put only if draft_ asks for it, and loading goes ahead unless the answer
    // means Stay.
    if (draft_.AsksBeforeOpen() &&
        DraftSession::OnOpenReply(Ask(DraftSession::OpenQuestion())) == DraftSession::Step::Stay)
      return;
    LoadFile(DraftPath());
  });
}

void frmMain::mnuFileSaveDraft_Click() {
  Trap(*this, "Main.mnuFileSaveDraft", [&] {
    SaveFile(DraftPath());
    // The draft has just been written, so a pending autosave is dropped. If the save throws, the
    // timer keeps running.
    ui_->tmrDraftAutoSave->stop();
  });
}

void frmMain::mnuFileImport_Click() {
  Trap(*this, "Main.mnuFileImport", [&] {
    const QString path =
        prompts_.OpenFileName(this, QStringLiteral("Import"), ProgramPath(folder_, QStringLiteral("Drafts")),
                              QStringLiteral("Plain Text (*.txt);;All Files (*.*)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty()) LoadFile(path);
  });
}

void frmMain::mnuFileExport_Click() {
  Trap(*this, "Main.mnuFileExport", [&] {
    QString path = prompts_.SaveFileName(this, QStringLiteral("Export"), ProgramPath(folder_, QStringLiteral("Drafts")),
                                         QStringLiteral("Plain Text (*.txt)"));
    if (path.isEmpty()) return;
    // "notes" becomes "notes.txt", while "notes.txt" stays as it is.
    if (!path.endsWith(QLatin1String(".txt"))) path += QStringLiteral(".txt");
    // Goes through the same path as the draft, so an export also clears the changed mark.
    SaveFile(path);
  });
}

void frmMain::tmrDraftAutoSave_Timer() {
  Trap(*this, "Main.tmrDraftAutoSave", [&] {
    // Stopped before saving, so a failing save does not repeat at every interval; a later change
    // of the text can start it again.
    ui_->tmrDraftAutoSave->stop();
    // Saves silently, so a minimised window stays down. Without text there is no time to show.
    if (!SaveFile(DraftPath(), true)) return;
    ui_->lblDraftAutoSave->setText(draft_.Autosaved(QTime::currentTime()));
    ui_->lblDraftAutoSave->show();
  });
}

void frmMain::mnuFilePrefs_Click() {
  RestoreWindow();
  // The dialog gets ReportCurrentError() as a callback, so its errors are shown the same way as
  // the window's.
  frmPrefs dialog(settings_, ini_, prompts_, this, [this](const QString& label) { ReportCurrentError(label); });
  // The colours may have changed, so the skin is applied again, but only after OK.
  if (dialog.exec() == QDialog::Accepted) ApplySkin(this, settings_.colours);
}

// ---------------------------------------------------------------- help

void frmMain::mnuHelpReadMe_Click() { prompts_.OpenUrl(ProgramPath(folder_, kReadMeFile)); }

void frmMain::mnuHelpDonate_Click() { prompts_.OpenUrl(DonateUrl()); }

void frmMain::mnuHelpAbout_Click() {
  frmAbout about(prompts_, this);
  // The page is opened after the box has closed, through the same handler as the Help menu's item.
  if (about.exec() == frmAbout::kDonate) mnuHelpDonate_Click();
}

// ---------------------------------------------------------------- errors

void frmMain::ReportCurrentError(const QString& label) {
  // Must be called from inside a catch block: elsewhere there is no current exception to describe.
  const ErrorInfo error = ErrorFromException(std::current_exception());
  const QString program_name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  const auto report = ReportError(label, error, folder_, program_name);
  // ReportError() may return nothing, and then no message is shown.
  if (!report) return;
  prompts_.MessageBox(this, report->text, report->title, Prompts::Buttons::Ok, Prompts::Icon::Critical);
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// Asks about an unsaved post, stores the window size and then cleans up. ok turns false only when
// the user stays or the draft could not be saved; an error while storing the size is reported but
// does not keep the window open.
void frmMain::closeEvent(QCloseEvent* event) {
  // A second close event after the window has closed passes straight through, without questions or
  // cleaning up twice.
  if (draft_.Closed()) {
    event->accept();
    return;
  }
  bool ok = true;
  Trap(*this, "Main.Unload", [&] {
    if (draft_.AsksBeforeClose(!PostText().isEmpty())) {
      const DraftSession::Step step = DraftSession::OnCloseReply(Ask(DraftSession::CloseQuestion()));
      if (step == DraftSession::Step::Stay) {
        ok = false;
        return;
      }
      if (step == DraftSession::Step::SaveThenProceed) {
        try {
          SaveFile(DraftPath(), true);
        } catch (...) {
          // The draft was not written: keep the window so nothing is lost.
          ok = false;
          // Thrown again so that Trap sees it; ok is already false, so the close is refused.
          throw;
        }
        QCoreApplication::processEvents();
      }
    }
    // A minimised window has no useful size, so the stored one is kept.
    if (!IsMinimized() && ini_.File().size() > 0) {
      // The outer size, frame included. A window closed before its frame
      // was known never had its outer size fitted: the wanted one stands.
      const QSize outer = fit_ == FrameFit::Waiting ? WantedOuterSize() : frameGeometry().size();
      WriteWindowSize(ini_, PixelsToTwips(outer.width()), PixelsToTwips(outer.height()));
    }
  });
  if (!ok) {
    // Nothing has been cleaned up yet at this point, so the window goes on working as before.
    event->ignore();
    return;
  }
  // A rendering still running would write the page after it is removed.
  if (IsPreviewRendering(*this)) ShowPreview(*this);
  QFile::remove(ProgramPath(folder_, kPreviewPage));
  // Called only if auto entry is still running and a handler was set.
  if (auto_running_ && close_handler_) close_handler_();
  tray_.Hide();
  ui_->tmrDraftAutoSave->stop();
  // Set last, so that a repeated close event finds everything done.
  draft_.MarkClosed();
  event->accept();
}

}  // namespace tessary
