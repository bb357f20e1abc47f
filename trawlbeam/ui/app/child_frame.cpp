/*
 * Arranges three panes over one document and steers focus, layout and menu commands between them.
 * The constructor nests the two splitters and fills panes_; focus changes and the document's
 * requests then move active_, which decides where Delete and Copy go, while many other commands
 * are broadcast to the views. Each splitter class overrides createHandle because QSplitter obtains
 * its bars there. A released lower bar travels from handle to splitter to frame, which stores the
 * width that ApplyStartingWidth reads back.
 */
#include "app/child_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/command_ids.h"
#include "dialogs/configuration_dialog.h"
#include "app/pane_factory.h"
#include "app/prompter.h"
#include "document/quorvel_doc.h"
#include "document/quorvel_view.h"
#include "store/settings_store.h"
#include "criteria/criteria_settings.h"

namespace {

// The results list's width when the layout is not remembered.
constexpr int kDefaultFileListWidth = 400;

// A bar the mouse cannot move.
class CFixedHandle : public QSplitterHandle {
 public:
  CFixedHandle(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent) {
    setCursor(Qt::ArrowCursor);
  }

 protected:
  // QSplitterHandle moves the bar in these handlers, so not calling them keeps it still; ignoring
  // the event passes it on to the parent widget.
  void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
  void mouseMoveEvent(QMouseEvent* event) override { event->ignore(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->ignore(); }
};

// A bar that tells the owning frame when the user lets go of it.
class CSearchHandle : public QSplitterHandle {
 public:
  CSearchHandle(Qt::Orientation orientation, CSearchSplitter* parent) : QSplitterHandle(orientation, parent) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The base handler runs first because, without opaque resizing, it moves the bar only on
    // release; the frame must read the final sizes.
    QSplitterHandle::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // The cast holds because the constructor takes only a CSearchSplitter; the frame is null until
    // SetOwnerFrame is called.
    if (CChildFrame* frame = static_cast<CSearchSplitter*>(splitter())->OwnerFrame()) frame->SaveFileListWidth();
  }
};

}  // namespace

CFixedSplitter::CFixedSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent) { setChildrenCollapsible(false); }

QSplitterHandle* CFixedSplitter::createHandle() { return new CFixedHandle(orientation(), this); }

CSearchSplitter::CSearchSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {}

QSplitterHandle* CSearchSplitter::createHandle() { return new CSearchHandle(orientation(), this); }

CChildFrame::CChildFrame(std::unique_ptr<CQuorvelDoc> doc, QWidget* parent) : QWidget(parent), doc_(std::move(doc)) {
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  upper_ = new CFixedSplitter(this);
  layout->addWidget(upper_);
  panes_[0] = CreateCriteriaPane(*doc_, upper_);
  // A failed pane ends construction early, leaving the later panes_ entries and active_ null and
  // the signals unconnected. If this first one fails, lower_ is null too, which is why resizeEvent
  // tests it.
  if (!panes_[0]) {
    doc_->Prompts().ShowMessage(this, QStringLiteral("Could not create 1st pane"), MessageKind::Error);
    return;
  }
  upper_->addWidget(panes_[0]->Widget());

  lower_ = new CSearchSplitter(upper_);
  lower_->SetOwnerFrame(this);
  upper_->addWidget(lower_);
  panes_[1] = CreateResultsPane(*doc_, lower_);
  if (!panes_[1]) {
    doc_->Prompts().ShowMessage(this, QStringLiteral("Could not create 2nd pane"), MessageKind::Error);
    return;
  }
  lower_->addWidget(panes_[1]->Widget());
  panes_[2] = CreateContentsPane(*doc_, lower_);
  if (!panes_[2]) {
    doc_->Prompts().ShowMessage(this, QStringLiteral("Could not create 3rd pane"), MessageKind::Error);
    return;
  }
  lower_->addWidget(panes_[2]->Widget());

  // The criteria form keeps its own height; the lower half takes the rest.
  QWidget* criteria = panes_[0]->Widget();
  const int criteriaHeight = criteria->sizeHint().height();
  criteria->setMinimumHeight(criteriaHeight);
  upper_->setStretchFactor(0, 0);
  upper_->setStretchFactor(1, 1);
  // With a hint of 120 this asks for 120 and 1200 pixels; QSplitter fits that to the height it
  // has, and the minimum height keeps the form from shrinking below 120.
  upper_->setSizes({criteriaHeight, 10 * criteriaHeight});
  lower_->setSizes({kDefaultFileListWidth, kDefaultFileListWidth});

  // Until another pane takes the focus, Delete and Copy go to the results list.
  active_ = panes_[1];
  connect(qApp, &QApplication::focusChanged, this, &CChildFrame::OnFocusChanged);
  connect(doc_.get(), &CQuorvelDoc::ActivateViewRequested, this, &CChildFrame::SetActiveView);
}

