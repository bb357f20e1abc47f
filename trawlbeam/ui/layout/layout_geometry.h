// Gives a window built from a dialog template the resizable layout: its
// registered controls move and stretch with the window (layout_spec.h) and a
// top-level window cannot become smaller than its template.
//
// Attach one GeometryLayout to the window once its controls stand at their
// template places, register controls by identifier, then call InitDialog.
// Controls may also be registered by tag boxes: a hidden group box or check
// box whose text begins with "$Geometry:" gives the layout rule after the
// colon to every other child lying entirely inside it. A visible one is
// only a label.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

#include "layout/layout_spec.h"

class QWidget;

class GeometryLayout : public QObject {
  Q_OBJECT

 public:
  // The text a tag box begins with.
  static constexpr char kTagPrefix[] = "$Geometry:";
  // Height of the strip at the bottom of a property sheet whose controls
  // (its buttons) move with the sheet's lower edge.
  static constexpr int kSheetButtonStrip = 60;

  GeometryLayout(QWidget* window, LayoutWindowKind kind);

  QWidget* Window() const { return window_; }
  const LayoutRegistry& Registry() const { return registry_; }

  // Registers the direct child with the given identifier (SetControlId).
  // Returns false when there is no such child or the layout rule is
  // malformed.
  bool Register(int controlId, const QString& spec);
  bool Register(QWidget* control, const QString& spec);
  void Unregister(QWidget* control);
  void Clear() { registry_.Clear(); }

  // For a property sheet: activates the page with the given index; the
  // sheet provides it so initialisation can visit every page once.
  void SetPageActivator(std::function<int()> currentPage, std::function<void(int)> activate, int pageCount);
  // For a property page: tells whether it is its sheet's active page.
  void SetActivePageQuery(std::function<bool()> isActive) { isActivePage_ = std::move(isActive); }

  // Initialisation, once the window's own controls exist: a property sheet
  // gets its two automatic tags and shows every page once; then the client
  // size is recorded as the initial size, tag registrations are made anew
  // and every registered control's current rectangle becomes its initial
  // rectangle. A top-level window gets its minimum size.
  void InitDialog();

  // Lays the controls out for the window's current size when the window's
  // kind says so (normally driven by resize events).
  void HandleResize();
  // Lays the controls out for the current size unconditionally; a page
  // calls it when it becomes the active page.
  void LayOut();

  // The smallest client size of the window (empty: no limit).
  QSize MinimumClientSize() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ScanTags();
  void ApplyLayout(LayoutSize client);
  void CreateSheetTags();

  QWidget* window_;
  LayoutRegistry registry_;
  std::vector<QPointer<QWidget>> controls_;  // registered widgets, looked up by key
  std::function<int()> currentPage_;
  std::function<void(int)> activatePage_;
  int pageCount_ = 0;
  std::function<bool()> isActivePage_;
  bool initialised_ = false;
};

// The identifier of a control of a dialog template, kept on the widget.
void SetControlId(QWidget* control, int controlId);
int ControlId(const QWidget* control);  // -1 when none
// The direct child of window with that identifier, or null.
QWidget* FindControl(const QWidget* window, int controlId);
// Whether a widget is a tag box (hidden, of a button kind that has a type,
// text starting with the tag prefix); when it is, spec receives the text
// after the prefix.
bool IsLayoutTag(const QWidget* widget, QString* spec = nullptr);
