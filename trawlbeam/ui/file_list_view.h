// The results list: the lower left pane of a search window. A report list of
// the document's result set, one row per found file or folder, that grows as
// the search reports new results, sorts on request, tells the document which
// entries are selected so the contents pane can show them, and hands the
// selected entries' raw path bytes to the shell operations.
//
// The contents follow the selection only when the user lets go: after a
// click, after a key is released (not while it auto-repeats), after "select
// all". A flag remembers whether the selection changed since the contents
// were last shown, so a click on the row already shown costs nothing.
#pragma once

#include <QElapsedTimer>
#include <QTableView>

#include <string>
#include <string_view>
#include <vector>

#include "quorvel_view.h"

class CQuorvelDoc;
class ResultsModel;

class CFileListView : public QTableView, public CQuorvelView {
  Q_OBJECT

 public:
  static constexpr int kDefaultWidths[5] = {150, 200, 70, 150, 200};
  static constexpr int kMaximumStoredWidth = 700;
  // Rows appended at once; the rest follow from the event loop, so that a
  // huge batch never holds up the window for long.
  static constexpr int kAppendSlice = 25'000;

  explicit CFileListView(CQuorvelDoc& document, QWidget* parent = nullptr);
  ~CFileListView() override;

  void OnViewMessage(ViewMessage message, StatusMessage* payload) override;
  QWidget* Widget() override { return this; }
  // Copy and Delete while the list is the active pane.
  bool OnCommand(int command) override;

  ResultsModel& Model() const { return *model_; }

  // The full paths (raw bytes) of the first `count` selected rows (all of
  // them when count is negative), in row order; optionally their folders and
  // names as separate lists.
  std::vector<std::string> SelectedPaths(int count = -1, std::vector<std::string>* folders = nullptr,
                                         std::vector<std::string>* names = nullptr);
  // Selects row `row` only, then shows the contents of the selection.
  void SelectOnly(int row);
  // When the selection changed since last time, hands the selected paths to
  // the document's contents display.
  void ShowSelectionContents();
  // Sorts by a result-set key (0 name ... 4 date), keeping the scroll offset.
  void SortBy(int key);
  // Appends the results that arrived since the last rows: the first slice
  // at once, the rest in later turns of the event loop.
  void AppendNewResults();
  // Removes the row of a result that has just left the result set; path is
  // the raw path or its decoded text.
  void RemovePath(const QString& path);

  // The width a column starts with, from its stored value (stored: -1 when
  // nothing is stored or the window layout is not remembered).
  static int StartingWidth(int column, int stored);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  void ReadColumnWidths();
  void StoreColumnWidths();
  // Selected rows, ascending.
  std::vector<int> SelectedRows() const;
  // Drops the rows of the files among paths that no longer exist, then
  // shows the contents of the selection again.
  void DropVanished(const std::vector<std::string>& paths);
  // Removes the rows handed on whose paths are among removed (just gone
  // from the set), keeping the other rows selected.
  void RemoveHandedRows(const std::vector<std::string>& removed);
  // More removed rows than this rebuild the list instead.
  static constexpr std::size_t kRowsRemovedOneByOne = 64;
  bool batchingRemovals_ = false;

  CQuorvelDoc& document_;
  ResultsModel* model_;
  bool selectionChanged_ = false;
  bool appendPending_ = false;
  // When the last keyboard context menu event came: the X11 platform sends
  // one for the menu key and then the key itself, which must not open a
  // second menu.
  static constexpr int kMenuKeyEchoMs = 500;
  QElapsedTimer lastKeyboardMenu_;
  // The rows whose paths were last handed on, so that a removal reported by
  // path finds the row it was, even when the same name exists in several
  // folders and after the set has closed the gap (rows stand for positions
  // in the set, so the removed entry cannot be looked up any more).
  struct HandedRow {
    int row;
    std::string path;
  };
  std::vector<HandedRow> handed_;
};
