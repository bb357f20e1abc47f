// frmMain's controls and menus: how they are made, connected and laid out.
#include "frm_main.h"

#include <QAccessible>
#include <QMenu>
#include <QMenuBar>

#include "app_info.h"
#include "frm_main_controls.h"
#include "program_folder.h"
#include "prompts.h"
#include "settings_store.h"
#include "spell_controller.h"
#include "spell_dictionaries.h"
#include "spell_word_list.h"
#include "tag_list.h"

namespace tessary {

using namespace frm_main_detail;

// ---------------------------------------------------------------- controls

void frmMain::BuildControls() {
  // Everything drawn below the menu bar is a child of this one widget, so the coordinates in
  // LayoutControls count from its top left corner. It must be made first, since the helpers below
  // pass it as the parent. As the central widget it belongs to the main window and is resized with
  // it.
  ui_->picContainer = new QWidget(this);
  ui_->picContainer->setObjectName(QStringLiteral("picContainer"));
  SetSkinRole(ui_->picContainer, QStringLiteral("SkinBackground"));
  setCentralWidget(ui_->picContainer);

  // Makes a bar with its title and appends both, so that the two share an index. The object names
  // are fixed to element 0, so a second call would give duplicate names; the other headers are
  // therefore made by hand further down. The bar is made before the label because Qt stacks later
  // siblings on top; in the reverse order the bar would lie over the text.
  auto make_header = [this](const QString& text) {
    auto* bar = Named(new SkinShape(ui_->picContainer), "shpHeaders0");
    SetSkinRole(bar, QStringLiteral("SkinHeader"));
    auto* label = Named(new QLabel(text, ui_->picContainer), "lblHeaders0");
    label->setFont(ControlFont(true));
    SetSkinRole(label, QStringLiteral("SkinHeaderF"));
    ui_->shpHeaders.append(bar);
    ui_->lblHeaders.append(label);
  };
  make_header(QStringLiteral("Code Buttons"));

  auto make_button = [this](const QString& text, const QString& role, const QString& tip = {}) {
    auto* button = new QPushButton(text, ui_->picContainer);
    button->setFont(ControlFont());
    button->setAccessibleName(text);
    if (!tip.isEmpty()) button->setToolTip(tip);
    SetSkinRole(button, role);
    return button;
  };
  const QString tag_role = QStringLiteral("SkinBackgroundB");
  ui_->cmdBold = Named(make_button(QStringLiteral("B"), tag_role), "cmdBold");
  // ControlFont returns a fresh font each time, so the bold, italic and underlined variants can be
  // changed without touching the other controls.
  QFont bold = ControlFont(true);
  ui_->cmdBold->setFont(bold);
  ui_->cmdBold->setAccessibleName(QStringLiteral("Bold"));
  ui_->cmdItalic = Named(make_button(QStringLiteral("I"), tag_role), "cmdItalic");
  QFont italic = ControlFont();
  italic.setItalic(true);
  ui_->cmdItalic->setFont(italic);
  ui_->cmdItalic->setAccessibleName(QStringLiteral("Italic"));
  ui_->cmdUnderlined = Named(make_button(QStringLiteral("U"), tag_role), "cmdUnderlined");
  QFont underline = ControlFont();
  underline.setUnderline(true);
  ui_->cmdUnderlined->setFont(underline);
  ui_->cmdUnderlined->setAccessibleName(QStringLiteral("Underline"));

  // The first item is the list's title rather than a value ("Font", "Size", "Color"), and it also
  // becomes the accessible name. The items must not be empty, because first() has no valid result
  // on an empty list.
  auto make_list = [this](const QStringList& items) {
    auto* list = new TagList(ui_->picContainer);
    list->setFont(ControlFont());
    list->addItems(items);
    list->setAccessibleName(items.first());
    return list;
  };
  ui_->cmbFont = Named(
      make_list({QStringLiteral("Font"), QStringLiteral("Arial"), QStringLiteral("Times"), QStringLiteral("Courier"),
                 QStringLiteral("Impact"), QStringLiteral("Geneva"), QStringLiteral("Optima")}),
      "cmbFont");
  ui_->cmbSize = Named(
      make_list({QStringLiteral("Size"), QStringLiteral("Small"), QStringLiteral("Large"), QStringLiteral("Largest")}),
      "cmbSize");
  ui_->cmbColor = Named(
      make_list({QStringLiteral("Color"), QStringLiteral("Blue"), QStringLiteral("Red"), QStringLiteral("Purple"),
                 QStringLiteral("Orange"), QStringLiteral("Yellow"), QStringLiteral("Gray"), QStringLiteral("Green")}),
      "cmbColor");

  // The wizard's part of the top bar.
  auto* wizard_label = Named(new QLabel(QStringLiteral("Post Wizard"), ui_->picContainer), "lblHeaders2");
  wizard_label->setFont(ControlFont(true));
  SetSkinRole(wizard_label, QStringLiteral("SkinHeaderF"));
  // The wizard label exists already but belongs at index 2, so a null entry holds index 1 until
  // the editor header is assigned to it. Without it lblHeaders[1] would be out of range below.
  // Nothing may walk lblHeaders between here and that assignment. shpHeaders has no third entry,
  // because the wizard shares the first bar.
  ui_->lblHeaders.append(nullptr);  // element 1 is the editor header, made below
  ui_->Line1 = Named(new SkinLine(ui_->picContainer), "Line1");
  SetSkinRole(ui_->Line1, QStringLiteral("SkinOutline"));
  ui_->cmdNewsManual =
      Named(make_button(QStringLiteral("Form"), tag_role, QStringLiteral("Post generator (manual)")), "cmdNewsManual");
  ui_->cmdNewsAuto =
      Named(make_button(QStringLiteral("Auto"), tag_role, QStringLiteral("Post generator (auto)")), "cmdNewsAuto");

  ui_->cmdURL = Named(make_button(QStringLiteral("URL*"), tag_role), "cmdURL");
  ui_->cmdImage = Named(make_button(QStringLiteral("Image"), tag_role), "cmdImage");
  ui_->cmdEmail = Named(make_button(QStringLiteral("Email"), tag_role), "cmdEmail");
  ui_->cmdQuote = Named(make_button(QStringLiteral("Quote"), tag_role), "cmdQuote");
  ui_->cmdCode = Named(make_button(QStringLiteral("Code"), tag_role), "cmdCode");
  ui_->cmdList = Named(make_button(QStringLiteral("List*"), tag_role), "cmdList");

  // Index 1 of both lists. As in make_header, the bar comes before its label to keep the label on
  // top.
  auto* bar1 = Named(new SkinShape(ui_->picContainer), "shpHeaders1");
  SetSkinRole(bar1, QStringLiteral("SkinHeader"));
  auto* label1 = Named(new QLabel(QStringLiteral("Post Editor"), ui_->picContainer), "lblHeaders1");
  label1->setFont(ControlFont(true));
  SetSkinRole(label1, QStringLiteral("SkinHeaderF"));
  ui_->shpHeaders.append(bar1);
  ui_->lblHeaders[1] = label1;
  ui_->lblHeaders.append(wizard_label);  // element 2

  ui_->txtPost = new PostTextEdit(ui_->picContainer);
  ui_->txtPost->setObjectName(QStringLiteral("txtPost"));
  QFont post_font(QStringLiteral("Verdana"));
  post_font.setPointSize(9);
  ui_->txtPost->setFont(post_font);
  ui_->txtPost->setAccessibleName(QStringLiteral("Post Editor"));
  SetSkinRole(ui_->txtPost, QStringLiteral("SkinTextArea"));
  // The text has no ampersand, so the buddy adds no shortcut key; it ties the label to the editor
  // for assistive tools.
  label1->setBuddy(ui_->txtPost);
  // This policy replaces the text edit's standard menu with the customContextMenuRequested signal
  // connected below. Under the default policy that signal would not be sent and
  // txtPost_ContextMenu would not run.
  ui_->txtPost->setContextMenuPolicy(Qt::CustomContextMenu);
  // Needs txtPost and a folder_ that is already set, since both paths are built from it now.
  // BuildMenus later calls spelling_ without a null check, so this must have run by then.
  spelling_ =
      new SpellController(ui_->txtPost, QStringList{ProgramPath(folder_, kUserDictionaryFolder)} + dictionary_folders_,
                          ProgramPath(folder_, kPersonalWordsFile), this);
  // The choice goes into settings_ before it is written to the ini file. If the write throws, Trap
  // reports it and the new dictionary still stands in settings_ for this run; the exception does
  // not travel back into the spelling controller.
  spelling_->on_choice = [this](const QString& choice) {
    Trap(*this, "Main.mnuEditSpelling", [&] {
      settings_.spell_dictionary = choice;
      WriteSpellDictionary(ini_, choice);
    });
  };
  spelling_->on_error = [this] { ReportCurrentError(QStringLiteral("Main.mnuEditSpellingAdd")); };

  // The preview takes the same rectangle as txtPost in LayoutControls and is made after it, so it
  // would cover the editor if it were shown. It stays hidden until a preview page is wanted.
  ui_->WebBrowser = Named(new PreviewBrowser(prompts_, ui_->picContainer), "WebBrowser");
  ui_->WebBrowser->hide();

  // Made before the two buttons and the autosave label that sit on it, so that they are stacked
  // above it.
  ui_->shpButtons = Named(new SkinShape(ui_->picContainer), "shpButtons");
  SetSkinRole(ui_->shpButtons, QStringLiteral("SkinButton"));
  ui_->cmdCopy = Named(make_button(QStringLiteral("Copy Post"), QStringLiteral("SkinButtonB"),
                                   QStringLiteral("Copy post to the clipboard")),
                       "cmdCopy");
  ui_->cmdPreview = Named(make_button(QStringLiteral("Preview Post"), QStringLiteral("SkinButtonB"),
                                      QStringLiteral("Preview post in web browser")),
                          "cmdPreview");
  // The editor has just been made and is empty, so there is nothing to copy or preview. BuildMenus
  // disables Save Draft and Export Text to match; these four states should be kept in step.
  ui_->cmdCopy->setEnabled(false);
  ui_->cmdPreview->setEnabled(false);
  // The time is only filler text; the label is hidden until there is a real one to show.
  ui_->lblDraftAutoSave =
      Named(new QLabel(QStringLiteral("Draft autosaved at 00:00"), ui_->picContainer), "lblDraftAutoSave");
  ui_->lblDraftAutoSave->setFont(ControlFont());
  SetSkinRole(ui_->lblDraftAutoSave, QStringLiteral("SkinBackground"));
  ui_->lblDraftAutoSave->hide();

  // The timer repeats, but it is only configured here and not started, so no autosave can happen
  // while the window is still being built.
  ui_->tmrDraftAutoSave = Named(new QTimer(this), "tmrDraftAutoSave");
  ui_->tmrDraftAutoSave->setInterval(DraftSession::kAutosaveMs);
  ui_->tmrDraftAutoSave->setSingleShot(false);

  // The wizard is offered only when its files exist (Load decides).
  for (QWidget* w : {static_cast<QWidget*>(ui_->lblHeaders[2]), static_cast<QWidget*>(ui_->Line1),
                     static_cast<QWidget*>(ui_->cmdNewsManual), static_cast<QWidget*>(ui_->cmdNewsAuto)})
    w->hide();

  // Keyboard order follows the rows.
  QWidget::setTabOrder(ui_->cmdBold, ui_->cmdItalic);
  // The calls form a chain: the second control of one call is the first of the next. To add a
  // control, split the pair it falls between into two calls and keep the calls in order, otherwise
  // part of the chain is moved. For example, a control between Italic and Underlined needs Italic
  // to new, then new to Underlined.
  QWidget::setTabOrder(ui_->cmdItalic, ui_->cmdUnderlined);
  QWidget::setTabOrder(ui_->cmdUnderlined, ui_->cmbFont);
  QWidget::setTabOrder(ui_->cmbFont, ui_->cmbSize);
  QWidget::setTabOrder(ui_->cmbSize, ui_->cmbColor);
  // The wizard buttons keep their place in the chain even while hidden, since Qt passes over
  // hidden widgets when Tab is pressed. Showing them later needs no change to the order.
  QWidget::setTabOrder(ui_->cmbColor, ui_->cmdNewsManual);
  QWidget::setTabOrder(ui_->cmdNewsManual, ui_->cmdNewsAuto);
  QWidget::setTabOrder(ui_->cmdNewsAuto, ui_->cmdURL);
  QWidget::setTabOrder(ui_->cmdURL, ui_->cmdImage);
  QWidget::setTabOrder(ui_->cmdImage, ui_->cmdEmail);
  QWidget::setTabOrder(ui_->cmdEmail, ui_->cmdQuote);
  QWidget::setTabOrder(ui_->cmdQuote, ui_->cmdCode);
  QWidget::setTabOrder(ui_->cmdCode, ui_->cmdList);
  QWidget::setTabOrder(ui_->cmdList, ui_->txtPost);
  QWidget::setTabOrder(ui_->txtPost, ui_->cmdCopy);
  QWidget::setTabOrder(ui_->cmdCopy, ui_->cmdPreview);

  // The connections come after all the widgets, so no handler can be started by a signal while a
  // control made in this method is still null. Simple tags differ only in the name passed to
  // InsertTag; its value is left empty.
  connect(ui_->cmdBold, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("b")); });
  connect(ui_->cmdItalic, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("i")); });
  connect(ui_->cmdUnderlined, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("u")); });
  connect(ui_->cmdImage, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("img")); });
  connect(ui_->cmdEmail, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("email")); });
  connect(ui_->cmdQuote, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("quote")); });
  connect(ui_->cmdCode, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("code")); });
  connect(ui_->cmdURL, &QPushButton::clicked, this, &frmMain::cmdURL_Click);
  connect(ui_->cmdList, &QPushButton::clicked, this, &frmMain::cmdList_Click);
  // activated is sent only when the user picks an item, even the one already current, and not when
  // code changes the index. The same tag can therefore be chosen twice running, and setting a
  // list's index from code inserts nothing.
  connect(ui_->cmbFont, &QComboBox::activated, this, [this] { ListChosen(ui_->cmbFont, QStringLiteral("font")); });
  connect(ui_->cmbSize, &QComboBox::activated, this, [this] { ListChosen(ui_->cmbSize, QStringLiteral("size")); });
  connect(ui_->cmbColor, &QComboBox::activated, this, [this] { ListChosen(ui_->cmbColor, QStringLiteral("color")); });
  connect(ui_->cmdNewsManual, &QPushButton::clicked, this, &frmMain::cmdNewsManual_Click);
  connect(ui_->cmdNewsAuto, &QPushButton::clicked, this, &frmMain::cmdNewsAuto_Click);
  connect(ui_->cmdCopy, &QPushButton::clicked, this, &frmMain::cmdCopy_Click);
  connect(ui_->cmdPreview, &QPushButton::clicked, this, &frmMain::cmdPreview_Click);
  // The two signals serve different needs: Edited carries the position, the length removed and the
  // text inserted, while textChanged says only that something changed.
  connect(ui_->txtPost, &PostTextEdit::Edited, this, &frmMain::txtPost_Edited);
  connect(ui_->txtPost, &QPlainTextEdit::textChanged, this, &frmMain::txtPost_Change);
  connect(ui_->txtPost, &QWidget::customContextMenuRequested, this, &frmMain::txtPost_ContextMenu);
  // A callback instead of a signal, because the editor needs the bool that txtPost_CtrlKey
  // returns.
  ui_->txtPost->on_ctrl_key = [this](int key) { return txtPost_CtrlKey(key); };
  connect(ui_->tmrDraftAutoSave, &QTimer::timeout, this, &frmMain::tmrDraftAutoSave_Timer);
}

