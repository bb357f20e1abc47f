// The property sheet inside the criteria form and the base of its pages.
//
// The sheet holds two pages: the criteria page ("Basic" or "Advanced") and
// the options page. Switching between Basic and Advanced replaces both
// pages after saving them, so what was typed survives the switch. The pages
// edit the document's criteria directly through data exchange: loading
// copies the criteria into the controls, saving (with validation) copies
// the controls back.
//
// The sheet and its pages lay themselves out with the resizable layout
// engine: the sheet's tab control follows the sheet's size and every page
// stretches its own fields.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <utility>

#include "layout/layout_dialog_units.h"

class CPrompter;
class CSearchOptions;
class COptionsTab;
class GeometryLayout;
class QTabWidget;
class SearchCriteria;

// A page built from a dialog template: its controls stand at their
// template places and it lays itself out when its sheet gives it more room.
class CSearchPropertyPage : public QWidget {
  Q_OBJECT

 public:
  CSearchPropertyPage(const QString& tabTitle, int templateWidth, int templateHeight);

  const QString& TabTitle() const { return tabTitle_; }
  void SetSheet(CSearchOptions* sheet) { sheet_ = sheet; }
  CSearchOptions* Sheet() const { return sheet_; }
  // The criteria the page edits: the document's current criteria, reached
  // through the sheet.
  SearchCriteria& Criteria() const;
  // Where the page's messages and dialogs go: the sheet's prompter.
  CPrompter& Prompts() const;

  // Data exchange: save false loads the criteria into the controls, save
  // true validates the controls and stores them. A failure has been shown
  // and the focus put on the faulty field.
  virtual bool Exchange(bool save) = 0;

  GeometryLayout* Geometry() const { return geometry_; }
  QSize sizeHint() const override { return templateSize_; }
  QSize minimumSizeHint() const override { return templateSize_; }

 protected:
  // Puts a control at its template rectangle (dialog units) and gives it
  // its identifier (0: none).
  template <typename Control>
  Control* Place(Control* control, int id, int x, int y, int width, int height) {
    PlaceWidget(control, id, x, y, width, height);
    return control;
  }
  void PlaceWidget(QWidget* control, int id, int x, int y, int width, int height);
  // Ends the page's construction: registers the layout rules
  // (control identifier, layout rule) and records the template layout.
  void FinishTemplate(std::initializer_list<std::pair<int, const char*>> layout_rules);
  // Shows the failure of a field and puts the focus on it (on its switch
  // when the field is disabled, since that is what makes it editable);
  // returns false.
  bool FailField(QWidget* field, const QString& message, QWidget* fieldSwitch = nullptr);

  const DialogUnits& Units() const { return units_; }

 private:
  QString tabTitle_;
  CSearchOptions* sheet_ = nullptr;
  DialogUnits units_;
  QSize templateSize_;
  GeometryLayout* geometry_ = nullptr;
};

class CSearchOptions : public QWidget {
  Q_OBJECT

 public:
  // criteria gives the document's current criteria whenever a page needs
  // them; the sheet and its pages ask the user through prompter.
  CSearchOptions(std::function<SearchCriteria&()> criteria, CPrompter& prompter, QWidget* parent = nullptr);

  // "Basic" or "Advanced": saves the current pages (whatever the result),
  // replaces both pages and activates the criteria page.
  bool SetActiveCriteriaTab(const QString& name);
  // Data exchange on both pages; true only when both succeeded. Without a
  // criteria or options page it is false.
  bool SaveAndValidate(bool save);

  SearchCriteria& Criteria() const { return criteria_(); }
  CPrompter& Prompts() const { return prompter_; }
  CSearchPropertyPage* CriteriaPage() const { return criteriaPage_; }
  COptionsTab* OptionsPage() const { return optionsPage_; }
  QTabWidget* Tabs() const { return tabs_; }
  GeometryLayout* Geometry() const { return geometry_; }

  // The sheet's own size, before its form gives it the placeholder's size.
  QSize NaturalSize() const;
  // Records the sheet's layout at its natural size (the sheet's
  // initialisation, once its first pages are in).
  void InitDialog();

  // A page asks the form to start the search (the search wizard's option).
  void RequestStart() { emit StartRequested(); }

 signals:
  void StartRequested();
  void StopRequested();
  // The pages were replaced (the form re-arms its key handling).
  void PagesReplaced();

 private:
  void RemovePages();
  void PageActivated(int index);

  std::function<SearchCriteria&()> criteria_;
  CPrompter& prompter_;
  QTabWidget* tabs_;
  CSearchPropertyPage* criteriaPage_ = nullptr;
  COptionsTab* optionsPage_ = nullptr;
  GeometryLayout* geometry_ = nullptr;
};
