/*
 * Builds a fixed-size dialog from a form's list of fields and keeps the text boxes in step with
 * that form. BuildRows makes the boxes, and typing in one runs through txtField_Change into
 * SetFieldText, which hands the text to the form, copies the form's texts back and then reports
 * the faults. The copying back changes boxes too, so syncing_ marks it and those changes are not
 * taken for typing. Create passes the form's finished text to the main window and closes the
 * dialog.
 */
#include "frm_news.h"

#include <QFont>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

#include "line_breaks.h"
#include "post_window.h"

namespace tessary {
namespace {

// Geometry of the window in pixels. The rows follow the design's rules (box
// heights 21 and 78, 8 pixels between boxes, labels 2 pixels below their
// box's top and ending at one column); the fixed parts are the design's.
constexpr int kInnerWidth = 460;
constexpr int kNewsHeaderHeight = 25;
constexpr int kFirstBoxTop = 36;
constexpr int kOneLineHeight = 21;
constexpr int kMultiLineHeight = 78;
constexpr int kRowGap = 8;
constexpr int kButtonWidth = 81;
constexpr int kNewsButtonHeight = 25;
// Half of this gap belongs to the button strip: its top edge lies 6 pixels below the last box and
// the buttons start 6 pixels further down.
constexpr int kButtonsBelowBoxes = 12;
// The design sets the outer height to the buttons' bottom plus 33 pixels, of
// which its title bar and borders took 27; the window manager draws those
// here, so the client area ends 6 pixels below the buttons.
constexpr int kBelowButtons = 33 - 27;

}  // namespace

frmNews::frmNews(PostWindow& main_window, WizardFiles files, QWidget* parent)
    : QDialog(parent), main_(main_window), form_(std::move(files.fields), std::move(files.page_template)) {
  setObjectName(QStringLiteral("frmNews"));
  setWindowTitle(QStringLiteral("Post Wizard"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);

  // The other controls are children of this widget and it is a child of the dialog, so Qt deletes
  // them all with the window; the raw pointers own nothing.
  picBackground = new QWidget(this);
  picBackground->setObjectName(QStringLiteral("picBackground"));
  picBackground->setAutoFillBackground(true);
  SetSkinRole(picBackground, QStringLiteral("SkinBackground"));

  shpHeader = new SkinShape(picBackground);
  shpHeader->setObjectName(QStringLiteral("shpHeader"));
  SetSkinRole(shpHeader, QStringLiteral("SkinHeader"));
  lblHeader = new QLabel(QStringLiteral("Enter the Required Information"), picBackground);
  lblHeader->setObjectName(QStringLiteral("lblHeader"));
  QFont header_font(QStringLiteral("Verdana"));
  header_font.setPointSizeF(8.25);
  header_font.setBold(true);
  lblHeader->setFont(header_font);
  SetSkinRole(lblHeader, QStringLiteral("SkinHeaderF"));

  shpButtons = new SkinShape(picBackground);
  shpButtons->setObjectName(QStringLiteral("shpButtons"));
  SetSkinRole(shpButtons, QStringLiteral("SkinButton"));
  cmdOK = new QPushButton(QStringLiteral("Create"), picBackground);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  // Enter on a focused button presses it (Enter in the last one-line field
  // moves the focus to Create).
  cmdOK->setAutoDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), picBackground);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setAutoDefault(true);
  for (QPushButton* button : {cmdOK, cmdCancel}) {
    SetSkinRole(button, QStringLiteral("SkinButtonB"));
    button->setAccessibleName(button->text());
  }
  connect(cmdOK, &QPushButton::clicked, this, &frmNews::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Must follow the creation of the header and the buttons, because BuildRows places them and puts
  // the buttons into the tab order.
  BuildRows();
  ApplySkin(this, main_.Settings().colours);
}

// Works in two passes: the first creates the rows from top to bottom and finds the widest caption,
// the second sets the columns, which depend on that width. A one-line field followed by a
// multi-line one gives tops 36 and 65 (36 + 21 + 8), a last bottom of 143, buttons at 155 and a
// client height of 186.
void frmNews::BuildRows() {
  QFont box_font(QStringLiteral("Verdana"));
  box_font.setPointSize(9);
  int widest = 0;
  int top = kFirstBoxTop;
  QWidget* previous = nullptr;
  for (int i = 0; i < form_.FieldCount(); ++i) {
    const WizardField& field = form_.Field(i);
    auto* label = new QLabel(field.caption + QStringLiteral(":"), picBackground);
    label->setObjectName(QStringLiteral("lblCaption%1").arg(i));
    SetSkinRole(label, QStringLiteral("SkinBackground"));
    label->adjustSize();
    widest = std::max(widest, label->width());

    auto* box = new QPlainTextEdit(picBackground);
    box->setObjectName(QStringLiteral("txtField%1").arg(i));
    box->setFont(box_font);
    box->setTabChangesFocus(true);
    box->setLineWrapMode(field.multi_line ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(field.multi_line ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt's default margin of 4 pixels on each side would leave too little of the 21 pixel box for
    // a line of text.
    if (!field.multi_line) box->document()->setDocumentMargin(1);
    box->setAccessibleName(field.caption);
    SetSkinRole(box, QStringLiteral("SkinTextArea"));
    label->setBuddy(box);
    const int height = field.multi_line ? kMultiLineHeight : kOneLineHeight;
    // Left edge and width are placeholders until the second pass; top and height are final.
    box->setGeometry(0, top, 10, height);
    label->move(0, top + 2);
    box->installEventFilter(this);
    // The index is captured by value. It serves for the form's field, the box and the caption
    // alike, so the two lists must be filled in field order.
    connect(box, &QPlainTextEdit::textChanged, this, [this, i] { txtField_Change(i); });
    if (previous) setTabOrder(previous, box);
    previous = box;
    lblCaption.append(label);
    txtField.append(box);
    top += height + kRowGap;
  }
  if (previous) {
    setTabOrder(previous, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
  }

  // QRect::bottom() is the last row inside the box, hence the + 1. Without fields the buttons
  // follow the place where the first box would have been.
  const int last_bottom = txtField.isEmpty() ? kFirstBoxTop : txtField.last()->geometry().bottom() + 1;
  const int buttons_top = last_bottom + kButtonsBelowBoxes;
  const int inner_height = buttons_top + kNewsButtonHeight + kBelowButtons;
  setFixedSize(kInnerWidth, inner_height);
  picBackground->setGeometry(0, 0, kInnerWidth, inner_height);

  shpHeader->setGeometry(-1, -1, kInnerWidth + 2, kNewsHeaderHeight);
  lblHeader->adjustSize();
  lblHeader->move(8, (kNewsHeaderHeight - 2 - lblHeader->height()) / 2);

  for (int i = 0; i < txtField.size(); ++i) {
    QPlainTextEdit* box = txtField[i];
    // With a widest caption of 100 pixels the boxes start at 114 and are 337 wide, ending 9 pixels
    // before the right edge; the captions end at 108.
    box->setGeometry(widest + 14, box->y(), kInnerWidth - widest - 23, box->height());
    lblCaption[i]->move(widest + 8 - lblCaption[i]->width(), lblCaption[i]->y());
  }

  const int area_top = last_bottom + kButtonsBelowBoxes / 2;
  shpButtons->setGeometry(-1, area_top, kInnerWidth + 2, inner_height - area_top + 1);
  // Gives 145, the same space left of Create as right of Cancel (234 + 81 = 315, and 460 - 315 =
  // 145).
  const int buttons_left = (kInnerWidth - 2 * kButtonWidth - 8) / 2;
  cmdOK->setGeometry(buttons_left, buttons_top, kButtonWidth, kNewsButtonHeight);
  cmdCancel->setGeometry(buttons_left + kButtonWidth + 8, buttons_top, kButtonWidth, kNewsButtonHeight);
  if (!txtField.isEmpty()) txtField.first()->setFocus();
}

// All boxes are synchronised, not just box i, since the form may have altered other fields. Faults
// are collected and reported last, when the boxes already show what the form holds.
void frmNews::SetFieldText(int i, const QString& crlf_text) {
  std::vector<ErrorInfo> faults;
  form_.SetText(i, crlf_text, &faults);
  SyncBoxes();
  ReportFieldFaults(faults);
}

void frmNews::SyncBoxes() {
  syncing_ = true;
  for (int i = 0; i < txtField.size(); ++i) {
    const QString shown = ToEditorText(form_.Text(i));
    QPlainTextEdit* box = txtField[i];
    // Skipping equal boxes matters: setPlainText() resets the cursor and the undo history, which
    // would disturb typing in the middle of a text.
    if (box->toPlainText() == shown) continue;
    box->setPlainText(shown);
    box->moveCursor(QTextCursor::End);
  }
  syncing_ = false;
}

// setPlainText() emits textChanged at once, so without this check SyncBoxes would feed its own
// output back into the form.
void frmNews::txtField_Change(int i) {
  if (syncing_) return;
  SetFieldText(i, ToCrLf(txtField[i]->toPlainText()));
}

// ReportCurrentError works on the exception being handled, so each fault is thrown and caught here
// just to be reported; one report follows another in the order of the list.
void frmNews::ReportFieldFaults(const std::vector<ErrorInfo>& faults) {
  for (const ErrorInfo& fault : faults) {
    try {
      throw TessaryError(fault.number, fault.description);
    } catch (...) {
      main_.ReportCurrentError(QStringLiteral("News.txtField"));
    }
  }
}

void frmNews::cmdOK_Click() {
  main_.ReplaceSelection(form_.Create());
  accept();
}

// For a watched object that is no text box the cast yields null, which the list does not contain,
// so i is -1 and the event passes on. Returning true swallows the key; otherwise the box would
// insert a line break.
bool frmNews::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int i = txtField.indexOf(qobject_cast<QPlainTextEdit*>(watched));
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (i >= 0 && enter && !form_.Field(i).multi_line) {
      // Enter moves on in a one-line field; a multi-line field takes it as a
      // new line.
      if (i + 1 < txtField.size()) {
        txtField[i + 1]->setFocus(Qt::TabFocusReason);
      } else {
        cmdOK->setFocus(Qt::TabFocusReason);
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tessary
