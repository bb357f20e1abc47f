/*
 * Runs the expression wizard: its pages turn a description entered piece by piece into a regular
 * expression. Pages share the sheet's copy of the state: the main page stores its elements there
 * on each rebuild() and the special page its escaping choice, while RunExpressionWizard hands the
 * copy back after Finish. Data flows from the editors and the list rows through collect() into
 * state.elements, and from there into BuildExpression. HasSpecialCharacters then decides whether
 * the special page follows or the main page is the last one. Widgets are filled by calls that
 * raise no user-edit signals, so loading a state doesn't trigger rebuilding halfway.
 */
#include "wizards/expr_wizard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/prompter.h"
#include "store/settings_store.h"
#include "dialogs/small_widgets.h"

namespace {

// Pixels right of and below the pointer at which the picture of the dragged row is drawn, so the
// pointer stays off it.
constexpr int kDragImageOffset = 8;
// The drop row is looked up this many pixels below the pointer, so the target changes near the
// middle of a row of about 20 pixels rather than at its edge.
constexpr int kDropProbeBelow = 10;
constexpr int kDropMarkWidth = 20;
constexpr int kDropMarkThickness = 2;

}  // namespace

// The ampersands mark the keyboard mnemonics.
void SetWizardButtonTexts(QWizard* wizard) {
  wizard->setButtonText(QWizard::BackButton, QStringLiteral("< &Précédent"));
  wizard->setButtonText(QWizard::NextButton, QStringLiteral("&Suivant >"));
  wizard->setButtonText(QWizard::FinishButton, QStringLiteral("&Terminer"));
  wizard->setButtonText(QWizard::CancelButton, QStringLiteral("Annuler"));
}

namespace {}  // namespace

// QWizard decides between Next and Finish only when a page is entered; a
// page whose nextId() changes while it is shown sets the two buttons itself.
void RefreshWizardButtons(QWizard* wizard) {
  // A wizard has no current page until it has started, so an early call changes nothing.
  if (!wizard || !wizard->currentPage()) return;
  // isFinalPage() asks the page's nextId(), so the caller must update whatever nextId() depends on
  // before calling here.
  const bool last = wizard->currentPage()->isFinalPage();
  auto* next = qobject_cast<QPushButton*>(wizard->button(QWizard::NextButton));
  auto* finish = qobject_cast<QPushButton*>(wizard->button(QWizard::FinishButton));
  if (!next || !finish) return;
  next->setVisible(!last);
  next->setEnabled(!last);
  finish->setVisible(last);
  finish->setEnabled(last);
  // The default flag moves along with the visibility, so Enter triggers the button that is on show
  // and not the hidden one.
  next->setDefault(!last);
  finish->setDefault(last);
}

namespace expr_wizard_text {
QString FileNameNote() {
  return QStringLiteral(
      "L'expression construite sera placée dans le champ « Fichier ». Elle s'applique au nom de chaque "
      "fichier, sans son dossier.");
}
QString LineNote() {
  return QStringLiteral(
      "L'expression construite sera placée dans le champ « Contenant ». Elle s'applique à chaque ligne "
      "du contenu des fichiers.");
}
// "Don't know" is quoted as the kind box shows it; the words have to stay equal to the caption in
// ExprKindCaptions().
QString MainPageNote() {
  return QStringLiteral(
      "Décrivez le début, ajoutez dans l'ordre les éléments qui suivent, puis la fin. « Don't know » "
      "accepte n'importe quelle suite de caractères.");
}
}  // namespace expr_wizard_text

// The element list starts empty, so the main page opens with its editors reset and no rows. The
// setting supplies just the starting value of the flag; a choice made on the special page goes
// into the state and not back to the settings.
ExprWizardState MakeFileNameWizardState() {
  ExprWizardState state;
  state.note = expr_wizard_text::FileNameNote();
  state.subject = QStringLiteral("File name");
  state.leaveSpecialChars = settings::Read(settings::kLeaveSpecialChars);
  return state;
}

// Differs from the file name state in note and subject; the subject becomes the labels "Line
// begins:" and "Line ends:" on the main page.
ExprWizardState MakeContainingTextWizardState() {
  ExprWizardState state;
  state.note = expr_wizard_text::LineNote();
  state.subject = QStringLiteral("Line");
  state.leaveSpecialChars = settings::Read(settings::kLeaveSpecialChars);
  return state;
}

