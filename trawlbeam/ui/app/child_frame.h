// CChildFrame: one search window, always maximised inside the main
// window. Its upper splitter holds the criteria form at the form's own
// height and cannot be moved; the lower splitter holds the results list and
// the contents pane, and storing its position as soon as the user releases
// the bar means a crash or a killed session still keeps the last layout.
//
// The frame owns its document: closing the window ends the search and
// frees both.
#pragma once

#include <QSplitter>
#include <QSplitterHandle>
#include <QWidget>

#include <array>
#include <memory>

class CQuorvelDoc;
class CQuorvelView;
class CChildFrame;

// The upper splitter: its bar never moves.
class CFixedSplitter : public QSplitter {
  Q_OBJECT

 public:
  explicit CFixedSplitter(QWidget* parent = nullptr);

 protected:
  QSplitterHandle* createHandle() override;
};

// The lower splitter: tells its frame when the user releases the bar.
class CSearchSplitter : public QSplitter {
  Q_OBJECT

 public:
  explicit CSearchSplitter(QWidget* parent = nullptr);
  void SetOwnerFrame(CChildFrame* frame) { frame_ = frame; }
  CChildFrame* OwnerFrame() const { return frame_; }

 protected:
  QSplitterHandle* createHandle() override;

 private:
  CChildFrame* frame_ = nullptr;
};

class CChildFrame : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of doc and creates the three panes.
  CChildFrame(std::unique_ptr<CQuorvelDoc> doc, QWidget* parent = nullptr);
  ~CChildFrame() override;

  CQuorvelDoc& Doc() { return *doc_; }
  CQuorvelView* CriteriaPane() const { return panes_[0]; }
  CQuorvelView* ResultsPane() const { return panes_[1]; }
  CQuorvelView* ContentsPane() const { return panes_[2]; }
  QSplitter* UpperSplitter() const { return upper_; }
  CSearchSplitter* LowerSplitter() const { return lower_; }

  // The pane that has (or last had) the keyboard focus.
  CQuorvelView* ActiveView() const { return active_; }
  // WM_FRAME_ACTIVATE_VIEW: makes view the active pane and focuses it.
  void SetActiveView(CQuorvelView* view);
  // F6 and Shift+F6.
  void ActivateNextPane(bool forward);

  // WM_FRAME_SAVE_WIDTH: stores the results list's width as
  // "FileListWidth" when RememberWindowSize is on.
  void SaveFileListWidth();

  // A menu command for this search window (numbers in command_ids.h);
  // false when the search window does not handle it.
  bool OnCommand(int command);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnFocusChanged(QWidget* old, QWidget* now);
  void ApplyStartingWidth(int width);
  void RouteToFocusedField(int command);

  std::unique_ptr<CQuorvelDoc> doc_;
  CFixedSplitter* upper_ = nullptr;
  CSearchSplitter* lower_ = nullptr;
  std::array<CQuorvelView*, 3> panes_{};
  CQuorvelView* active_ = nullptr;
  bool widthApplied_ = false;
};
