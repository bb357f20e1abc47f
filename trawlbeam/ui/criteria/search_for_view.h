// The criteria form: the fixed-height top pane of a search window. It holds
// the criteria sheet and, on its right edge, the "&Expert" switch, the start
// and stop buttons, the progress text and bar, and the search animation.
//
// The form is the document's view for starting and stopping: the start
// button, Enter anywhere in the form and WM_SEARCH_START all start, but only
// while the start button is enabled, so Enter during a search does nothing;
// the stop button, Esc and WM_SEARCH_STOP stop.
#pragma once

#include <QWidget>

#include "layout/layout_dialog_units.h"
#include "document/quorvel_view.h"

class CQuorvelDoc;
class CSearchAnimation;
class CSearchOptions;
class GeometryLayout;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

class CSearchForView : public QWidget, public CQuorvelView {
  Q_OBJECT

 public:
  // The controls' identifiers, which the layout rules name.
  enum ControlId : int {
    kPlaceholder = 1041,  // hidden; the sheet takes its place and size
    kExpertSwitch = 1087,
    kStartButton = 1031,
    kStopButton = 1032,
    kProgressText = 1093,
    kProgressBar = 1034,
    kAnimation = 1036,
    kSheet = 0xE900,
  };

  CSearchForView(CQuorvelDoc& doc, QWidget* parent = nullptr);
  ~CSearchForView() override;

  void OnViewMessage(ViewMessage message, StatusMessage* payload) override;
  QWidget* Widget() override { return this; }

  // The template's size: the pane's height in its search window.
  QSize sizeHint() const override { return templateSize_; }

  // Start and stop as the buttons do.
  void Start();
  void Stop();

  CSearchOptions* Sheet() const { return sheet_; }
  QCheckBox* ExpertBox() const { return expert_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* StopButton() const { return stop_; }
  QLabel* ProgressText() const { return progressText_; }
  QProgressBar* ProgressBar() const { return progress_; }
  CSearchAnimation* Animation() const { return animation_; }
  GeometryLayout* Geometry() const { return geometry_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ExpertClicked(bool checked);
  void WatchShortcuts();
  bool IsWindowShortcut(const QKeySequence& keys) const;

  CQuorvelDoc& doc_;
  DialogUnits units_;
  QSize templateSize_;
  QFrame* placeholder_;
  CSearchOptions* sheet_ = nullptr;
  QCheckBox* expert_;
  QPushButton* start_;
  QPushButton* stop_;
  QLabel* progressText_;
  QProgressBar* progress_;
  CSearchAnimation* animation_;
  GeometryLayout* geometry_ = nullptr;
  bool progressShown_ = false;
};
