// frmMain's controls and menus: how they are made, connected and laid out.
#include "frm_main.h"

#include <QAccessible>
#include <QMenu>
#include <QMenuBar>

#include "app_info.h"
#include "frm_main_shared.h"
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
  picContainer = new QWidget(this);
  picContainer->setObjectName(QStringLiteral("picContainer"));
  SetSkinRole(picContainer, QStringLiteral("SkinBackground"));
  setCentralWidget(picContainer);

  auto make_header = [this](const QString& text) {
    auto* bar = new SkinShape(picContainer);
    SetSkinRole(bar, QStringLiteral("SkinHeader"));
    auto* label = new QLabel(text, picContainer);
    label->setFont(ControlFont(true));
    SetSkinRole(label, QStringLiteral("SkinHeaderF"));
    shpHeaders.append(bar);
    lblHeaders.append(label);
  };
  make_header(QStringLiteral("Code Buttons"));

  auto make_button = [this](const QString& text, const QString& role, const QString& tip = {}) {
    auto* button = new QPushButton(text, picContainer);
    button->setFont(ControlFont());
    button->setAccessibleName(text);
    if (!tip.isEmpty()) button->setToolTip(tip);
    SetSkinRole(button, role);
    return button;
  };
  const QString tag_role = QStringLiteral("SkinBackgroundB");
  cmdBold = make_button(QStringLiteral("B"), tag_role);
  QFont bold = ControlFont(true);
  cmdBold->setFont(bold);
  cmdBold->setAccessibleName(QStringLiteral("Bold"));
  cmdItalic = make_button(QStringLiteral("I"), tag_role);
  QFont italic = ControlFont();
  italic.setItalic(true);
  cmdItalic->setFont(italic);
  cmdItalic->setAccessibleName(QStringLiteral("Italic"));
  cmdUnderlined = make_button(QStringLiteral("U"), tag_role);
  QFont underline = ControlFont();
  underline.setUnderline(true);
  cmdUnderlined->setFont(underline);
  cmdUnderlined->setAccessibleName(QStringLiteral("Underline"));

  auto make_list = [this](const QStringList& items) {
    auto* list = new TagList(picContainer);
    list->setFont(ControlFont());
    list->addItems(items);
    list->setAccessibleName(items.first());
    return list;
  };
  cmbFont =
      make_list({QStringLiteral("Font"), QStringLiteral("Arial"), QStringLiteral("Times"), QStringLiteral("Courier"),
                 QStringLiteral("Impact"), QStringLiteral("Geneva"), QStringLiteral("Optima")});
  cmbSize =
      make_list({QStringLiteral("Size"), QStringLiteral("Small"), QStringLiteral("Large"), QStringLiteral("Largest")});
  cmbColor =
      make_list({QStringLiteral("Color"), QStringLiteral("Blue"), QStringLiteral("Red"), QStringLiteral("Purple"),
                 QStringLiteral("Orange"), QStringLiteral("Yellow"), QStringLiteral("Gray"), QStringLiteral("Green")});

  // The wizard's part of the top bar.
  auto* wizard_label = new QLabel(QStringLiteral("Post Wizard"), picContainer);
  wizard_label->setFont(ControlFont(true));
  SetSkinRole(wizard_label, QStringLiteral("SkinHeaderF"));
  lblHeaders.append(nullptr);  // element 1 is the editor header, made below
  Line1 = new SkinLine(picContainer);
  SetSkinRole(Line1, QStringLiteral("SkinOutline"));
  cmdNewsManual = make_button(QStringLiteral("Form"), tag_role, QStringLiteral("Post generator (manual)"));
  cmdNewsAuto = make_button(QStringLiteral("Auto"), tag_role, QStringLiteral("Post generator (auto)"));

  cmdURL = make_button(QStringLiteral("URL*"), tag_role);
  cmdImage = make_button(QStringLiteral("Image"), tag_role);
  cmdEmail = make_button(QStringLiteral("Email"), tag_role);
  cmdQuote = make_button(QStringLiteral("Quote"), tag_role);
  cmdCode = make_button(QStringLiteral("Code"), tag_role);
  cmdList = make_button(QStringLiteral("List*"), tag_role);

  auto* bar1 = new SkinShape(picContainer);
  SetSkinRole(bar1, QStringLiteral("SkinHeader"));
  auto* label1 = new QLabel(QStringLiteral("Post Editor"), picContainer);
  label1->setFont(ControlFont(true));
  SetSkinRole(label1, QStringLiteral("SkinHeaderF"));
  shpHeaders.append(bar1);
  lblHeaders[1] = label1;
  lblHeaders.append(wizard_label);  // element 2

  txtPost = new PostTextEdit(picContainer);
  txtPost->setObjectName(QStringLiteral("txtPost"));
  QFont post_font(QStringLiteral("Verdana"));
  post_font.setPointSize(9);
  txtPost->setFont(post_font);
  txtPost->setAccessibleName(QStringLiteral("Post Editor"));
  SetSkinRole(txtPost, QStringLiteral("SkinTextArea"));
  label1->setBuddy(txtPost);
  txtPost->setContextMenuPolicy(Qt::CustomContextMenu);
  spelling_ =
      new SpellController(txtPost, QStringList{ProgramPath(folder_, kUserDictionaryFolder)} + SystemDictionaryFolders(),
                          ProgramPath(folder_, kPersonalWordsFile), this);
  spelling_->on_choice = [this](const QString& choice) {
    Trap(*this, "Main.mnuEditSpelling", [&] {
      settings_.spell_dictionary = choice;
      WriteSpellDictionary(ini_, choice);
    });
  };
  spelling_->on_error = [this] { ReportCurrentError(QStringLiteral("Main.mnuEditSpellingAdd")); };

  WebBrowser = new PreviewBrowser(prompts_, picContainer);
  WebBrowser->hide();

  shpButtons = new SkinShape(picContainer);
  SetSkinRole(shpButtons, QStringLiteral("SkinButton"));
  cmdCopy = make_button(QStringLiteral("Copy Post"), QStringLiteral("SkinButtonB"),
                        QStringLiteral("Copy post to the clipboard"));
  cmdPreview = make_button(QStringLiteral("Preview Post"), QStringLiteral("SkinButtonB"),
                           QStringLiteral("Preview post in web browser"));
  cmdCopy->setEnabled(false);
  cmdPreview->setEnabled(false);
  lblDraftAutoSave = new QLabel(QStringLiteral("Draft autosaved at 00:00"), picContainer);
  lblDraftAutoSave->setFont(ControlFont());
  SetSkinRole(lblDraftAutoSave, QStringLiteral("SkinBackground"));
  lblDraftAutoSave->hide();

  tmrDraftAutoSave = new QTimer(this);
  tmrDraftAutoSave->setInterval(DraftSession::kAutosaveMs);
  tmrDraftAutoSave->setSingleShot(false);

  // The wizard is offered only when its files exist (Load decides).
  for (QWidget* w : {static_cast<QWidget*>(lblHeaders[2]), static_cast<QWidget*>(Line1),
                     static_cast<QWidget*>(cmdNewsManual), static_cast<QWidget*>(cmdNewsAuto)})
    w->hide();

  // Keyboard order follows the rows.
  QWidget::setTabOrder(cmdBold, cmdItalic);
  QWidget::setTabOrder(cmdItalic, cmdUnderlined);
  QWidget::setTabOrder(cmdUnderlined, cmbFont);
  QWidget::setTabOrder(cmbFont, cmbSize);
  QWidget::setTabOrder(cmbSize, cmbColor);
  QWidget::setTabOrder(cmbColor, cmdNewsManual);
  QWidget::setTabOrder(cmdNewsManual, cmdNewsAuto);
  QWidget::setTabOrder(cmdNewsAuto, cmdURL);
  QWidget::setTabOrder(cmdURL, cmdImage);
  QWidget::setTabOrder(cmdImage, cmdEmail);
  QWidget::setTabOrder(cmdEmail, cmdQuote);
  QWidget::setTabOrder(cmdQuote, cmdCode);
  QWidget::setTabOrder(cmdCode, cmdList);
  QWidget::setTabOrder(cmdList, txtPost);
  QWidget::setTabOrder(txtPost, cmdCopy);
  QWidget::setTabOrder(cmdCopy, cmdPreview);

  connect(cmdBold, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("b")); });
  connect(cmdItalic, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("i")); });
  connect(cmdUnderlined, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("u")); });
  connect(cmdImage, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("img")); });
  connect(cmdEmail, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("email")); });
  connect(cmdQuote, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("quote")); });
  connect(cmdCode, &QPushButton::clicked, this, [this] { InsertTag(QStringLiteral("code")); });
  connect(cmdURL, &QPushButton::clicked, this, &frmMain::cmdURL_Click);
  connect(cmdList, &QPushButton::clicked, this, &frmMain::cmdList_Click);
  connect(cmbFont, &QComboBox::activated, this, [this] { ListChosen(cmbFont, QStringLiteral("font")); });
  connect(cmbSize, &QComboBox::activated, this, [this] { ListChosen(cmbSize, QStringLiteral("size")); });
  connect(cmbColor, &QComboBox::activated, this, [this] { ListChosen(cmbColor, QStringLiteral("color")); });
  connect(cmdNewsManual, &QPushButton::clicked, this, &frmMain::cmdNewsManual_Click);
  connect(cmdNewsAuto, &QPushButton::clicked, this, &frmMain::cmdNewsAuto_Click);
  connect(cmdCopy, &QPushButton::clicked, this, &frmMain::cmdCopy_Click);
  connect(cmdPreview, &QPushButton::clicked, this, &frmMain::cmdPreview_Click);
  connect(txtPost, &PostTextEdit::Edited, this, &frmMain::txtPost_Edited);
  connect(txtPost, &QPlainTextEdit::textChanged, this, &frmMain::txtPost_Change);
  connect(txtPost, &QWidget::customContextMenuRequested, this, &frmMain::txtPost_ContextMenu);
  txtPost->on_ctrl_key = [this](int key) { return txtPost_CtrlKey(key); };
  connect(tmrDraftAutoSave, &QTimer::timeout, this, &frmMain::tmrDraftAutoSave_Timer);
}

