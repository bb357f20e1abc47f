/*
 * Runs the two-page sheet and gives its pages their common base: placing controls from dialog
 * units, reporting a faulty field and reaching the criteria. The sheet creates a page, attaches
 * itself, loads the criteria into it and only then adds it as a tab. Switching the criteria tab
 * saves and destroys both pages and builds new ones, so pointers to pages or their controls do not
 * outlive a switch.
 */
#include "criteria/criteria_sheet.h"

#include <QLineEdit>
#include <QTabWidget>

#include "criteria/advanced_page.h"
#include "criteria/basic_page.h"
#include "app/prompter.h"
#include "layout/layout_fit.h"
#include "layout/layout_geometry.h"
#include "criteria/options_page.h"
#include "criteria/search_criteria.h"

CSearchPropertyPage::CSearchPropertyPage(const QString& tabTitle, int templateWidth, int templateHeight)
    : tabTitle_(tabTitle), units_(font()) {
  templateSize_ = units_.Size(templateWidth, templateHeight);
  resize(templateSize_);
  // A page never gets smaller than its template: its sheet clips it instead.
  setMinimumSize(templateSize_);
}

// Needs SetSheet to have been called, so a page's constructor must not use it; the same goes for
// Prompts.
SearchCriteria& CSearchPropertyPage::Criteria() const { return sheet_->Criteria(); }

CPrompter& CSearchPropertyPage::Prompts() const { return sheet_->Prompts(); }

void CSearchPropertyPage::PlaceWidget(QWidget* control, int id, int x, int y, int width, int height) {
  control->setParent(this);
  control->setGeometry(units_.Rect(x, y, width, height));
  if (id != 0) SetControlId(control, id);
}

void CSearchPropertyPage::FinishTemplate(std::initializer_list<std::pair<int, const char*>> layout_rules) {
  // A wide desktop font may need more room than the template gives.
  templateSize_ = FitTemplateTexts(this, units_.X(2)).expandedTo(templateSize_);
  setMinimumSize(templateSize_);
  geometry_ = new GeometryLayout(this, LayoutWindowKind::Page);
  // Until a sheet is attached the page counts as active, because there is no tab control to ask
  // yet.
  geometry_->SetActivePageQuery([this] { return !sheet_ || sheet_->Tabs()->currentWidget() == this; });
  for (const auto& [id, spec] : layout_rules) geometry_->Register(id, QLatin1String(spec));
  geometry_->InitDialog();
}

bool CSearchPropertyPage::FailField(QWidget* field, const QString& message, QWidget* fieldSwitch) {
  // The faulty field may sit on the page that is not shown.
  if (sheet_ && sheet_->Tabs()->currentWidget() != this) sheet_->Tabs()->setCurrentWidget(this);
  Prompts().ShowMessage(this, message, MessageKind::Warning);
  // A disabled field cannot take the focus, so its switch gets it instead. This comes after the
  // message, so the focus ends up there once the box is closed.
  if (!field->isEnabled() && fieldSwitch) field = fieldSwitch;
  field->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
  return false;
}

CSearchOptions::CSearchOptions(std::function<SearchCriteria&()> criteria, CPrompter& prompter, QWidget* parent)
    : QWidget(parent), criteria_(std::move(criteria)), prompter_(prompter), tabs_(new QTabWidget(this)) {
  connect(tabs_, &QTabWidget::currentChanged, this, &CSearchOptions::PageActivated);
}

void CSearchOptions::RemovePages() {
  while (tabs_->count() > 0) tabs_->removeTab(0);
  // Removing a tab does not delete its page, so the pages are deleted here. Removing the last tab
  // calls PageActivated with index -1, which finds no page and returns.
  delete criteriaPage_;
  delete optionsPage_;
  criteriaPage_ = nullptr;
  optionsPage_ = nullptr;
}

// On the first call there are no pages, so the save does nothing. Its result is ignored later too:
// a field that fails validation does not stop the switch.
bool CSearchOptions::SetActiveCriteriaTab(const QString& name) {
  // What was typed so far goes into the criteria before the pages go.
  SaveAndValidate(true);
  RemovePages();

  if (name == QLatin1String("Basic")) {
    criteriaPage_ = new CBasicSearch;
  } else if (name == QLatin1String("Advanced")) {
    criteriaPage_ = new CAdvancedSearch;
  } else {
    prompter_.ShowMessage(this, QStringLiteral("Invalid tab passed to setActiveCriteriaTab: %1").arg(name),
                          MessageKind::Error);
  }
  optionsPage_ = new COptionsTab;
  // An unknown name also ends here, since it leaves criteriaPage_ null. The old pages are already
  // gone, so the sheet is then empty and SaveAndValidate returns false.
  if (!criteriaPage_ || !optionsPage_) {
    prompter_.ShowMessage(this, QStringLiteral("Ran out of memory when trying to create dialog"), MessageKind::Error);
    delete optionsPage_;
    optionsPage_ = nullptr;
    return false;
  }
  CSearchPropertyPage* pages[] = {criteriaPage_, optionsPage_};
  for (CSearchPropertyPage* page : pages) {
    // Must come before Exchange, which reaches the criteria through the sheet.
    page->SetSheet(this);
    page->Exchange(false);
    tabs_->addTab(page, page->TabTitle());
  }
  tabs_->setCurrentIndex(0);
  // Called directly because index 0 is already current after the first addTab, so
  // setCurrentIndex(0) emits no signal.
  PageActivated(0);
  emit PagesReplaced();
  return true;
}

bool CSearchOptions::SaveAndValidate(bool save) {
  if (!criteriaPage_ || !optionsPage_) return false;
  // When the criteria page fails, the options page is not exchanged at all.
  if (!criteriaPage_->Exchange(save)) return false;
  return optionsPage_->Exchange(save);
}

QSize CSearchOptions::NaturalSize() const { return tabs_->sizeHint(); }

void CSearchOptions::InitDialog() {
  // The pages must be in by now: both the natural size and the tab count given to the layout
  // engine depend on them.
  resize(NaturalSize());
  tabs_->setGeometry(rect());
  geometry_ = new GeometryLayout(this, LayoutWindowKind::Sheet);
  geometry_->SetPageActivator([this] { return tabs_->currentIndex(); },
                              [this](int index) { tabs_->setCurrentIndex(index); }, tabs_->count());
  geometry_->InitDialog();
}

void CSearchOptions::PageActivated(int index) {
  // A page that becomes active lays itself out for the room its sheet has
  // now, which may have changed while it was hidden.
  auto* page = qobject_cast<CSearchPropertyPage*>(tabs_->widget(index));
  if (!page || !page->parentWidget()) return;
  page->setGeometry(page->parentWidget()->rect());
  if (page->Geometry()) page->Geometry()->HandleResize();
}
