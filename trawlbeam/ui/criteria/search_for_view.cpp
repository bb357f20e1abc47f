/*
 * Hosts the criteria sheet next to the start and stop buttons and the progress display, and links
 * them to the document. Starting saves and validates both pages, then asks the document to search.
 * The document answers through OnViewMessage, and it is those messages, not the button clicks,
 * that switch the buttons and the progress display. The form also filters its children's key
 * events so that the window's menu shortcuts win over the fields.
 */
#include "criteria/search_for_view.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "app/prompter.h"
#include "criteria/criteria_messages.h"
#include "criteria/criteria_sheet.h"
#include "layout/layout_geometry.h"
#include "document/quorvel_doc.h"
#include "app/search_animation.h"
#include "store/settings_store.h"

namespace {

// Positions in progress messages must lie between 0 and 50: QProgressBar ignores a value outside
// its range, so 60 would leave the bar where it was.
constexpr int kProgressRange = 50;

}  // namespace

CSearchForView::CSearchForView(CQuorvelDoc& doc, QWidget* parent)
    : QWidget(parent), doc_(doc), units_(font()), templateSize_(units_.Size(286, 106)) {
  resize(templateSize_);
  auto place = [this](QWidget* control, int id, int x, int y, int width, int height) {
    control->setParent(this);
    control->setGeometry(units_.Rect(x, y, width, height));
    if (id != 0) SetControlId(control, id);
  };
  // Never shown: it only turns the template rectangle into pixels, and its size becomes the
  // sheet's size below.
  placeholder_ = new QFrame;
  place(placeholder_, kPlaceholder, 0, 0, 225, 106);
  placeholder_->hide();

  // The sheet comes first in the keyboard order, so a new search window
  // puts the focus into its first field.
  const bool expert = settings::Read(settings::kExpertUser);
  // The criteria are fetched through a function rather than a stored reference, so the pages
  // follow whichever object doc_.Edited() returns at each call. The first call happens already
  // while the tab is being set below.
  sheet_ = new CSearchOptions([this]() -> SearchCriteria& { return doc_.Edited(); }, doc_.Prompts(), this);
  SetControlId(sheet_, kSheet);
  if (sheet_->SetActiveCriteriaTab(expert ? QStringLiteral("Advanced") : QStringLiteral("Basic"))) {
    // Records the layout at the natural size first, so that the placeholder's size given next is
    // handled as a resize from it.
    sheet_->InitDialog();
    sheet_->setGeometry(QRect(QPoint(0, 0), placeholder_->size()));
    sheet_->show();
  } else {
    doc_.Prompts().ShowMessage(this, QStringLiteral("Could not create the property sheet"), MessageKind::Error);
    // The form goes on without a sheet, which is why later uses of sheet_ test it for null.
    delete sheet_;
    sheet_ = nullptr;
  }

  expert_ = new QCheckBox(QStringLiteral("&Expert"));
  place(expert_, kExpertSwitch, 230, 3, 55, 10);
  expert_->setChecked(expert);
  start_ = new QPushButton(QStringLiteral("Rechercher"));
  place(start_, kStartButton, 230, 16, 50, 14);
  start_->setDefault(true);
  stop_ = new QPushButton(QStringLiteral("Arrêter"));
  place(stop_, kStopButton, 230, 32, 50, 14);
  stop_->setEnabled(false);
  stop_->setAutoDefault(true);  // Enter on the focused stop button stops
  progressText_ = new QLabel;
  place(progressText_, kProgressText, 225, 49, 56, 21);
  progressText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  progressText_->setWordWrap(true);
  // No name of its own: assistive technology reads the progress text itself.
  progressText_->setAccessibleDescription(QStringLiteral("Progression"));
  progress_ = new QProgressBar;
  place(progress_, kProgressBar, 230, 72, 52, 6);
  progress_->setRange(0, kProgressRange);
  progress_->setTextVisible(false);
  progress_->hide();
  animation_ = new CSearchAnimation;
  place(animation_, kAnimation, 230, 80, 50, 25);
  animation_->hide();

  // The clicked signal comes from the user alone, so setting the box from code does not rebuild
  // the pages.
  connect(expert_, &QCheckBox::clicked, this, &CSearchForView::ExpertClicked);
  connect(start_, &QPushButton::clicked, this, &CSearchForView::Start);
  connect(stop_, &QPushButton::clicked, this, &CSearchForView::Stop);
  if (sheet_) {
    connect(sheet_, &CSearchOptions::StartRequested, this, &CSearchForView::Start);
    connect(sheet_, &CSearchOptions::StopRequested, this, &CSearchForView::Stop);
    connect(sheet_, &CSearchOptions::PagesReplaced, this, &CSearchForView::WatchShortcuts);
  }

  // The form grows sideways only: the buttons keep to the right edge and
  // the sheet takes the width.
  geometry_ = new GeometryLayout(this, LayoutWindowKind::Form);
  geometry_->InitDialog();
  for (int id : {kStartButton, kStopButton, kExpertSwitch, kAnimation, kProgressBar, kProgressText})
    geometry_->Register(id, QStringLiteral("X"));
  if (sheet_) geometry_->Register(sheet_, QStringLiteral("CX"));

  // The first pages were created before PagesReplaced was connected, so their widgets are hooked
  // up here.
  WatchShortcuts();
  // Comes last because messages may arrive once the view is registered, and OnViewMessage uses the
  // controls without checking them. The destructor takes the view out again.
  doc_.AddView(this);
}