void frmMain::BuildMenus() {
  QMenuBar* bar = menuBar();
  auto add = [this](QMenu* menu, const QString& text, auto handler, const QKeySequence& keys = {}) {
    QAction* action = menu->addAction(text);
    if (!keys.isEmpty()) action->setShortcut(keys);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };

  mnuFile = bar->addMenu(QStringLiteral("&File"));
  mnuFileNew = add(mnuFile, QStringLiteral("New"), &frmMain::mnuFileNew_Click, QKeySequence(Qt::CTRL | Qt::Key_N));
  mnuFileNews = mnuFile->addMenu(QStringLiteral("Post Wizard"));
  mnuFileNewsManual = add(mnuFileNews, QStringLiteral("Form Entry"), &frmMain::cmdNewsManual_Click);
  mnuFileNewsAuto = add(mnuFileNews, QStringLiteral("Auto Entry"), &frmMain::cmdNewsAuto_Click);
  mnuFileNews->menuAction()->setVisible(false);
  mnuFile->addSeparator();
  mnuFileOpenDraft =
      add(mnuFile, QStringLiteral("Open Draft"), &frmMain::mnuFileOpenDraft_Click, QKeySequence(Qt::CTRL | Qt::Key_O));
  mnuFileSaveDraft =
      add(mnuFile, QStringLiteral("Save Draft"), &frmMain::mnuFileSaveDraft_Click, QKeySequence(Qt::CTRL | Qt::Key_S));
  mnuFileSaveDraft->setEnabled(false);
  mnuFile->addSeparator();
  mnuFileImport = add(mnuFile, QStringLiteral("Import Text..."), &frmMain::mnuFileImport_Click);
  mnuFileExport = add(mnuFile, QStringLiteral("Export Text..."), &frmMain::mnuFileExport_Click);
  mnuFileExport->setEnabled(false);
  mnuFile->addSeparator();
  mnuFilePrefs = add(mnuFile, QStringLiteral("Preferences"), &frmMain::mnuFilePrefs_Click);
  mnuFileAdv = mnuFile->addMenu(QStringLiteral("Advanced"));
  auto add_edit = [this](const QString& text, const QString& file) {
    QAction* action = mnuFileAdv->addAction(text);
    connect(action, &QAction::triggered, this, [this, file] { prompts_.OpenUrl(ProgramPath(folder_, file)); });
    return action;
  };
  mnuFileAdvEditInsert = add_edit(QStringLiteral("Edit Menu_Insert.txt"), kMenuInsertFile);
  mnuFileAdvEditWeb = add_edit(QStringLiteral("Edit Menu_Web.txt"), kMenuWebFile);
  mnuFileAdvEditTags = add_edit(QStringLiteral("Edit Postwiz_Tags.txt"), kPostwizTagsFile);
  mnuFileAdvEditTemplate = add_edit(QStringLiteral("Edit Postwiz_Template.txt"), kPostwizTemplateFile);
  mnuFileAdvEditPrefs = add_edit(QStringLiteral("Edit Preferences.txt"), kPreferencesFile);
  mnuFileAdvEditPreview = add_edit(QStringLiteral("Edit Preview_Template.txt"), kPreviewTemplateFile);
  for (QAction* a : {mnuFileAdvEditInsert, mnuFileAdvEditWeb, mnuFileAdvEditTags, mnuFileAdvEditTemplate})
    a->setVisible(false);
  mnuFileSepExit = mnuFile->addSeparator();
  mnuFileExit = add(mnuFile, QStringLiteral("Exit"), [this] { close(); });

  // The tray icon's menu: the File menu, led by a way back to the window
  // (panels give a tray icon no double-click to rely on).
  mnuTray = new QMenu(this);
  mnuTray->setObjectName(QStringLiteral("mnuTray"));
  mnuTrayRestore = add(mnuTray, QStringLiteral("Restore"), &frmMain::RestoreWindow);
  mnuTray->addSeparator();
  mnuTray->addActions(mnuFile->actions());

  mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
  mnuEditUndo = add(mnuEdit, QStringLiteral("Undo"), &frmMain::mnuEditUndo_Click, QKeySequence(Qt::CTRL | Qt::Key_Z));
  mnuEditRedo = add(mnuEdit, QStringLiteral("Redo"), &frmMain::mnuEditRedo_Click, QKeySequence(Qt::CTRL | Qt::Key_Y));
  mnuEdit->addSeparator();
  mnuEditCut = add(mnuEdit, QStringLiteral("Cut"), &frmMain::mnuEditCut_Click, QKeySequence(Qt::CTRL | Qt::Key_X));
  mnuEditCopy = add(mnuEdit, QStringLiteral("Copy"), &frmMain::mnuEditCopy_Click, QKeySequence(Qt::CTRL | Qt::Key_C));
  mnuEditPaste =
      add(mnuEdit, QStringLiteral("Paste"), &frmMain::mnuEditPaste_Click, QKeySequence(Qt::CTRL | Qt::Key_V));
  mnuEdit->addSeparator();
  mnuEditSelectAll =
      add(mnuEdit, QStringLiteral("Select All"), &frmMain::mnuEditSelectAll_Click, QKeySequence(Qt::CTRL | Qt::Key_A));
  mnuEditClearAll =
      add(mnuEdit, QStringLiteral("Clear All"), &frmMain::mnuEditClearAll_Click, QKeySequence(Qt::CTRL | Qt::Key_D));
  mnuEdit->addSeparator();
  mnuEditSpelling = mnuEdit->addMenu(QStringLiteral("Spelling"));
  spelling_->SetMenu(mnuEditSpelling);

  mnuInsert = bar->addMenu(QStringLiteral("Insert"));
  mnuInsert->menuAction()->setVisible(false);
  mnuWeb = bar->addMenu(QStringLiteral("Web"));
  mnuWeb->menuAction()->setVisible(false);

  mnuHelp = bar->addMenu(QStringLiteral("&Help"));
  add(mnuHelp, QStringLiteral("Read Me"), &frmMain::mnuHelpReadMe_Click);
  add(mnuHelp, QStringLiteral("Check for Update"), [this] {
    prompts_.OpenUrl(VersionCheckUrl());
  })->setVisible(HasMakerSite());
  QMenu* web = mnuHelp->addMenu(QStringLiteral("Hollowbrook on the Web"));
  web->menuAction()->setVisible(HasMakerSite());
  add(web, QStringLiteral("Hollowbrook Website"), [this] { prompts_.OpenUrl(kWebSite); });
  add(web, QStringLiteral("Hollowbrook Forums"), [this] { prompts_.OpenUrl(kForumPage); });
  add(web, QStringLiteral("Email Hollowbrook"), [this] { prompts_.OpenUrl(SupportMailUrl()); });
  add(mnuHelp, QStringLiteral("Donate!"), &frmMain::mnuHelpDonate_Click)->setVisible(HasMakerSite());
  add(mnuHelp, QStringLiteral("About..."), &frmMain::mnuHelpAbout_Click);
}