// The disconnect comes first so that focus changes during teardown cannot reach OnFocusChanged,
// which walks panes_.
CChildFrame::~CChildFrame() {
  // The panes detach from the document as they go, so they go first.
  disconnect(qApp, nullptr, this, nullptr);
  doc_->CloseEngine();
  // Left to ~QWidget, the panes would be deleted after the members, when doc_ is already gone.
  // Deleting upper_ takes lower_ and the pane widgets with it.
  delete upper_;
  upper_ = nullptr;
}

void CChildFrame::OnFocusChanged(QWidget* old, QWidget* now) {
  (void)old;
  // Qt reports null when the focus leaves the application. active_ then keeps its pane, as it does
  // when the focus moves to a widget outside all three, so a command still finds the pane last
  // used.
  if (!now) return;
  for (CQuorvelView* pane : panes_) {
    if (pane && (pane->Widget() == now || pane->Widget()->isAncestorOf(now))) {
      active_ = pane;
      return;
    }
  }
}

void CChildFrame::SetActiveView(CQuorvelView* view) {
  if (!view) return;
  active_ = view;
  QWidget* widget = view->Widget();
  // A container that takes no focus and has no proxy cannot receive keys itself, so one of its
  // fields must.
  if (widget->focusPolicy() == Qt::NoFocus && !widget->focusProxy()) {
    // Give the focus to the pane's first field.
    for (QWidget* next = widget->nextInFocusChain(); next && next != widget; next = next->nextInFocusChain()) {
      // The focus chain is a ring through the whole window and also passes other panes' widgets;
      // the ancestor test skips those, and arriving back at widget ends the walk.
      if (widget->isAncestorOf(next) && next->isEnabled() && next->isVisible() &&
          (next->focusPolicy() & Qt::TabFocus)) {
        next->setFocus(Qt::OtherFocusReason);
        return;
      }
    }
  }
  widget->setFocus(Qt::OtherFocusReason);
}

void CChildFrame::ActivateNextPane(bool forward) {
  int index = 0;
  for (int i = 0; i < int(panes_.size()); ++i) {
    if (panes_[size_t(i)] == active_) index = i;
  }
  const int count = int(panes_.size());
  // Adding count - 1 rather than subtracting 1 keeps the remainder from going negative: back from
  // pane 0 gives (0 + 2) % 3 = 2, forward from pane 2 gives 3 % 3 = 0.
  index = (index + (forward ? 1 : count - 1)) % count;
  SetActiveView(panes_[size_t(index)]);
}

void CChildFrame::SaveFileListWidth() {
  if (!settings::Read(settings::kRememberWindowSize)) return;
  // A list collapsed to nothing is stored as 0, which ApplyStartingWidth later turns into half the
  // width.
  settings::Write(settings::kFileListWidth, lower_->sizes().value(0));
}

void CChildFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizes while the window is hidden apply the starting width again; the first one while it is
  // visible is the last to do so, and after that the bar stays under the user's control.
  if (widthApplied_ || !lower_) return;
  ApplyStartingWidth(event->size().width());
  // The size the window is shown with is the one it was created with.
  if (isVisible()) widthApplied_ = true;
}

void CChildFrame::ApplyStartingWidth(int width) {
  int listWidth = kDefaultFileListWidth;
  if (settings::Read(settings::kRememberWindowSize)) {
    listWidth = settings::Read(settings::kFileListWidth);
    if (listWidth < 1) listWidth = width / 2;
  }
  listWidth = std::max(listWidth, 0);
  // For a width of 1000 and a 5-pixel bar, a stored 300 gives 300 and 695. A width of 350 with a
  // stored 400 would leave -55 for the contents pane, so it is raised to 0.
  lower_->setSizes({listWidth, std::max(width - listWidth - lower_->handleWidth(), 0)});
}

void CChildFrame::RouteToFocusedField(int command) {
  QWidget* field = QApplication::focusWidget();
  if (!field) return;
  // The text of an editable combo box lives in its inner line edit, so that is the target.
  if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit()) field = combo->lineEdit();
  if (command == ID_EDIT_DELETE) {
    // A simulated key press lets the field apply its own Delete rules to the selection or cursor.
    // sendEvent returns after delivery, so events on the stack are enough.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(field, &release);
  } else if (command == ID_EDIT_COPY) {
    // Calling by name reaches any field with an invokable copy method, without a common base
    // class; on others the call fails and nothing is copied.
    QMetaObject::invokeMethod(field, "copy");
  }
}

bool CChildFrame::OnCommand(int command) {
  CQuorvelDoc& doc = *doc_;
  switch (command) {
    case ID_FILE_PRINT: doc.BroadcastToViews(WM_CONTENTS_PRINT); return true;
    case ID_FILE_PRINT_PREVIEW: doc.BroadcastToViews(WM_CONTENTS_PREVIEW); return true;
    case ID_WORD_WRAP: doc.SetWordWrap(!doc.WordWrap()); return true;
    case ID_SET_FONT: doc.BroadcastToViews(WM_CONTENTS_FONT); return true;
    case ID_SET_COLOUR: doc.BroadcastToViews(WM_CONTENTS_COLOUR); return true;
    case ID_EDIT_SELECT_ALL: doc.BroadcastToViews(WM_LIST_SELECTALL); return true;
    case ID_SORT_NAME: doc.BroadcastToViews(WM_LIST_SORT_NAME); return true;
    case ID_SORT_LOCATION: doc.BroadcastToViews(WM_LIST_SORT_LOCATION); return true;
    case ID_SORT_SIZE: doc.BroadcastToViews(WM_LIST_SORT_SIZE); return true;
    case ID_SORT_TYPE: doc.BroadcastToViews(WM_LIST_SORT_TYPE); return true;
    case ID_SORT_DATE: doc.BroadcastToViews(WM_LIST_SORT_DATE); return true;
    case ID_SEARCH_START: doc.BroadcastToViews(WM_SEARCH_START); return true;
    case ID_SEARCH_STOP: doc.BroadcastToViews(WM_SEARCH_STOP); return true;
    case ID_EDIT_DELETE:
    case ID_EDIT_COPY:
      // The null test matters because active_ and panes_[0] can both be null after a failed
      // construction. With no active pane the command does nothing but still counts as handled.
      if (active_ && active_ == panes_[0]) {
        RouteToFocusedField(command);
      } else if (active_) {
        active_->OnCommand(command);
      }
      return true;
    case ID_SAVE_RESULTS: doc.SaveResults(this); return true;
    case ID_ONE_PHASE:
      doc.Edited().OnePhaseSearch = !doc.Edited().OnePhaseSearch;
      SaveCriteriaOptions(doc.Edited());
      return true;
    case ID_CONFIGURATION: RunConfiguration(doc, this); return true;
    default: break;
  }
  return false;
}