// The sheet copies state on construction, and the copy is assigned back only when the dialog ends
// with Accepted. Result() is complete by then because CExprWizSheet::accept() collects the
// elements before closing.
bool RunExpressionWizard(CPrompter& prompter, QWidget* parent, ExprWizardState& state) {
  CExprWizSheet sheet(prompter, parent, state);
  if (prompter.Exec(sheet) != QDialog::Accepted) return false;
  state = sheet.Result();
  return true;
}

// --- ExprElementEditor ---------------------------------------------------------

ExprElementEditor::ExprElementEditor(QWidget* parent, const QString& namePrefix) : QObject(parent) {
  // The widgets are children of parent, not of this object, which is no widget itself. The page
  // that creates the editor places them in its own layout through the accessors.
  kind_ = new QComboBox(parent);
  kind_->addItems(ExprKindCaptions());
  kind_->setObjectName(namePrefix + QStringLiteral("Kind"));
  text_ = new QLineEdit(parent);
  text_->setObjectName(namePrefix + QStringLiteral("Text"));
  text_->setMinimumWidth(100);
  occursLabel_ = new QLabel(QStringLiteral("apparaissant"), parent);
  occurrence_ = new QComboBox(parent);
  occurrence_->addItems(ExprOccurrenceCaptions());
  occurrence_->setObjectName(namePrefix + QStringLiteral("Occurrence"));
  occursLabel_->setBuddy(occurrence_);

  // activated and textEdited report user actions only, so setElement() and reset() can fill the
  // widgets without emitting changed(). CExprWizMain::initializePage() depends on this: a
  // rebuild() in the middle of its loop would replace the vector it is walking through.
  connect(kind_, &QComboBox::activated, this, &ExprElementEditor::onKindActivated);
  connect(text_, &QLineEdit::textEdited, this, &ExprElementEditor::onTextEdited);
  connect(occurrence_, &QComboBox::activated, this, [this] { emit changed(); });
  reset();
}

// Has to be called by hand after each programmatic change of kind, since setCurrentIndex() does
// not raise activated.
void ExprElementEditor::applyKindEnables(int kind) {
  text_->setEnabled(KindUsesText(kind));
  const bool occurs = kind != kKindDontKnow;
  occurrence_->setEnabled(occurs);
  occursLabel_->setEnabled(occurs);
}

// Text typed for the former kind is dropped and the occurrence goes to the new kind's default.
// activated also fires when the same entry is picked again, so that clears the text as well. For
// "Don't know" the default is -1, which leaves the occurrence box without a selection.
void ExprElementEditor::onKindActivated(int kind) {
  applyKindEnables(kind);
  text_->clear();
  occurrence_->setCurrentIndex(DefaultOccurrence(kind));
  emit changed();
}

// Keeps the text of kind "The character" down to one character by replacing the old one with the
// new. With "a" in the edit, typing "b" after it gives "ab" and caret 2, so at is 1 and "b" stays;
// typed before it, "ba" and caret 1 give at 0 and again "b". Pasting "xyz" keeps "z".
void ExprElementEditor::onTextEdited(const QString& text) {
  if (kind_->currentIndex() == kKindTheCharacter && text.size() > 1) {
    // One character only: the one just typed, before the caret.
    int at = std::max(0, text_->cursorPosition() - 1);
    // A character outside the 16-bit range takes two QChars. Stepping back from the low half and
    // then taking two units keeps the pair whole, so a single such character passes this branch
    // unchanged although size() is 2.
    if (at > 0 && text.at(at).isLowSurrogate()) --at;
    const QString typed = text.mid(at, text.at(at).isHighSurrogate() ? 2 : 1);
    // setText() does not raise textEdited, so this does not call the handler again; it does move
    // the caret, hence the next line.
    text_->setText(typed);
    text_->setCursorPosition(int(typed.size()));
  }
  emit changed();
}

// Reads the widgets as they stand; position is supplied by the caller because the editor does not
// know its role. Text is passed on just for kinds that use it.
ExprElement ExprElementEditor::element(int position) const {
  const int kind = kind_->currentIndex();
  return MakeElement(position, kind, KindUsesText(kind) ? text_->text() : QString(), occurrence_->currentIndex());
}