CSearchForView::~CSearchForView() { doc_.RemoveView(this); }

void CSearchForView::Start() {
  // The start button doubles as the "search running" flag. Start is also reached by Enter, by the
  // sheet and by a view message, which a disabled button alone would not hold back.
  if (!start_->isEnabled()) return;
  progress_->setValue(0);
  // A field that fails validation ends the start here, before the document is asked for anything.
  if (!sheet_ || !sheet_->SaveAndValidate(true)) return;
  doc_.StartSearch();
}

// Leaves the controls alone; they return to their idle state when WM_SEARCH_CLOSED arrives.
void CSearchForView::Stop() { doc_.CloseEngine(); }

void CSearchForView::ExpertClicked(bool checked) {
  if (!sheet_) return;
  // The choice is stored whatever the result of the switch, and the next form reads it to pick its
  // first page.
  sheet_->SetActiveCriteriaTab(checked ? QStringLiteral("Advanced") : QStringLiteral("Basic"));
  settings::Write(settings::kExpertUser, checked);
}

void CSearchForView::OnViewMessage(ViewMessage message, StatusMessage* payload) {
  switch (message) {
    case WM_SEARCH_START: Start(); break;
    case WM_SEARCH_STOP: Stop(); break;
    case WM_SEARCH_STARTING:
      start_->setEnabled(false);
      stop_->setEnabled(true);
      progress_->setValue(0);
      progressText_->clear();
      animation_->show();
      if (animation_->Open()) animation_->Play();
      break;
    case WM_SEARCH_PROGRESS:
      // The bar appears with the first progress message rather than at the start, so a search that
      // sends none never shows it. The flag tells WM_SEARCH_CLOSED whether there is a bar to hide.
      if (!progressShown_) {
        progress_->show();
        progressShown_ = true;
      }
      // Without a payload the message only makes the bar visible.
      if (payload) {
        progress_->setValue(payload->position);
        progressText_->setText(payload->text);
      }
      break;
    case WM_SEARCH_STATUS:
      if (payload) doc_.SetStatusText(payload->text);
      break;
    case WM_SEARCH_CLOSED:
      start_->setEnabled(true);
      stop_->setEnabled(false);
      progressText_->clear();
      // With 12 results the status reads "12 fichiers trouvés".
      doc_.SetStatusText(
          QStringLiteral("%1 %2").arg(doc_.Controller().Results().Count()).arg(criteria_text::kFilesFound));
      if (progressShown_) {
        progress_->hide();
        progressShown_ = false;
      }
      animation_->Stop();
      animation_->hide();
      break;
    case WM_DOC_BEFORE_STORE:
      // Brings the criteria up to date with the fields before the document is stored; the result
      // is ignored, so a faulty field does not hold this up.
      if (sheet_) sheet_->SaveAndValidate(true);
      break;
    default: break;
  }
}

void CSearchForView::keyPressEvent(QKeyEvent* event) {
  // Keys no field wanted arrive here from every page: Enter is OK (start)
  // and Esc is Cancel (stop), as in a dialog.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter on the numeric keypad carries KeypadModifier, so that one is masked out. With any
      // other modifier, such as Ctrl, the key goes on to the base class.
      if (event->modifiers() & ~Qt::KeypadModifier) break;
      Start();
      return;
    case Qt::Key_Escape:
      if (event->modifiers() != Qt::NoModifier) break;
      Stop();
      return;
    default: break;
  }
  QWidget::keyPressEvent(event);
}

// Covers the widgets that exist at the time of the call, at any depth, so it must run again
// whenever the pages are replaced. Removing a filter that is not installed does nothing, which
// makes repeated calls harmless.
void CSearchForView::WatchShortcuts() {
  for (QWidget* child : findChildren<QWidget*>()) {
    child->removeEventFilter(this);
    child->installEventFilter(this);
  }
}

bool CSearchForView::IsWindowShortcut(const QKeySequence& keys) const {
  const QWidget* top = window();
  // A form that is its own window has no surrounding window whose menu could claim the keys.
  if (top == this) return false;
  for (const QAction* action : top->findChildren<QAction*>()) {
    // The shortcut of a disabled action is not claimed, so the key stays with the field.
    if (!action->isEnabled()) continue;
    for (const QKeySequence& shortcut : action->shortcuts()) {
      // Only a complete match counts; the first key of a longer key sequence is left to the field.
      if (shortcut.matches(keys) == QKeySequence::ExactMatch) return true;
    }
  }
  return false;
}

bool CSearchForView::eventFilter(QObject* watched, QEvent* event) {
  // The window's menu shortcuts come before the fields' own keys, so that
  // Ctrl+A, Ctrl+C or Delete do what the menu says while a field has the
  // focus (the search window passes Copy and Delete on to the field).
  if (event->type() == QEvent::ShortcutOverride) {
    // Qt sends ShortcutOverride to the focused widget before it tries shortcuts, and a widget that
    // accepts it gets the key as ordinary input. Returning true keeps the event from the field and
    // ignore() leaves it unaccepted, so Qt goes on to the menu shortcut. With Ctrl+A, a text field
    // would otherwise accept it and select its own text.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsWindowShortcut(QKeySequence(key->keyCombination()))) {
      event->ignore();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