// Fills the menu bar from left to right and the tray menu in between. It must run once, after
// BuildControls, because the Spelling menu needs spelling_. Entries that depend on something not
// yet known are created hidden or disabled, so later code only has to switch them and the order of
// the menus stays fixed.
void frmMain::BuildMenus() {
  QMenuBar* bar = menuBar();
  // The handler is a template parameter, so both member functions and lambdas can be passed. Using
  // this window as the receiver ends the connection when the window is destroyed. The action is
  // returned so that callers can name it or hide it in the same statement.
  auto add = [this](QMenu* menu, const QString& text, auto handler, const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(text);
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };

  ui_->mnuFile = Named(bar->addMenu(QStringLiteral("&File")), "mnuFile");
  ui_->mnuFileNew =
      Named(add(ui_->mnuFile, QStringLiteral("New"), &frmMain::mnuFileNew_Click, QKeySequence(Qt::CTRL | Qt::Key_N)),
            "mnuFileNew");
  // Both entries call the same slots as the Form and Auto buttons, so a change to those slots
  // affects the two ways in.
  ui_->mnuFileNews = Named(ui_->mnuFile->addMenu(QStringLiteral("Post Wizard")), "mnuFileNews");
  ui_->mnuFileNewsManual =
      Named(add(ui_->mnuFileNews, QStringLiteral("Form Entry"), &frmMain::cmdNewsManual_Click), "mnuFileNewsManual");
  ui_->mnuFileNewsAuto =
      Named(add(ui_->mnuFileNews, QStringLiteral("Auto Entry"), &frmMain::cmdNewsAuto_Click), "mnuFileNewsAuto");
  // A submenu's entry in its parent is its menuAction, so that is what has to be hidden, not the
  // QMenu. This matches the wizard buttons, which also start hidden.
  ui_->mnuFileNews->menuAction()->setVisible(false);
  ui_->mnuFile->addSeparator();
  ui_->mnuFileOpenDraft = Named(add(ui_->mnuFile, QStringLiteral("Open Draft"), &frmMain::mnuFileOpenDraft_Click,
                                    QKeySequence(Qt::CTRL | Qt::Key_O)),
                                "mnuFileOpenDraft");
  ui_->mnuFileSaveDraft = Named(add(ui_->mnuFile, QStringLiteral("Save Draft"), &frmMain::mnuFileSaveDraft_Click,
                                    QKeySequence(Qt::CTRL | Qt::Key_S)),
                                "mnuFileSaveDraft");
  // Disabling the action also turns off its shortcut, so Ctrl+S does nothing until there is text
  // to save.
  ui_->mnuFileSaveDraft->setEnabled(false);
  ui_->mnuFile->addSeparator();
  ui_->mnuFileImport =
      Named(add(ui_->mnuFile, QStringLiteral("Import Text..."), &frmMain::mnuFileImport_Click), "mnuFileImport");
  ui_->mnuFileExport =
      Named(add(ui_->mnuFile, QStringLiteral("Export Text..."), &frmMain::mnuFileExport_Click), "mnuFileExport");
  ui_->mnuFileExport->setEnabled(false);
  ui_->mnuFile->addSeparator();
  ui_->mnuFilePrefs =
      Named(add(ui_->mnuFile, QStringLiteral("Preferences"), &frmMain::mnuFilePrefs_Click), "mnuFilePrefs");
  ui_->mnuFileAdv = Named(ui_->mnuFile->addMenu(QStringLiteral("Advanced")), "mnuFileAdv");
  // The file name is captured by value, because the parameter is gone long before the entry is
  // clicked. The full path is put together at the click, from folder_ as it is then.
  auto add_edit = [this](const QString& text, const QString& file) {
    QAction* action = ui_->mnuFileAdv->addAction(text);
    connect(action, &QAction::triggered, this, [this, file] { prompts_.OpenUrl(ProgramPath(folder_, file)); });
    return action;
  };
  ui_->mnuFileAdvEditInsert =
      Named(add_edit(QStringLiteral("Edit Menu_Insert.txt"), kMenuInsertFile), "mnuFileAdvEditInsert");
  ui_->mnuFileAdvEditWeb = Named(add_edit(QStringLiteral("Edit Menu_Web.txt"), kMenuWebFile), "mnuFileAdvEditWeb");
  ui_->mnuFileAdvEditTags =
      Named(add_edit(QStringLiteral("Edit Postwiz_Tags.txt"), kPostwizTagsFile), "mnuFileAdvEditTags");
  ui_->mnuFileAdvEditTemplate =
      Named(add_edit(QStringLiteral("Edit Postwiz_Template.txt"), kPostwizTemplateFile), "mnuFileAdvEditTemplate");
  ui_->mnuFileAdvEditPrefs =
      Named(add_edit(QStringLiteral("Edit Preferences.txt"), kPreferencesFile), "mnuFileAdvEditPrefs");
  ui_->mnuFileAdvEditPreview =
      Named(add_edit(QStringLiteral("Edit Preview_Template.txt"), kPreviewTemplateFile), "mnuFileAdvEditPreview");
  // Only these four start hidden. The entries for Preferences.txt and Preview_Template.txt stay
  // visible from the start.
  for (QAction* a :
       {ui_->mnuFileAdvEditInsert, ui_->mnuFileAdvEditWeb, ui_->mnuFileAdvEditTags, ui_->mnuFileAdvEditTemplate})
    a->setVisible(false);
  ui_->mnuFileSepExit = Named(ui_->mnuFile->addSeparator(), "mnuFileSepExit");
  // Exit goes through close() and so through closeEvent, like the window's own close button.
  // Quitting the application directly would bypass the closing rules.
  ui_->mnuFileExit = Named(add(ui_->mnuFile, QStringLiteral("Exit"), [this] { close(); }), "mnuFileExit");

  // The tray icon's menu: the File menu, led by a way back to the window
  // (panels give a tray icon no double-click to rely on).
  ui_->mnuTray = new QMenu(this);
  ui_->mnuTray->setObjectName(QStringLiteral("mnuTray"));
  ui_->mnuTrayRestore = Named(add(ui_->mnuTray, QStringLiteral("Restore"), &frmMain::RestoreWindow), "mnuTrayRestore");
  ui_->mnuTray->addSeparator();
  // The tray menu gets the same QAction objects, not copies, so enabling, hiding or renaming a
  // File entry shows in both menus, submenus included. Only the actions present now are taken
  // over: this line must stay after the last File entry, and one added to mnuFile later has to be
  // added here too.
  ui_->mnuTray->addActions(ui_->mnuFile->actions());

  ui_->mnuEdit = Named(bar->addMenu(QStringLiteral("&Edit")), "mnuEdit");
  ui_->mnuEditUndo =
      Named(add(ui_->mnuEdit, QStringLiteral("Undo"), &frmMain::mnuEditUndo_Click, QKeySequence(Qt::CTRL | Qt::Key_Z)),
            "mnuEditUndo");
  ui_->mnuEditRedo =
      Named(add(ui_->mnuEdit, QStringLiteral("Redo"), &frmMain::mnuEditRedo_Click, QKeySequence(Qt::CTRL | Qt::Key_Y)),
            "mnuEditRedo");
  ui_->mnuEdit->addSeparator();
  ui_->mnuEditCut =
      Named(add(ui_->mnuEdit, QStringLiteral("Cut"), &frmMain::mnuEditCut_Click, QKeySequence(Qt::CTRL | Qt::Key_X)),
            "mnuEditCut");
  ui_->mnuEditCopy =
      Named(add(ui_->mnuEdit, QStringLiteral("Copy"), &frmMain::mnuEditCopy_Click, QKeySequence(Qt::CTRL | Qt::Key_C)),
            "mnuEditCopy");
  ui_->mnuEditPaste = Named(
      add(ui_->mnuEdit, QStringLiteral("Paste"), &frmMain::mnuEditPaste_Click, QKeySequence(Qt::CTRL | Qt::Key_V)),
      "mnuEditPaste");
  ui_->mnuEdit->addSeparator();
  ui_->mnuEditSelectAll = Named(add(ui_->mnuEdit, QStringLiteral("Select All"), &frmMain::mnuEditSelectAll_Click,
                                    QKeySequence(Qt::CTRL | Qt::Key_A)),
                                "mnuEditSelectAll");
  ui_->mnuEditClearAll = Named(add(ui_->mnuEdit, QStringLiteral("Clear All"), &frmMain::mnuEditClearAll_Click,
                                   QKeySequence(Qt::CTRL | Qt::Key_D)),
                               "mnuEditClearAll");
  ui_->mnuEdit->addSeparator();
  ui_->mnuEditSpelling = Named(ui_->mnuEdit->addMenu(QStringLiteral("Spelling")), "mnuEditSpelling");
  // The submenu is handed over empty; its entries are the spelling controller's business. This
  // line would dereference null if BuildControls had not run.
  spelling_->SetMenu(ui_->mnuEditSpelling);

  ui_->mnuInsert = Named(bar->addMenu(QStringLiteral("Insert")), "mnuInsert");
  // Insert and Web have no entries yet, so they are kept off the bar. Making them here, before
  // Help, fixes their position for when they are shown.
  ui_->mnuInsert->menuAction()->setVisible(false);
  ui_->mnuWeb = Named(bar->addMenu(QStringLiteral("Web")), "mnuWeb");
  ui_->mnuWeb->menuAction()->setVisible(false);

  ui_->mnuHelp = Named(bar->addMenu(QStringLiteral("&Help")), "mnuHelp");
  add(ui_->mnuHelp, QStringLiteral("Read Me"), &frmMain::mnuHelpReadMe_Click);
  // The address is worked out at the click, whereas HasMakerSite is asked once, while the menu is
  // built. If its answer could change during a run, the visibility would have to be set again.
  add(ui_->mnuHelp, QStringLiteral("Check for Update"), [this] {
    prompts_.OpenUrl(VersionCheckUrl());
  })->setVisible(HasMakerSite());
  // Hiding the submenu's own entry hides the three below it as well, so they need no test of their
  // own.
  QMenu* web = ui_->mnuHelp->addMenu(QStringLiteral("Hollowbrook on the Web"));
  web->menuAction()->setVisible(HasMakerSite());
  add(web, QStringLiteral("Hollowbrook Website"), [this] { prompts_.OpenUrl(kWebSite); });
  add(web, QStringLiteral("Hollowbrook Forums"), [this] { prompts_.OpenUrl(kForumPage); });
  add(web, QStringLiteral("Email Hollowbrook"), [this] { prompts_.OpenUrl(SupportMailUrl()); });
  add(ui_->mnuHelp, QStringLiteral("Donate!"), &frmMain::mnuHelpDonate_Click)->setVisible(HasMakerSite());
  add(ui_->mnuHelp, QStringLiteral("About..."), &frmMain::mnuHelpAbout_Click);
}