// The counterpart of element(), without emitting changed(). The enabled state follows the kind,
// and "Don't know" shows an empty occurrence box whatever occurrence the element carries.
void ExprElementEditor::setElement(const ExprElement& element) {
  kind_->setCurrentIndex(element.kind);
  applyKindEnables(element.kind);
  text_->setText(element.text);
  occurrence_->setCurrentIndex(element.kind == kKindDontKnow ? kNoOccurrence : element.occurrence);
}

void ExprElementEditor::reset() {
  kind_->setCurrentIndex(kKindDontKnow);
  applyKindEnables(kKindDontKnow);
  text_->clear();
  occurrence_->setCurrentIndex(kZeroOrMany);
}

// --- ExprElementList -------------------------------------------------------------

ExprElementList::ExprElementList(QWidget* parent) : QTreeWidget(parent) {
  // The tree widget serves as a flat table: rows are top-level items, and their index is the row
  // number that moveRow() and the drag code use.
  setRootIsDecorated(false);
  setColumnCount(3);
  setHeaderLabels({QStringLiteral("Followed by"), QStringLiteral("Text"), QStringLiteral("Occurs")});
  setColumnWidth(0, 140);
  setColumnWidth(1, 100);
  setColumnWidth(2, 120);
  // Modify and Remove work on one row, and selecting a row loads it into the "followed by" editor.
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAllColumnsShowFocus(true);
  setObjectName(QStringLiteral("followedList"));
}

// before counts rows as they stand prior to the move. Taking out a row above the target shifts the
// target up by one, which the insertion index makes up for: with A B C D, moveRow(0, 3) takes A,
// inserts at 2 and gives B C A D, so A stands before D. Out-of-range arguments, such as a drop row
// of -1, are ignored.
void ExprElementList::moveRow(int from, int before) {
  const int count = topLevelItemCount();
  if (from < 0 || from >= count || before < 0 || before > count) return;
  if (before == from || before == from + 1) return;  // already there
  // takeTopLevelItem() hands the item over without deleting it, so its text and stored data
  // survive until it is inserted again.
  QTreeWidgetItem* item = takeTopLevelItem(from);
  insertTopLevelItem(before > from ? before - 1 : before, item);
  // Keeps the moved row current, so the selection follows it to its new place.
  setCurrentItem(item);
  emit rowsReordered();
}

int ExprElementList::dropRowAt(const QPoint& pos) const {
  if (topLevelItemCount() == 0) return 0;
  // With rows 20 pixels high and the list unscrolled, a pointer at y 5 probes 15 and gives row 0,
  // while y 12 probes 22 and gives row 1. The lookups use x 0, so the pointer may be sideways of
  // the columns.
  const QPoint probe(pos.x(), pos.y() + kDropProbeBelow);
  if (probe.y() < 0) return indexOfTopLevelItem(itemAt(QPoint(0, 0)));  // over the header: the top row
  if (QTreeWidgetItem* item = itemAt(QPoint(0, probe.y()))) return indexOfTopLevelItem(item);
  // Below the rows: after the last visible one.
  return topLevelItemCount();
}

void ExprElementList::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  // The base class has handled selection by now. A press on empty space or with another button
  // leaves pressRow_ at -1, which keeps mouseMoveEvent() from starting a drag.
  pressRow_ = -1;
  if (event->button() == Qt::LeftButton) {
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) pressRow_ = indexOfTopLevelItem(item);
    pressPos_ = event->position().toPoint();
  }
}

