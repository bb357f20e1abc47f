/*
 * Builds the main window around an area of search windows and routes the user's commands. Each
 * command is a QAction registered under a numeric id; when triggered it goes to ExecuteCommand,
 * which handles it in the frame or passes it to the active search. Two sets of menus share these
 * actions, and the activation of a search window decides which set, caption and enabled states are
 * shown. Opening builds a document, wraps it in a child and a sub-window and connects its signals
 * to the frame; closing a window always goes through CloseSearch, which may ask and save first.
 * The actions must exist before the menus and the toolbar are made from them.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <QUrl>

#include "dialogs/about_dialog.h"
#include "app/app_info.h"
#include "app/application_printer.h"
#include "app/child_frame.h"
#include "dialogs/clear_history_dialog.h"
#include "app/command_ids.h"
#include "app/frame_geometry.h"
#include "app/lock_keys.h"
#include "app/prompter.h"
#include "document/quorvel_doc.h"
#include "wizards/regexp_test_dialog.h"

namespace {

// The menu's recent criteria files: "Recent File List/File1".."File4",
// paths compared as the file system does, with regard to case; the longest
// path the system opens.
constexpr int kRecentFileCount = 4;
constexpr char kRecentFileSection[] = "Recent File List";
RecentListFormat RecentFileFormat() {
  RecentListFormat format;
  format.keyPrefix = QStringLiteral("File");
  format.capacity = kRecentFileCount;
  format.maxValueBytes = 4096;
  format.emptyEnds = true;
  format.sameEntry = Qt::CaseSensitive;
  return format;
}
constexpr char kIdleText[] = "Prêt";
constexpr char kCriteriaFilter[] = "Résultats de recherches (*.srf)";
constexpr char kCriteriaExtension[] = "srf";

// A search window's container: closing it goes through the frame, which
// asks whether to save first.
class CSearchSubWindow : public QMdiSubWindow {
 public:
  CSearchSubWindow(CMainFrame* frame, CChildFrame* child) : frame_(frame), child_(child) {
    // An accepted close deletes the window and the child inside it; an ignored one leaves both
    // alive.
    setAttribute(Qt::WA_DeleteOnClose);
  }
  // CloseSearch calls this just before close(). Without it closeEvent would refuse again and queue
  // another request instead of closing.
  void Approve() { approved_ = true; }

 protected:
  // Closing takes two passes: the first, unapproved, is refused and handed to the frame as a
  // request; the second, sent by CloseSearch after Approve(), reaches Qt and closes the window.
  void closeEvent(QCloseEvent* event) override {
    if (!approved_) {
      event->ignore();
      // The frame closes the window itself once the user agreed.
      QTimer::singleShot(0, frame_, [frame = frame_, child = QPointer<CChildFrame>(child_)] {
        if (child) frame->CloseSearch(child);
      });
      return;
    }
    QMdiSubWindow::closeEvent(event);
  }

 private:
  CMainFrame* frame_;
  CChildFrame* child_;
  bool approved_ = false;
};

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

// The caption without its mnemonic and shortcut, for assistive technology.
QString AccessibleCaption(QString caption) {
  // "&Nouveau\tCtrl+N" becomes "Nouveau". A doubled && stands for a real ampersand, so it is
  // parked as \x01 while the single ones are removed: "A && &B" becomes "A & B".
  caption = caption.section(QLatin1Char('\t'), 0, 0);
  caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  caption.remove(QLatin1Char('&'));
  caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return caption;
}

// A maximised search window hands its title to the main window as
// "frame title - [search title]"; the caption is "Trawlbeam - search title"
// whether the search window is maximised or not, so the frame sets it
// itself and Qt's addition is told to leave out the brackets (then it finds
// the title already there and adds nothing).
class CaptionTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* source, const char*, int) const override {
    // A null string means "not translated here", so Qt goes on to the other translators and
    // finally to the source text. Just the two sub-window title patterns are answered.
    if (qstrcmp(context, "QMdiSubWindow") != 0) return QString();
    if (qstrcmp(source, "%1 - [%2]") == 0) return QStringLiteral("%1 - %2");
    if (qstrcmp(source, "- [%1]") == 0) return QStringLiteral("- %1");
    return QString();
  }
  // No catalogue is ever loaded into this translator, so the base class would report it as empty
  // although translate() has answers.
  bool isEmpty() const override { return false; }
};

// Installed last, so that it is asked before any catalogue.
void InstallCaptionTranslator() {
  // One translator serves all frames and belongs to the application object. The QPointer turns
  // null when that object is destroyed, so a later application gets a new translator instead of a
  // dangling pointer.
  static QPointer<CaptionTranslator> translator;
  if (!translator) translator = new CaptionTranslator(QCoreApplication::instance());
  // Qt asks the most recently installed translator first. Taking it out and putting it back moves
  // it to the front when a catalogue was installed since the previous frame was made.
  QCoreApplication::removeTranslator(translator);
  QCoreApplication::installTranslator(translator);
}

}  // namespace

CMainFrame::CMainFrame(CPrompter& prompter, QWidget* parent, MessageSink* messages,
                       const CSearchCommandLineInfo* commandLine)
    : QMainWindow(parent),
      prompter_(prompter),
      recentFiles_(QString::fromLatin1(kRecentFileSection), {}, RecentFileFormat()),
      messages_(messages),
      commandLine_(commandLine) {
  // Has to be in place before a search window is maximised, since that is when Qt builds the
  // combined title.
  InstallCaptionTranslator();
  setWindowTitle(QString::fromUtf8(app_info::kName));
  mdi_ = new QMdiArea(this);
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);
  connect(mdi_, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

  // The order matters: menus and toolbar pick up actions by id, ShowMenus needs both menu lists,
  // and UpdateActions reads the toolbar, the status bar and the recent files.
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  recentFiles_.Reload();
  ShowMenus(false);
  UpdateActions();

  // The stored geometry, checked against the desktop it opens on.
  QRect desktop(0, 0, 1024, 768);
  if (QScreen* screen = QGuiApplication::primaryScreen()) desktop = screen->availableGeometry();
  const FrameGeometry geometry = ReadFrameGeometry(desktop);
  // Without a stored size the frame takes three quarters of the available desktop: 1920 x 1040
  // gives 1440 x 780. Size and position are checked separately, so one can be restored without the
  // other.
  const QSize size = geometry.HasSize() ? QSize(geometry.width, geometry.height)
                                        : QSize(desktop.width() * 3 / 4, desktop.height() * 3 / 4);
  resize(size);
  // Wayland does not let a program place its windows; the move is then
  // only a wish the compositor ignores.
  if (geometry.HasPosition()) move(geometry.x, geometry.y);
}

CMainFrame::~CMainFrame() {
  // The search windows go with the frame's children; what they signal on
  // the way out must not reach a frame that is half gone.
  disconnect(mdi_, nullptr, this, nullptr);
  for (CChildFrame* search : findChildren<CChildFrame*>()) disconnect(&search->Doc(), nullptr, this, nullptr);
}

// The prompt carries two texts split by a newline: the part before it is the status bar prompt,
// the rest the tooltip. "Ferme le document actif\nClose" gives the tooltip "Close"; without a
// second part the cleaned caption is used. The shortcut after the tab in a caption is display
// text; the key argument is what makes the key work. The id must be unique, because a second
// action under the same id would replace the first in actions_.
QAction* CMainFrame::MakeAction(int command, const QString& caption, const QString& prompt, const QKeySequence& key) {
  auto* action = new QAction(caption, this);
  action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
  const QString tip = prompt.section(QLatin1Char('\n'), 1);
  action->setToolTip(tip.isEmpty() ? AccessibleCaption(caption) : tip);
  if (!key.isEmpty()) action->setShortcut(key);
  action->setData(command);
  connect(action, &QAction::triggered, this, [this, command] { ExecuteCommand(command); });
  actions_.insert(command, action);
  return action;
}

void CMainFrame::CreateActions() {
  MakeAction(ID_FILE_NEW, QStringLiteral("&Nouveau\tCtrl+N"), QStringLiteral("Créé un nouvalle recherche\nNew"),
             QKeySequence(Qt::CTRL | Qt::Key_N));
  MakeAction(ID_FILE_OPEN, QStringLiteral("&Ouvrir un critère...\tCtrl+O"),
             QStringLiteral("Ouvre un fichier de critières de recherche\nOpen"), QKeySequence(Qt::CTRL | Qt::Key_O));
  MakeAction(ID_FILE_CLOSE, QStringLiteral("&Fermer"), QStringLiteral("Ferme le document actif\nClose"));
  MakeAction(ID_FILE_SAVE, QStringLiteral("&Enregistrer le critère\tCtrl+S"),
             QStringLiteral("Enregistre les critères de recherche courants\nSave Criteria"),
             QKeySequence(Qt::CTRL | Qt::Key_S));
  MakeAction(ID_FILE_SAVE_AS, QStringLiteral("Enregistrer le critère &sous..."),
             QStringLiteral("Enregistre le document actif sous un nouveau nom\nSave As"));
  MakeAction(ID_SAVE_RESULTS, QStringLiteral("Enregistrer les &résultats..."),
             QStringLiteral("Enregistre les résultats de la recherche\nSave results"));
  MakeAction(ID_FILE_PRINT, QStringLiteral("&Imprimer...\tCtrl+P"), QStringLiteral("Imprime le document actif\nPrint"),
             QKeySequence(Qt::CTRL | Qt::Key_P));
  MakeAction(ID_FILE_PRINT_PREVIEW, QStringLiteral("&Aperçu avant impression"),
             QStringLiteral("Aperçu avant impression\nPrint Preview"));
  MakeAction(ID_FILE_PRINT_SETUP, QStringLiteral("&Configuration de l'impression..."),
             QStringLiteral("Modifie l'imprimante et les options d'impression\nPrint Setup"));
  MakeAction(ID_APP_EXIT, QStringLiteral("&Quitter"),
             QStringLiteral("Quitte l'application; demande à enregistrer les documents\nExit"));
  MakeAction(ID_WORD_WRAP, QStringLiteral("&Retour à la ligne automatique"),
             QStringLiteral("Active/désactive le retour à la ligne automatique des mots\nWord Wrap"))
      ->setCheckable(true);
  MakeAction(ID_SET_FONT, QStringLiteral("&Police..."), QStringLiteral("Définie la police\nSet Font"));
  MakeAction(ID_SET_COLOUR, QStringLiteral("Couleur de &surbrillance..."),
             QStringLiteral("Défini la couleur de surlignement du texte trouvé\nSet Colour"));
  MakeAction(
      ID_CLEAR_HISTORY, QStringLiteral("Effacer l'&historique..."),
      QStringLiteral("Efface les élements de l'historique, présents dans les listes déroulantes\nClear History"));
  MakeAction(ID_EDIT_SELECT_ALL, QStringLiteral("Sélectionner &tout\tCtrl+A"),
             QStringLiteral("Sélectionne tous les fichiers de la liste\nSelect All"),
             QKeySequence(Qt::CTRL | Qt::Key_A));
  MakeAction(ID_EDIT_DELETE, QStringLiteral("&Supprimer\tSuppr"), QStringLiteral("Supprime la sélection\nDelete"),
             QKeySequence(Qt::Key_Delete));
  MakeAction(ID_EDIT_COPY, QStringLiteral("&Copier\tCtrl+C"),
             QStringLiteral("Copie la sélection dans le presse-papier\nCopy"), QKeySequence(Qt::CTRL | Qt::Key_C));
  MakeAction(ID_VIEW_TOOLBAR, QStringLiteral("Barre d'&outils"),
             QStringLiteral("Show or hide the toolbar\nToggle ToolBar"))
      ->setCheckable(true);
  MakeAction(ID_VIEW_STATUS_BAR, QStringLiteral("Barre d'&état"),
             QStringLiteral("Show or hide the status bar\nToggle StatusBar"))
      ->setCheckable(true);
  // The sort commands have no prompt, so their tooltips come from the captions, "fichier" for this
  // one.
  MakeAction(ID_SORT_NAME, QStringLiteral("&fichier"), QString());
  MakeAction(ID_SORT_LOCATION, QStringLiteral("&emplacement"), QString());
  MakeAction(ID_SORT_SIZE, QStringLiteral("&taille"), QString());
  MakeAction(ID_SORT_TYPE, QStringLiteral("&type"), QString());
  MakeAction(ID_SORT_DATE, QStringLiteral("&date"), QString());
  MakeAction(ID_SEARCH_START, QStringLiteral("&Démarrer"), QStringLiteral("Lance la rechercher\nStart"));
  MakeAction(ID_SEARCH_STOP, QStringLiteral("&Arrêter"), QStringLiteral("Arrête la recherche en cours\nStop"));
  MakeAction(ID_ONE_PHASE, QStringLiteral("Rechercher par phase"),
             QStringLiteral("Bascule la recherche par prase pour une recherche du contenu optimale sur les disques "
                            "importants (pas de barre de progression)\nToggle One Phase Searching (for large drives)"))
      ->setCheckable(true);
  MakeAction(ID_CONFIGURATION, QStringLiteral("&Configuration..."),
             QStringLiteral("Modifie la configuration\nConfiguration"));
  MakeAction(ID_TEST_REGEXP, QStringLiteral("Expression régulière..."),
             QStringLiteral("Teste le moteur d'expressions régulières"));
  MakeAction(ID_WINDOW_CASCADE, QStringLiteral("&Cascade"),
             QStringLiteral("Arrange windows so they overlap\nCascade Windows"));
  MakeAction(ID_WINDOW_TILE_HORZ, QStringLiteral("&Mosaîque"),
             QStringLiteral("Arrange windows as non-overlapping tiles\nTile Windows"));
  MakeAction(ID_WINDOW_ARRANGE, QStringLiteral("&Réorganiser les icônes"),
             QStringLiteral("Arrange icons at the bottom of the window\nArrange Icons"));
  MakeAction(ID_HELP_CONTENTS, QStringLiteral("Contenu..."), QStringLiteral("Ouvre l'aide de l'Trawlbeam\nHelp"));
  MakeAction(ID_APP_ABOUT, QStringLiteral("A Propos de Trawlbeam..."),
             QStringLiteral("Affiche des informations sur le programme, le numéro de version et le copyright\nAbout"));

  // Accelerators without a menu item.
  for (const auto& [command, key] : {std::pair{ID_NEXT_PANE, QKeySequence(Qt::Key_F6)},
                                     std::pair{ID_PREV_PANE, QKeySequence(Qt::SHIFT | Qt::Key_F6)}}) {
    QAction* action = MakeAction(
        command, command == ID_NEXT_PANE ? QStringLiteral("Volet suivant") : QStringLiteral("Volet précédent"),
        QString(), key);
    // A shortcut works only while its action belongs to a widget. These two are in no menu, so
    // they are added to the frame itself.
    addAction(action);
  }

  // Stands in the File menus while there are no recent files. It is never enabled and has no
  // command id, so it stays out of actions_.
  recentPlaceholder_ = new QAction(QStringLiteral("Fichier récent"), this);
  recentPlaceholder_->setEnabled(false);
  recentPlaceholder_->setStatusTip(QStringLiteral("Ouvre ce document"));
  // The slots use consecutive ids from ID_FILE_MRU_FILE1 on, and ExecuteCommand subtracts that
  // base to get the list index: slot 2 sends ID_FILE_MRU_FILE1 + 2 and opens the third file. Texts
  // and visibility come later, from UpdateRecentActions.
  for (int i = 0; i < kRecentFileCount; ++i) {
    auto* action = new QAction(this);
    action->setStatusTip(QStringLiteral("Ouvre ce document"));
    action->setData(ID_FILE_MRU_FILE1 + i);
    connect(action, &QAction::triggered, this, [this, i] { ExecuteCommand(ID_FILE_MRU_FILE1 + i); });
    recentActions_.append(action);
    actions_.insert(ID_FILE_MRU_FILE1 + i, action);
  }
  // The object name is built from the id stored in the action's data, so it does not change with
  // the caption. as_const keeps the loop from detaching the shared container.
  for (QAction* action : std::as_const(actions_))
    action->setObjectName(QStringLiteral("action%1").arg(action->data().toInt()));
}

void CMainFrame::CreateMenus() {
  // The frame owns each menu, so a menu that is not in the menu bar at the moment stays alive.
  // Each one refreshes the actions just before it opens, which covers state that changed without a
  // signal.
  const auto menu = [this](const QString& title) {
    auto* result = new QMenu(title, this);
    result->setAccessibleName(AccessibleCaption(title));
    connect(result, &QMenu::aboutToShow, this, &CMainFrame::UpdateActions);
    return result;
  };
  // Both File menus hold the same action objects, so a single call of UpdateRecentActions updates
  // the two of them.
  const auto addRecent = [this](QMenu* file) {
    file->addAction(recentPlaceholder_);
    for (QAction* action : std::as_const(recentActions_)) file->addAction(action);
  };

  // While no search window is open.
  QMenu* file = menu(QStringLiteral("&Fichier"));
  file->addAction(Action(ID_FILE_NEW));
  file->addAction(Action(ID_FILE_OPEN));
  file->addAction(Action(ID_FILE_PRINT_SETUP));
  file->addSeparator();
  addRecent(file);
  file->addSeparator();
  file->addAction(Action(ID_APP_EXIT));
  QMenu* view = menu(QStringLiteral("&Affichage"));
  view->addAction(Action(ID_VIEW_TOOLBAR));
  view->addAction(Action(ID_VIEW_STATUS_BAR));
  QMenu* help = menu(QStringLiteral("&Aide"));
  help->addAction(Action(ID_APP_ABOUT));
  // The order of this list is the order in the menu bar; the same holds for searchMenus_.
  noSearchMenus_ = {file, view, help};

  // While a search window is active.
  file = menu(QStringLiteral("&Fichier"));
  for (int command : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS}) {
    file->addAction(Action(command));
  }
  file->addSeparator();
  file->addAction(Action(ID_SAVE_RESULTS));
  file->addSeparator();
  for (int command : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP}) file->addAction(Action(command));
  file->addSeparator();
  addRecent(file);
  file->addSeparator();
  file->addAction(Action(ID_APP_EXIT));

  QMenu* edit = menu(QStringLiteral("&Edition"));
  edit->addAction(Action(ID_CLEAR_HISTORY));
  edit->addSeparator();
  edit->addAction(Action(ID_EDIT_SELECT_ALL));
  edit->addSeparator();
  edit->addAction(Action(ID_EDIT_DELETE));
  edit->addAction(Action(ID_EDIT_COPY));

  view = menu(QStringLiteral("&Affichage"));
  view->addAction(Action(ID_VIEW_TOOLBAR));
  view->addAction(Action(ID_VIEW_STATUS_BAR));
  view->addSeparator();
  // The contents pane's appearance stands with the other display settings.
  view->addAction(Action(ID_WORD_WRAP));
  view->addAction(Action(ID_SET_FONT));
  view->addAction(Action(ID_SET_COLOUR));
  // Hangs inside the view menu and is therefore left out of searchMenus_; listing it there would
  // show it in the menu bar as well.
  QMenu* sort = menu(QStringLiteral("&Réorganiser par"));
  for (int command : {ID_SORT_NAME, ID_SORT_LOCATION, ID_SORT_SIZE, ID_SORT_TYPE, ID_SORT_DATE}) {
    sort->addAction(Action(command));
  }
  view->addMenu(sort);

  QMenu* search = menu(QStringLiteral("&Rechercher"));
  search->addAction(Action(ID_SEARCH_START));
  search->addAction(Action(ID_SEARCH_STOP));
  search->addSeparator();
  search->addAction(Action(ID_ONE_PHASE));
  search->addSeparator();
  search->addAction(Action(ID_CONFIGURATION));

  QMenu* test = menu(QStringLiteral("Tester"));
  test->addAction(Action(ID_TEST_REGEXP));

  QMenu* window = menu(QStringLiteral("&Fenêtre"));
  for (int command : {ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE}) window->addAction(Action(command));
  // Kept because FillWindowList adds and removes entries at the end of this menu each time it
  // opens, below the three fixed commands.
  windowMenu_ = window;
  connect(window, &QMenu::aboutToShow, this, &CMainFrame::FillWindowList);

  help = menu(QStringLiteral("&Aide"));
  help->addAction(Action(ID_HELP_CONTENTS));
  help->addSeparator();
  help->addAction(Action(ID_APP_ABOUT));
  searchMenus_ = {file, edit, view, search, test, window, help};
}

void CMainFrame::CreateToolBar() {
  toolBar_ = addToolBar(QStringLiteral("Barre d'outils"));
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setMovable(true);
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  // The icon is set on the shared action, not on the button, so menus that contain the same action
  // can show it too. The theme's icon is preferred and the style's standard one is the fallback.
  const auto add = [this](int command, const char* icon, QStyle::StandardPixmap fallback) {
    QAction* action = Action(command);
    action->setIcon(ThemeIcon(icon, fallback));
    toolBar_->addAction(action);
  };
  add(ID_FILE_NEW, "document-new", QStyle::SP_FileIcon);
  add(ID_FILE_OPEN, "document-open", QStyle::SP_DialogOpenButton);
  add(ID_FILE_SAVE, "document-save", QStyle::SP_DialogSaveButton);
  add(ID_SAVE_RESULTS, "document-save-as", QStyle::SP_DriveFDIcon);
  toolBar_->addSeparator();
  add(ID_SEARCH_START, "system-search", QStyle::SP_MediaPlay);
  add(ID_SEARCH_STOP, "process-stop", QStyle::SP_BrowserStop);
  toolBar_->addSeparator();
  add(ID_FILE_PRINT, "document-print", QStyle::SP_FileDialogDetailedView);
  toolBar_->addSeparator();
  add(ID_APP_ABOUT, "help-about", QStyle::SP_MessageBoxQuestion);
  // The menu keeps its own captions; the toolbar shows icons with tooltips.
  for (QAction* action : toolBar_->actions()) {
    // An icon button shows no text, so assistive technology gets the caption without mnemonic and
    // shortcut.
    if (QWidget* button = toolBar_->widgetForAction(action))
      button->setAccessibleName(AccessibleCaption(action->text()));
  }
}

void CMainFrame::CreateStatusBar() {
  // The message is a label without a name of its own: assistive technology
  // reads its text as its name and hears each change.
  message_ = QString::fromUtf8(kIdleText);
  messageLabel_ = new QLabel(message_, this);
  messageLabel_->setObjectName(QStringLiteral("StatusMessage"));
  messageLabel_->setAccessibleDescription(QStringLiteral("Barre d'état"));
  statusBar()->addWidget(messageLabel_, 1);
  const char* names[3] = {"CAP", "NUM", "SCRL"};
  // The position of a label in lockLabels_ ties it to a key. UpdateLockIndicators uses the same
  // order, Caps, Num, Scroll, and the two must be changed together.
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(this);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    // Each label is at least as wide as the longest text plus 12 pixels, so the status bar does
    // not shift when an indicator turns blank.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
    // The name stays set while the text is empty, so a blank indicator can still be identified.
    label->setAccessibleName(QString::fromLatin1(names[i]));
    statusBar()->addPermanentWidget(label);
    lockLabels_[i] = label;
  }
  lockTimer_ = new QTimer(this);
  connect(lockTimer_, &QTimer::timeout, this, &CMainFrame::UpdateLockIndicators);
  // The LEDs are polled, so an indicator can lag behind the key by about 300 ms. The direct call
  // that follows fills the labels without waiting for the first tick.
  lockTimer_->start(300);
  UpdateLockIndicators();
}

void CMainFrame::UpdateLockIndicators() {
  const char* names[3] = {"CAP", "NUM", "SCRL"};
  const LockKey keys[3] = {LockKey::Caps, LockKey::Num, LockKey::Scroll};
  for (int i = 0; i < 3; ++i) {
    // An unknown state is shown like an unlit key: both leave the label empty.
    const bool lit = LockKeyState(keys[i]).value_or(false);
    lockLabels_[i]->setText(lit ? QString::fromLatin1(names[i]) : QString());
  }
}

QString CMainFrame::MessageText() const { return message_; }

// Stores the text before showing it, so that it can come back after a command's prompt has covered
// it. Every open search is connected here, so the latest message wins, whether or not it comes
// from the active window.
void CMainFrame::SetMessageText(const QString& text) {
  message_ = text;
  messageLabel_->setText(text);
}

bool CMainFrame::event(QEvent* event) {
  // A command's prompt (a menu entry or a toolbar button under the mouse)
  // shows in the message label rather than painted over the status bar, so
  // it is read like the message; the message returns when the prompt ends.
  if (event->type() == QEvent::StatusTip) {
    // Qt sends an empty tip when the mouse leaves the entry, which brings message_ back. Returning
    // true ends the handling here; passing the event on would make QMainWindow show the tip in the
    // status bar as well.
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    messageLabel_->setText(tip.isEmpty() ? message_ : tip);
    return true;
  }
  return QMainWindow::event(event);
}

QList<QMenu*> CMainFrame::CurrentMenus() const { return showingSearchMenus_ ? searchMenus_ : noSearchMenus_; }

void CMainFrame::ShowMenus(bool searchMenus) {
  // Has to be set before CurrentMenus() is called, which picks the list by this flag. clear()
  // takes the menus out of the bar without deleting them, so the two sets can be swapped any
  // number of times.
  showingSearchMenus_ = searchMenus;
  menuBar()->clear();
  for (QMenu* menu : CurrentMenus()) menuBar()->addMenu(menu);
  // Two commands read differently in the two menus.
  Action(ID_FILE_OPEN)
      ->setText(searchMenus ? QStringLiteral("&Ouvrir un critère...\tCtrl+O") : QStringLiteral("&Ouvrir...\tCtrl+O"));
  Action(ID_APP_ABOUT)
      ->setText(searchMenus ? QStringLiteral("A Propos de Trawlbeam...") : QStringLiteral("&A Propos de Trawlbeam..."));
}

// Recomputes all states from the active search instead of tracking changes, so it can be called at
// any time. It runs after each command, before a menu opens, on activation and when a search
// starts or stops.
void CMainFrame::UpdateActions() {
  CChildFrame* search = ActiveSearch();
  const bool searching = search && search->Doc().IsSearching();
  for (int command : {ID_FILE_CLOSE,         ID_FILE_SAVE,      ID_FILE_SAVE_AS, ID_SAVE_RESULTS,  ID_FILE_PRINT,
                      ID_FILE_PRINT_PREVIEW, ID_WORD_WRAP,      ID_SET_FONT,     ID_SET_COLOUR,    ID_EDIT_SELECT_ALL,
                      ID_EDIT_DELETE,        ID_EDIT_COPY,      ID_SORT_NAME,    ID_SORT_LOCATION, ID_SORT_SIZE,
                      ID_SORT_TYPE,          ID_SORT_DATE,      ID_ONE_PHASE,    ID_CONFIGURATION, ID_WINDOW_CASCADE,
                      ID_WINDOW_TILE_HORZ,   ID_WINDOW_ARRANGE, ID_NEXT_PANE,    ID_PREV_PANE}) {
    Action(command)->setEnabled(search != nullptr);
  }
  // Start and stop exclude each other: with an idle search only start is enabled, with a running
  // one only stop, and without a window neither.
  Action(ID_SEARCH_START)->setEnabled(search && !searching);
  Action(ID_SEARCH_STOP)->setEnabled(searching);
  // setChecked() does not emit triggered(), so setting the marks does not run the commands. A
  // click toggles a checkable action by itself; this puts the mark back in line with the real
  // state.
  Action(ID_WORD_WRAP)->setChecked(search && search->Doc().WordWrap());
  Action(ID_ONE_PHASE)->setChecked(search && search->Doc().Edited().OnePhaseSearch);
  // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while the
  // frame is not yet shown, as during construction, and the mark would be missing.
  Action(ID_VIEW_TOOLBAR)->setChecked(toolBar_ && !toolBar_->isHidden());
  Action(ID_VIEW_STATUS_BAR)->setChecked(!statusBar()->isHidden());
  UpdateRecentActions();
}

QString CMainFrame::Caption() const {
  CChildFrame* search = ActiveSearch();
  const QString name = QString::fromUtf8(app_info::kName);
  return search ? QStringLiteral("%1 - %2").arg(name, search->Doc().Title()) : name;
}

void CMainFrame::UpdateCaption() {
  const QString caption = Caption();
  // Setting the title raises another title change event, so an unchanged caption is left alone.
  if (windowTitle() != caption) setWindowTitle(caption);
}

void CMainFrame::changeEvent(QEvent* event) {
  // The constructor sets a title before the area exists, which is why the condition below tests
  // mdi_ before it asks for Caption(). Once the title matches the caption the condition fails, so
  // the correction does not repeat itself.
  QMainWindow::changeEvent(event);
  // A search window that is maximised or restored puts back the title it
  // found; the caption follows once Qt is done.
  if (event->type() == QEvent::WindowTitleChange && mdi_ && !captionPending_ && windowTitle() != Caption()) {
    // Several title changes in a row lead to a single queued correction.
    captionPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared before the update, so that a title change arriving from then on can queue a
          // new correction.
          captionPending_ = false;
          UpdateCaption();
        },
        Qt::QueuedConnection);
  }
}

// Called by the area's signal, and directly by AddSearch and CloseSearch; null means that no
// search window is active. lastActive_ limits the maximising to a real change of window: if the
// user restores the active window to a smaller size, a repeated activation of that same window
// leaves it as it is.
void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window) {
  // A search window is always shown maximised when it becomes active.
  if (window && lastActive_ != window->widget() && !window->isMaximized()) window->showMaximized();
  lastActive_ = window ? qobject_cast<CChildFrame*>(window->widget()) : nullptr;
  ShowMenus(!mdi_->subWindowList().isEmpty() && window != nullptr);
  UpdateCaption();
  UpdateActions();
}

CChildFrame* CMainFrame::ActiveSearch() const {
  QMdiSubWindow* window = mdi_->activeSubWindow();
  // The area has no active window while the application is in the background, but it still has a
  // current one. Falling back to it keeps a target for the commands and the caption.
  if (!window) window = mdi_->currentSubWindow();
  return window ? qobject_cast<CChildFrame*>(window->widget()) : nullptr;
}

QList<CChildFrame*> CMainFrame::Searches() const {
  // The result is a separate list, so a caller can close windows while going through it.
  QList<CChildFrame*> result;
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    if (auto* child = qobject_cast<CChildFrame*>(window->widget())) result.append(child);
  }
  return result;
}

CChildFrame* CMainFrame::AddSearch(std::unique_ptr<CQuorvelDoc> doc) {
  // The plain pointer is taken before the move, because doc is null afterwards. Ownership is
  // nested: the child takes the document, the window takes the child and the area takes the
  // window.
  CQuorvelDoc* document = doc.get();
  auto* child = new CChildFrame(std::move(doc));
  auto* window = new CSearchSubWindow(this, child);
  window->setWidget(child);
  window->setWindowTitle(document->Title());
  window->setWindowIcon(ThemeIcon("system-search", QStyle::SP_FileDialogContentsView));
  mdi_->addSubWindow(window);
  // The window is the context of this connection, so it ends with the window that the lambda
  // captures.
  connect(document, &CQuorvelDoc::TitleChanged, window, [this, window](const QString& title) {
    window->setWindowTitle(title);
    UpdateCaption();
  });
  connect(document, &CQuorvelDoc::StatusTextRequested, this, &CMainFrame::SetMessageText);
  connect(document, &CQuorvelDoc::SearchStateChanged, this, &CMainFrame::UpdateActions);
  window->showMaximized();
  mdi_->setActiveSubWindow(window);
  // Called directly so that menus, caption and actions are right on return, whether or not the
  // area has already emitted its signal. A second run for the same window only recomputes the same
  // state.
  OnSubWindowActivated(window);
  child->SetActiveView(child->CriteriaPane());
  return child;
}

std::unique_ptr<CQuorvelDoc> CMainFrame::MakeDocument(bool applicationStarting) const {
  return std::make_unique<CQuorvelDoc>(prompter_, messages_, CommandLineUse{commandLine_, applicationStarting});
}

CChildFrame* CMainFrame::NewSearch(bool applicationStarting) {
  auto doc = MakeDocument(applicationStarting);
  doc->InitNewDocument();
  return AddSearch(std::move(doc));
}

CChildFrame* CMainFrame::OpenSearch(const QString& path, bool applicationStarting) {
  // From here on only this copy is used. path may refer to an entry of recentFiles_, when
  // ExecuteCommand opens a recent file, and that list is changed below. The absolute form also
  // lets "a.srf" opened from /home/x match an open /home/x/a.srf.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  for (CChildFrame* search : Searches()) {
    // A file that is already open is not loaded twice; its window comes to the front. The paths
    // are compared as text, so a symbolic link to the same file counts as another one.
    if (search->Doc().PathName() == absolute) {
      // setWidget() made the sub-window the child's parent, which is how the window is found from
      // the search.
      mdi_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(search->parentWidget()));
      return search;
    }
  }
  auto doc = MakeDocument(applicationStarting);
  QString errorText;
  if (!doc->OpenDocument(absolute, &errorText)) {
    prompter_.ShowMessage(this, errorText, MessageKind::Error);
    // A file that cannot be opened also leaves the recent list, so its entry is not offered again.
    // The document is destroyed on return and no window was made for it.
    recentFiles_.Remove(absolute);
    UpdateRecentActions();
    return nullptr;
  }
  AddRecentFile(absolute);
  return AddSearch(std::move(doc));
}

// Returns true only when the file has been written. No search, a cancelled dialog and a failed
// write all give false, and CloseSearch relies on this to keep the window open.
bool CMainFrame::SaveSearch(CChildFrame* search, bool saveAs) {
  if (!search) return false;
  CQuorvelDoc& doc = search->Doc();
  QString path = doc.PathName();
  if (saveAs || path.isEmpty()) {
    QString proposed = path;
    // A search that was never saved is proposed under its title in the current directory;
    // otherwise the dialog starts from the existing path.
    if (proposed.isEmpty()) proposed = QDir::current().filePath(doc.Title());
    QString filter = QString::fromUtf8(kCriteriaFilter);
    path = prompter_.SaveFileName(this, QStringLiteral("Enregistrer sous"), proposed,
                                  filter + QStringLiteral(";;Tous les fichiers (*)"), &filter,
                                  QString::fromLatin1(kCriteriaExtension), true);
    if (path.isEmpty()) return false;
  }
  QString errorText;
  if (!doc.SaveDocument(path, &errorText)) {
    prompter_.ShowMessage(this, errorText, MessageKind::Error);
    return false;
  }
  // The path is read back from the document after the save, so the recent list gets the path the
  // document itself goes by.
  AddRecentFile(doc.PathName());
  return true;
}

// True means that this search no longer stands in the way of closing; that includes null and a
// search that vanished while the question was open. False means it stays: the user cancelled, the
// save did not succeed, or a question about it is already open.
bool CMainFrame::CloseSearch(CChildFrame* search) {
  if (!search) return true;
  // A request that comes while the question of an earlier one is open (the
  // question's event loop runs menus, shortcuts and queued closes) joins
  // that one: its answer decides.
  if (closing_.contains(search)) return false;
  const QPointer<CChildFrame> guarded(search);
  if (search->Doc().IsModified()) {
    // Marks the search for as long as the question is open. An unmodified search needs no mark,
    // since nothing is asked.
    closing_.insert(search);
    const auto answer =
        prompter_.Ask(this, QStringLiteral("Enregistrer les modifications apportées à %1 ?").arg(search->Doc().Title()),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, MessageKind::Warning);
    // Removed before any of the returns below; a mark left behind would make every later request
    // to close this search fail. The pointer serves only as a key here, so this works even if the
    // search has been deleted.
    closing_.remove(search);
    if (!guarded) return true;
    if (answer == QMessageBox::Cancel) return false;
    // Answering yes and then cancelling the file dialog, or failing to write, keeps the window and
    // its changes. Answering no falls through and closes without saving.
    if (answer == QMessageBox::Yes && !SaveSearch(search, false)) return false;
  }
  CQuorvelDoc& doc = search->Doc();
  // qobject_cast cannot name CSearchSubWindow, which has no Q_OBJECT, so the last step is a
  // static_cast. It holds as long as AddSearch is the only place that puts a CChildFrame into a
  // sub-window.
  auto* window = static_cast<CSearchSubWindow*>(qobject_cast<QMdiSubWindow*>(search->parentWidget()));
  if (!window) return true;
  // Activation compares lastActive_ by address. A stale value could match a new search created at
  // the same address, which would then not be maximised.
  if (lastActive_ == search) lastActive_ = nullptr;
  // The document belongs to the child and goes with the window, so the engine is closed while both
  // still exist. Approve() must then come before close().
  doc.CloseEngine();
  window->Approve();
  window->close();
  // After the last window the frame returns to the short menus and the plain caption without
  // depending on the area's signal.
  if (mdi_->subWindowList().isEmpty()) OnSubWindowActivated(nullptr);
  return true;
}

void CMainFrame::OpenCommand() {
  const QString path =
      prompter_.OpenFileName(this, QStringLiteral("Ouvrir"), QDir::currentPath(),
                             QString::fromUtf8(kCriteriaFilter) + QStringLiteral(";;Tous les fichiers (*)"));
  // An empty path means that the dialog was cancelled.
  if (!path.isEmpty()) OpenSearch(path);
}

void CMainFrame::ArrangeIcons() {
  // Minimised search windows line up along the bottom edge.
  int x = 0;
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    if (!window->isMinimized()) continue;
    // Each window is placed right of the previous one with its lower edge on the viewport's: with
    // a height of 600 and windows of 160 x 30 the positions are (0, 570), (160, 570) and (320,
    // 570).
    window->move(x, mdi_->viewport()->height() - window->height());
    x += window->width();
  }
}

// Rebuilds the list each time the menu opens, so windows opened, closed or renamed since then need
// no tracking. The separator is part of windowListActions_ and goes with the entries; without
// windows the menu ends after its fixed commands.
void CMainFrame::FillWindowList() {
  for (QAction* action : std::as_const(windowListActions_)) {
    windowMenu_->removeAction(action);
    // Deleted later rather than at once, because this runs inside the menu's own aboutToShow
    // signal.
    action->deleteLater();
  }
  windowListActions_.clear();
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
  if (windows.isEmpty()) return;
  windowListActions_.append(windowMenu_->addSeparator());
  for (int i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* window = windows.at(i);
    QString title = window->windowTitle();
    // A single & in a title would be taken as a mnemonic and not shown, so it is doubled. The one
    // in front of the number is meant: the first window can be picked with the key 1. The title is
    // filled in by the last arg(), so a "%1" inside it is not replaced.
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title));
    action->setCheckable(true);
    action->setChecked(window == mdi_->activeSubWindow());
    // The QPointer covers a window that was closed after the menu had been filled.
    connect(action, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(window)] {
      if (target) mdi_->setActiveSubWindow(target);
    });
    windowListActions_.append(action);
  }
}

void CMainFrame::OpenHelp() {
  const QString path = app_info::HelpFilePath();
  if (!prompter_.OpenUrl(QUrl::fromLocalFile(path))) {
    prompter_.ShowMessage(this, QStringLiteral("Impossible d'ouvrir le fichier d'aide %1.").arg(path),
                          MessageKind::Error);
  }
}

// Every action ends up here, from menu, toolbar or shortcut. Commands of the frame itself have a
// case of their own; what is left is a recent file or belongs to the active search.
void CMainFrame::ExecuteCommand(int command) {
  CChildFrame* search = ActiveSearch();
  switch (command) {
    case ID_FILE_NEW: NewSearch(); break;
    case ID_FILE_OPEN: OpenCommand(); break;
    case ID_FILE_CLOSE: CloseSearch(search); break;
    case ID_FILE_SAVE: SaveSearch(search, false); break;
    case ID_FILE_SAVE_AS: SaveSearch(search, true); break;
    case ID_FILE_PRINT_SETUP: {
      QPageSetupDialog dialog(&ApplicationPrinter(), this);
      prompter_.Exec(dialog);
      break;
    }
    // Only a request: closeEvent goes through the searches and can refuse.
    case ID_APP_EXIT: close(); break;
    // Toggles from the bar's real state and not from the action's check mark, which UpdateActions
    // sets afterwards.
    case ID_VIEW_TOOLBAR: toolBar_->setVisible(toolBar_->isHidden()); break;
    case ID_VIEW_STATUS_BAR: statusBar()->setVisible(statusBar()->isHidden()); break;
    case ID_CLEAR_HISTORY: RunClearHistory(prompter_, this); break;
    case ID_TEST_REGEXP: {
      CRegExpTestDialog dialog(prompter_, this);
      prompter_.Exec(dialog);
      break;
    }
    case ID_WINDOW_CASCADE: mdi_->cascadeSubWindows(); break;
    case ID_WINDOW_TILE_HORZ: mdi_->tileSubWindows(); break;
    case ID_WINDOW_ARRANGE: ArrangeIcons(); break;
    case ID_HELP_CONTENTS: OpenHelp(); break;
    case ID_APP_ABOUT: {
      CAboutDialog dialog(prompter_, this);
      prompter_.Exec(dialog);
      break;
    }
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
      if (search) search->ActivateNextPane(command == ID_NEXT_PANE);
      break;
    default:
      if (command >= ID_FILE_MRU_FILE1 && command < ID_FILE_MRU_FILE1 + kRecentFileCount) {
        const auto index = std::size_t(command - ID_FILE_MRU_FILE1);
        // The id range always covers four slots, while the list can be shorter, so the index is
        // checked before it is used.
        if (index < recentFiles_.Items().size()) OpenSearch(recentFiles_.Items()[index]);
      } else if (search) {
        search->OnCommand(command);
      }
      break;
  }
  // search may have been closed by the command, so it is not used again; UpdateActions looks up
  // the active search anew.
  UpdateActions();
}

void CMainFrame::AddRecentFile(const QString& path) {
  recentFiles_.Add(path);
  UpdateRecentActions();
}

// Matches the fixed slots to the list. With two files the first two slots are visible, the other
// two and the placeholder are hidden; with none only the placeholder shows.
void CMainFrame::UpdateRecentActions() {
  const std::deque<QString>& files = recentFiles_.Items();
  recentPlaceholder_->setVisible(files.empty());
  for (int i = 0; i < recentActions_.size(); ++i) {
    QAction* action = recentActions_.at(i);
    const bool used = std::size_t(i) < files.size();
    action->setVisible(used);
    if (used) {
      // "/a/R&D.srf" in the first slot becomes "&1 /a/R&&D.srf", which is displayed as "1
      // /a/R&D.srf" with the 1 as mnemonic.
      QString shown = QDir::toNativeSeparators(files[std::size_t(i)]);
      shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
      action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
    }
  }
}

// Closes the searches one after the other and stops at the first that stays open. Those already
// closed by then are not brought back, although the frame remains.
void CMainFrame::closeEvent(QCloseEvent* event) {
  for (CChildFrame* search : Searches()) {
    if (!CloseSearch(search)) {
      event->ignore();
      return;
    }
  }
  // Written only when the frame really closes. normalGeometry() is the rectangle without
  // maximising, so together with the flag a maximised frame keeps the size it returns to when
  // restored.
  WriteFrameGeometry(normalGeometry(), isMaximized());
  event->accept();
}