// Places the controls by fixed pixel positions; only the bars, the editor area and the bottom row
// follow the container's size. A minimised window is skipped, so the last layout is kept. The null
// test covers the time before BuildControls but not the time during it: once picContainer exists,
// this must not be called until the rest is made, because shpHeaders[0] would be read from an
// empty list.
void frmMain::LayoutControls() {
  if (IsMinimized() || !ui_->picContainer) return;
  const int cw = ui_->picContainer->width();
  const int ch = ui_->picContainer->height();
  // The bars start at -1 and are bar_width + 2, that is cw, wide, so their left edge falls just
  // outside the container. With cw = 500 they cover x from -1 to 498.
  const int bar_width = cw - 2;
  ui_->shpHeaders[0]->setGeometry(-1, 2, bar_width + 2, kHeaderHeight);
  ui_->lblHeaders[0]->setGeometry(6, 2, 200, kHeaderHeight);

  // The three style buttons stand 31 apart (29 wide plus a gap of 2): 6, 37, 68. The lists follow
  // with gaps of 4, and the last ends at 273 + 84 = 357, just short of the dividing line at 364. A
  // wider control here means moving everything to its right.
  ui_->cmdBold->setGeometry(6, kRow1Top, 29, kButtonHeight);
  ui_->cmdItalic->setGeometry(37, kRow1Top, 29, kButtonHeight);
  ui_->cmdUnderlined->setGeometry(68, kRow1Top, 29, kButtonHeight);
  ui_->cmbFont->setGeometry(103, kRow1Top, 84, kButtonHeight);
  ui_->cmbSize->setGeometry(191, kRow1Top, 78, kButtonHeight);
  ui_->cmbColor->setGeometry(273, kRow1Top, 84, kButtonHeight);
  ui_->Line1->setGeometry(364, 2, 1, kHeaderHeight);
  ui_->lblHeaders[2]->setGeometry(370, 2, 120, kHeaderHeight);
  // The wizard's controls are placed even while hidden, so they can be shown without a new layout.
  ui_->cmdNewsManual->setGeometry(370, kRow1Top, 56, kButtonHeight);
  ui_->cmdNewsAuto->setGeometry(430, kRow1Top, 56, kButtonHeight);

  // Six buttons of 56 with a gap of 2 start at 6, 64, 122, 180, 238 and 296, so the row ends at
  // 352. The order in this list is the order on screen and should match the tab order.
  int x = 6;
  for (QPushButton* b : {ui_->cmdURL, ui_->cmdImage, ui_->cmdEmail, ui_->cmdQuote, ui_->cmdCode, ui_->cmdList}) {
    b->setGeometry(x, kRow2Top, 56, kButtonHeight);
    x += 58;
  }

  ui_->shpHeaders[1]->setGeometry(-1, kHeader1Top, bar_width + 2, kHeaderHeight);
  ui_->lblHeaders[1]->setGeometry(6, kHeader1Top, 200, kHeaderHeight);

  // With cw = 500 and ch = 500 the editor is 488 by 346 and ends at y = 454, which leaves 9 pixels
  // above the button area at 463. The 154 covers the 108 above the editor and 46 below it, so it
  // must change along with kPostTop or kButtonAreaHeight. The lower limit of 0 stops a very small
  // window from giving a negative size.
  const QRect post(6, kPostTop, std::max(0, cw - 12), std::max(0, ch - 154));
  ui_->txtPost->setGeometry(post);
  // Sharing the rectangle keeps the page in place when the window switches between editor and
  // preview.
  ui_->WebBrowser->setGeometry(post);

  const int area_top = ch - kButtonAreaHeight - 1;
  ui_->shpButtons->setGeometry(-1, area_top, bar_width + 2, kButtonAreaHeight);
  // Puts the 4 pixel gap between the buttons just left of the middle, so Preview starts exactly at
  // cw / 2. With cw = 500, Copy covers 150 to 246 and Preview 250 to 346.
  const int copy_left = cw / 2 - 4 - kCopyWidth;
  ui_->cmdCopy->setGeometry(copy_left, area_top + 5, kCopyWidth, kCopyHeight);
  ui_->cmdPreview->setGeometry(copy_left + kCopyWidth + 4, area_top + 5, kCopyWidth, kCopyHeight);
  // The label gets what is left beside the Copy button and ends 4 pixels before it: with copy_left
  // = 150 it runs from 8 to 146. At a width of 200 copy_left is 0, so the limit makes the label
  // zero wide instead of negative.
  ui_->lblDraftAutoSave->setGeometry(8, area_top + 5, std::max(0, copy_left - 12), kCopyHeight);
}

}  // namespace tessary