void ExprElementList::mouseMoveEvent(QMouseEvent* event) {
  // Without a pressed row or a held left button this is an ordinary move. Otherwise the base class
  // is not told, so its own handling of a move with the button held does not interfere with the
  // row drag.
  if (pressRow_ < 0 || !(event->buttons() & Qt::LeftButton)) {
    QTreeWidget::mouseMoveEvent(event);
    return;
  }
  const QPoint pos = event->position().toPoint();
  if (!dragging_) {
    // Small movements during a click must not count as a drag; until the platform's drag distance
    // is covered nothing happens.
    if ((pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
    dragging_ = true;
    // The picture of the dragged row follows the pointer.
    QTreeWidgetItem* item = topLevelItem(pressRow_);
    // Joining the item's rectangle with a one-pixel strip as wide as the viewport makes the
    // picture span the full width, not just the columns.
    const QRect rowRect = visualItemRect(item).united(QRect(0, visualItemRect(item).top(), viewport()->width(), 1));
    dragImage_ = new QLabel(viewport());
    // Grabbed while the label is still hidden and dropRow_ is still -1, so neither the label nor
    // the drop mark ends up in the picture.
    dragImage_->setPixmap(viewport()->grab(rowRect));
    dragImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragImage_->setWindowOpacity(0.6);
    dragImage_->adjustSize();
    dragImage_->show();
  }
  if (dragImage_) dragImage_->move(pos + QPoint(kDragImageOffset, kDragImageOffset));
  const int row = dropRowAt(pos);
  // Repainting is requested only when the target row changes, as the mark stays put between two
  // targets.
  if (row != dropRow_) {
    dropRow_ = row;
    viewport()->update();
  }
}

void ExprElementList::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_) {
    pressRow_ = -1;
    QTreeWidget::mouseReleaseEvent(event);
    return;
  }
  // The row numbers are saved before the drag state is cleared. Clearing comes first because
  // moveRow() changes the list and emits rowsReordered(), and a repaint must no longer see a drag
  // in progress.
  const int from = pressRow_;
  const int before = dropRow_;
  dragging_ = false;
  pressRow_ = -1;
  dropRow_ = -1;
  delete dragImage_;
  dragImage_ = nullptr;
  viewport()->update();
  moveRow(from, before);
}

void ExprElementList::paintEvent(QPaintEvent* event) {
  QTreeWidget::paintEvent(event);
  if (!dragging_ || dropRow_ < 0) return;
  // The drop mark: a short black line at the top-left of the row the
  // dragged row will precede, or under the last row.
  int y = 0;
  // dropRow_ equal to the row count means "after the last row", where no item exists to measure;
  // the mark then goes one pixel below the last row's bottom. In an empty list it stays at y 0.
  if (dropRow_ < topLevelItemCount()) {
    y = visualItemRect(topLevelItem(dropRow_)).top();
  } else if (topLevelItemCount() > 0) {
    y = visualItemRect(topLevelItem(topLevelItemCount() - 1)).bottom() + 1;
  }
  QPainter painter(viewport());
  painter.fillRect(QRect(0, y, kDropMarkWidth, kDropMarkThickness), Qt::black);
}

// --- CExprWizIntro ---------------------------------------------------------------