void frmMain::LayoutControls() {
  if (IsMinimized() || !picContainer) return;
  const int cw = picContainer->width();
  const int ch = picContainer->height();
  const int bar_width = cw - 2;
  shpHeaders[0]->setGeometry(-1, 2, bar_width + 2, kHeaderHeight);
  lblHeaders[0]->setGeometry(6, 2, 200, kHeaderHeight);

  cmdBold->setGeometry(6, kRow1Top, 29, kButtonHeight);
  cmdItalic->setGeometry(37, kRow1Top, 29, kButtonHeight);
  cmdUnderlined->setGeometry(68, kRow1Top, 29, kButtonHeight);
  cmbFont->setGeometry(103, kRow1Top, 84, kButtonHeight);
  cmbSize->setGeometry(191, kRow1Top, 78, kButtonHeight);
  cmbColor->setGeometry(273, kRow1Top, 84, kButtonHeight);
  Line1->setGeometry(364, 2, 1, kHeaderHeight);
  lblHeaders[2]->setGeometry(370, 2, 120, kHeaderHeight);
  cmdNewsManual->setGeometry(370, kRow1Top, 56, kButtonHeight);
  cmdNewsAuto->setGeometry(430, kRow1Top, 56, kButtonHeight);

  int x = 6;
  for (QPushButton* b : {cmdURL, cmdImage, cmdEmail, cmdQuote, cmdCode, cmdList}) {
    b->setGeometry(x, kRow2Top, 56, kButtonHeight);
    x += 58;
  }

  shpHeaders[1]->setGeometry(-1, kHeader1Top, bar_width + 2, kHeaderHeight);
  lblHeaders[1]->setGeometry(6, kHeader1Top, 200, kHeaderHeight);

  const QRect post(6, kPostTop, std::max(0, cw - 12), std::max(0, ch - 154));
  txtPost->setGeometry(post);
  WebBrowser->setGeometry(post);

  const int area_top = ch - kButtonAreaHeight - 1;
  shpButtons->setGeometry(-1, area_top, bar_width + 2, kButtonAreaHeight);
  const int copy_left = cw / 2 - 4 - kCopyWidth;
  cmdCopy->setGeometry(copy_left, area_top + 5, kCopyWidth, kCopyHeight);
  cmdPreview->setGeometry(copy_left + kCopyWidth + 4, area_top + 5, kCopyWidth, kCopyHeight);
  lblDraftAutoSave->setGeometry(8, area_top + 5, std::max(0, copy_left - 12), kCopyHeight);
}

}  // namespace tessary