CExprWizIntro::CExprWizIntro(CExprWizSheet* sheet) : QWizardPage(sheet), sheet_(sheet) {
  setTitle(QStringLiteral("Introduction à l'assistant de création d'expressions"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      WrappedLabel(QStringLiteral("Cet assistant vous aide à écrire une expression régulière sans en connaître la "
                                  "syntaxe. Décrivez comment le texte commence, ce qui le suit et comment il se "
                                  "termine : l'assistant en construit l'expression."),
                   this));
  note_ = WrappedLabel(QString(), this);
  note_->setObjectName(QStringLiteral("note"));
  layout->addWidget(note_);
  layout->addStretch();
  dontShow_ = new QCheckBox(QStringLiteral("&Ne plus afficher cette introduction."), this);
  dontShow_->setObjectName(QStringLiteral("dontShowIntro"));
  layout->addWidget(dontShow_);
  // Stored at the click, so the choice holds even if the wizard is cancelled. clicked is used
  // because setChecked() in initializePage() does not raise it and so writes nothing. The sheet's
  // constructor reads the setting, so it takes effect the next time a wizard is opened.
  connect(dontShow_, &QCheckBox::clicked, this,
          [](bool checked) { settings::Write(settings::kExprWizDontShowIntro, checked); });
}

void CExprWizIntro::initializePage() {
  note_->setText(sheet_->State().note);
  dontShow_->setChecked(settings::Read(settings::kExprWizDontShowIntro));
}

// --- CExprWizMain ----------------------------------------------------------------

namespace {

// Kind, text, "apparaissant", occurrence on one grid row, from column 1.
void PlaceEditor(QGridLayout* grid, int row, ExprElementEditor* editor) {
  // Column 0 is left for the "begins" or "ends" label. The "followed by" editor has no such label
  // and is placed separately, from column 0.
  grid->addWidget(editor->kindBox(), row, 1);
  grid->addWidget(editor->textEdit(), row, 2);
  grid->addWidget(editor->occursLabel(), row, 3);
  grid->addWidget(editor->occurrenceBox(), row, 4);
}

void NameEditor(ExprElementEditor* editor, const QString& what) {
  editor->kindBox()->setAccessibleName(what + QStringLiteral(" : type"));
  editor->textEdit()->setAccessibleName(what + QStringLiteral(" : texte"));
  editor->occurrenceBox()->setAccessibleName(what + QStringLiteral(" : apparaissant"));
}

}  // namespace

CExprWizMain::CExprWizMain(CExprWizSheet* sheet) : QWizardPage(sheet), sheet_(sheet) {
  setTitle(QStringLiteral("Créer un expression"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QGridLayout;
  beginsLabel_ = new QLabel(this);
  begin_ = new ExprElementEditor(this, QStringLiteral("begin"));
  beginsLabel_->setBuddy(begin_->kindBox());
  top->addWidget(beginsLabel_, 0, 0);
  PlaceEditor(top, 0, begin_);
  top->setColumnStretch(2, 1);
  layout->addLayout(top);

  auto* group = new QGroupBox(QStringLiteral("Suivi de"), this);
  auto* groupLayout = new QGridLayout(group);
  followed_ = new ExprElementEditor(group, QStringLiteral("followed"));
  groupLayout->addWidget(followed_->kindBox(), 0, 0);
  groupLayout->addWidget(followed_->textEdit(), 0, 1);
  groupLayout->addWidget(followed_->occursLabel(), 0, 2);
  groupLayout->addWidget(followed_->occurrenceBox(), 0, 3);
  groupLayout->setColumnStretch(1, 1);
  list_ = new ExprElementList(group);
  list_->setAccessibleName(QStringLiteral("Suivi de"));
  // The first three numbers repeat the column widths set in ExprElementList's constructor and
  // should change with them.
  list_->setMinimumWidth(140 + 100 + 120 + 4);
  groupLayout->addWidget(list_, 1, 0, 1, 4);
  auto* buttons = new QVBoxLayout;
  add_ = new QPushButton(QStringLiteral("&Ajouter"), group);
  modify_ = new QPushButton(QStringLiteral("&Modifier"), group);
  remove_ = new QPushButton(QStringLiteral("&Supprimer"), group);
  add_->setObjectName(QStringLiteral("add"));
  modify_->setObjectName(QStringLiteral("modify"));
  remove_->setObjectName(QStringLiteral("remove"));
  buttons->addWidget(add_);
  buttons->addWidget(modify_);
  buttons->addWidget(remove_);
  buttons->addStretch();
  groupLayout->addLayout(buttons, 1, 4);
  groupLayout->addWidget(new QLabel(QStringLiteral("Glisser & Déposer pour réorganiser les élements"), group), 2, 0, 1,
                         5);
  layout->addWidget(group, 1);

  auto* bottom = new QGridLayout;
  endsLabel_ = new QLabel(this);
  end_ = new ExprElementEditor(this, QStringLiteral("end"));
  endsLabel_->setBuddy(end_->kindBox());
  bottom->addWidget(endsLabel_, 0, 0);
  PlaceEditor(bottom, 0, end_);
  bottom->setColumnStretch(2, 1);
  layout->addLayout(bottom);

  auto* resultGroup = new QGroupBox(QStringLiteral("Expression résultante"), this);
  auto* resultLayout = new QVBoxLayout(resultGroup);
  result_ = new QLineEdit(resultGroup);
  result_->setReadOnly(true);
  result_->setObjectName(QStringLiteral("result"));
  result_->setAccessibleName(QStringLiteral("Expression résultante"));
  resultLayout->addWidget(result_);
  layout->addWidget(resultGroup);
  layout->addWidget(WrappedLabel(expr_wizard_text::MainPageNote(), this));

  NameEditor(begin_, QStringLiteral("Début"));
  NameEditor(followed_, QStringLiteral("Suivi de"));
  NameEditor(end_, QStringLiteral("Fin"));

  // The changed signal of followed_ is deliberately absent here: what is typed there enters the
  // expression through Add or Modify, not while typing.
  connect(begin_, &ExprElementEditor::changed, this, &CExprWizMain::rebuild);
  connect(end_, &ExprElementEditor::changed, this, &CExprWizMain::rebuild);
  connect(add_, &QPushButton::clicked, this, &CExprWizMain::onAdd);
  connect(modify_, &QPushButton::clicked, this, &CExprWizMain::onModify);
  connect(remove_, &QPushButton::clicked, this, &CExprWizMain::onRemove);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CExprWizMain::onSelectionChanged);
  connect(list_, &ExprElementList::rowsReordered, this, &CExprWizMain::rebuild);
  // Nothing is selected yet, so this starts Modify and Remove disabled.
  onSelectionChanged();
}

// Rebuilds the widgets from the sheet's state, both for a reopened wizard and when the user
// returns through the introduction. The editors are reset first because a new state has no
// elements to overwrite them with.
void CExprWizMain::initializePage() {
  const ExprWizardState& state = sheet_->State();
  beginsLabel_->setText(state.subject + QStringLiteral(" begins:"));
  endsLabel_->setText(state.subject + QStringLiteral(" ends:"));
  begin_->reset();
  followed_->reset();
  end_->reset();
  list_->clear();
  // state.elements must not change during this loop, as state refers to the sheet's own copy;
  // rebuild(), which replaces it, therefore waits until the end.
  for (const ExprElement& element : state.elements) {
    if (element.position == kExprBegin) {
      begin_->setElement(element);
    } else if (element.position == kExprEnd) {
      end_->setElement(element);
    } else {
      auto* item = new QTreeWidgetItem(list_);
      setRow(item, element);
    }
  }
  rebuild();
}

// Kind and occurrence are stored as numbers under Qt::UserRole in columns 0 and 2, while the text
// is kept as the visible text of column 1. collect() and onSelectionChanged() read these same
// places, so the three have to change together. The captions are for display; MakeElement() fills
// them in anew.
void CExprWizMain::setRow(QTreeWidgetItem* item, const ExprElement& element) {
  item->setText(0, element.kindCaption);
  item->setText(1, element.text);
  item->setText(2, element.kind == kKindDontKnow ? QString() : element.occurrenceCaption);
  item->setData(0, Qt::UserRole, element.kind);
  item->setData(2, Qt::UserRole, element.occurrence);
}

// The order is begin, list rows from top to bottom, end, and BuildExpression() follows it. Two
// rows give four elements; an empty list still gives two.
std::vector<ExprElement> CExprWizMain::collect() const {
  std::vector<ExprElement> elements;
  elements.push_back(begin_->element(kExprBegin));
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list_->topLevelItem(i);
    elements.push_back(MakeElement(kExprFollowedBy, item->data(0, Qt::UserRole).toInt(), item->text(1),
                                   item->data(2, Qt::UserRole).toInt()));
  }
  elements.push_back(end_->element(kExprEnd));
  return elements;
}

void CExprWizMain::rebuild() {
  ExprWizardState& state = sheet_->State();
  state.elements = collect();
  // The flag is inverted: leaving special characters as they are means building without escaping.
  result_->setText(BuildExpression(state.elements, !state.leaveSpecialChars));
  const bool special = HasSpecialCharacters(state.elements, sheet_->Prompts());
  // special_ is set before the signal and the button refresh, since both can lead back to
  // nextId(), which reads it. The refresh comes second so that its choice between Next and Finish
  // stands.
  if (special != special_) {
    special_ = special;
    emit completeChanged();
    RefreshWizardButtons(wizard());
  }
}

// -1 tells QWizard that no page follows, which makes the main page final and puts Finish on it.
int CExprWizMain::nextId() const { return special_ ? CExprWizSheet::kSpecialPage : -1; }

// Constructing the item with the list as parent appends it as the last row. The editor is then
// reset, ready for the next element.
void CExprWizMain::onAdd() {
  auto* item = new QTreeWidgetItem(list_);
  setRow(item, followed_->element(kExprFollowedBy));
  followed_->reset();
  rebuild();
}

void CExprWizMain::onModify() {
  QTreeWidgetItem* item = list_->currentItem();
  // The current item can exist without being selected, so both are checked before overwriting; the
  // row keeps its place in the list.
  if (!item || !item->isSelected()) return;
  setRow(item, followed_->element(kExprFollowedBy));
  rebuild();
}

void CExprWizMain::onRemove() {
  QTreeWidgetItem* item = list_->currentItem();
  if (!item || !item->isSelected()) return;
  const int row = list_->indexOfTopLevelItem(item);
  delete item;
  const int count = list_->topLevelItemCount();
  if (count > 0) {
    // The row that moves into the gap is selected, or the new last one: removing row 3 of four
    // leaves three rows and selects min(3, 2) = 2, while removing row 1 selects what used to be
    // row 2.
    QTreeWidgetItem* next = list_->topLevelItem(std::min(row, count - 1));
    list_->setCurrentItem(next);
    next->setSelected(true);
  }
  // Called directly so that the buttons match the list even when it has just become empty and
  // there is no row left to select.
  onSelectionChanged();
  rebuild();
}

void CExprWizMain::onSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  modify_->setEnabled(!selected.isEmpty());
  remove_->setEnabled(!selected.isEmpty());
  // With no selection the editor keeps its content, so an element being written is not lost.
  // Loading a selected row does not rebuild, since the expression has not changed.
  if (selected.isEmpty()) return;
  const QTreeWidgetItem* item = selected.first();
  followed_->setElement(MakeElement(kExprFollowedBy, item->data(0, Qt::UserRole).toInt(), item->text(1),
                                    item->data(2, Qt::UserRole).toInt()));
}

// --- CExprWizSpecial -------------------------------------------------------------

CExprWizSpecial::CExprWizSpecial(CExprWizSheet* sheet) : QWizardPage(sheet), sheet_(sheet) {
  setTitle(QStringLiteral("Attention : Caractères spéciaux entrés"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      WrappedLabel(QStringLiteral("Vous avez entré des caractères qui ont un sens particulier dans une expression "
                                  "régulière : \\ ^ $ . [ ] ( ) | ? + *. Par exemple, le point remplace n'importe quel "
                                  "caractère et l'étoile répète ce qui la précède."),
                   this));
  layout->addWidget(WrappedLabel(QStringLiteral("Ces caractères doivent-ils être recherchés tels quels ?"), this));
  escape_ = new QRadioButton(
      QStringLiteral("&Oui. Insère les antislashes appropriés car aucun des caractères entrés ne doit être "
                     "traité comme un caractère spécial."),
      this);
  leave_ = new QRadioButton(
      QStringLiteral("&Non. J'ai délibérement utilisé des caractères spéciaux pour améliorer la recherche."), this);
  escape_->setObjectName(QStringLiteral("escape"));
  leave_->setObjectName(QStringLiteral("leave"));
  auto* group = new QButtonGroup(this);
  group->addButton(escape_);
  group->addButton(leave_);
  layout->addWidget(escape_);
  layout->addWidget(leave_);
  layout->addStretch();
  // The choice is kept as soon as it is made, so going back shows the
  // expression built with it.
  connect(escape_, &QRadioButton::toggled, this, [this] { save(); });
}

void CExprWizSpecial::initializePage() {
  // Copied before the buttons are touched, because setChecked() can raise toggled and run save(),
  // which writes this same flag.
  const bool leave = sheet_->State().leaveSpecialChars;
  escape_->setChecked(!leave);
  leave_->setChecked(leave);
}

void CExprWizSpecial::save() { sheet_->State().leaveSpecialChars = leave_->isChecked(); }

bool CExprWizSpecial::validatePage() {
  // Also covers the case where the page is left without the choice having been changed. The page
  // accepts either answer, so it never holds the user back.
  save();
  return true;
}

// --- CExprWizSheet ---------------------------------------------------------------

CExprWizSheet::CExprWizSheet(CPrompter& prompter, QWidget* parent, const ExprWizardState& state)
    : QWizard(parent), prompter_(prompter), state_(state) {
  setWindowTitle(QStringLiteral("Filename Expression Wizard"));
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage, true);  // the first page offers Next only
  SetWizardButtonTexts(this);
  // The pages keep a pointer to this sheet and read State() through it; state_ is already
  // initialized here, and they are filled later, in their initializePage().
  intro_ = new CExprWizIntro(this);
  main_ = new CExprWizMain(this);
  special_ = new CExprWizSpecial(this);
  setPage(kIntroPage, intro_);
  setPage(kMainPage, main_);
  setPage(kSpecialPage, special_);
  setStartId(settings::Read(settings::kExprWizDontShowIntro) ? kMainPage : kIntroPage);
  // Coming back from the special page shows the expression built with the
  // choice made there.
  connect(this, &QWizard::currentIdChanged, this, [this](int id) {
    // Going back does not call initializePage(), so without this the result line would still show
    // the former escaping.
    if (id == kMainPage) main_->rebuild();
  });
}

// Finish can come from the main or the special page; in the second case the choice is saved first.
// The base call comes last because it closes the dialog, after which RunExpressionWizard() reads
// Result().
void CExprWizSheet::accept() {
  if (currentPage() == special_) special_->validatePage();
  // The elements as the main page last showed them.
  state_.elements = main_->collect();
  QWizard::accept();
}
