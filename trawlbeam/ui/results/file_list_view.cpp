#include "results/file_list_view.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <unordered_set>

#include "app/command_ids.h"
#include "app/prompter.h"
#include "document/quorvel_doc.h"
#include "results/result_item.h"
#include "results/result_set.h"
#include "results/results_model.h"
#include "search/search_controller.h"
#include "store/settings_store.h"
#include "results/remove_missing.h"
#include "results/shell_operations.h"
#include "dialogs/small_widgets.h"

namespace {

FilePaths ToFilePaths(const std::vector<std::string>& paths) {
  FilePaths files;
  files.reserve(paths.size());
  for (const std::string& path : paths) files.emplace_back(path.data(), static_cast<qsizetype>(path.size()));
  return files;
}

const settings::Setting<int>* const kWidthSettings[5] = {&settings::kNameColWidth, &settings::kLocationColWidth,
                                                         &settings::kSizeColWidth, &settings::kTypeColWidth,
                                                         &settings::kModifiedColWidth};

int SortKeyOf(ViewMessage message) {
  switch (message) {
    case WM_LIST_SORT_NAME: return ResultSet::kSortByName;
    case WM_LIST_SORT_LOCATION: return ResultSet::kSortByLocation;
    case WM_LIST_SORT_SIZE: return ResultSet::kSortBySize;
    case WM_LIST_SORT_TYPE: return ResultSet::kSortByType;
    case WM_LIST_SORT_DATE: return ResultSet::kSortByDate;
    default: return -1;
  }
}

}  // namespace

CFileListView::CFileListView(CQuorvelDoc& document, QWidget* parent)
    : QTableView(parent), document_(document), model_(new ResultsModel(document.Controller().Results(), this)) {
  setObjectName(QStringLiteral("LV_Results"));
  setAccessibleName(QStringLiteral("Résultats"));
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
  setTabKeyNavigation(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // A report list: no row numbers, one fixed row height so that a million
  // rows cost no measuring.
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setIconSize(QSize(16, 16));
  ReadColumnWidths();

  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection&, const QItemSelection&) { selectionChanged_ = true; });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { handed_.clear(); });
  document_.AddView(this);
}

CFileListView::~CFileListView() {
  document_.RemoveView(this);
  StoreColumnWidths();
}

int CFileListView::StartingWidth(int column, int stored) {
  if (column < 0 || column >= 5) return 0;
  if (stored <= 0) return kDefaultWidths[column];
  return std::min(stored, kMaximumStoredWidth);
}

void CFileListView::ReadColumnWidths() {
  const bool remember = settings::Read(settings::kRememberWindowSize);
  for (int column = 0; column < 5; ++column) {
    const int stored = remember ? settings::Read(*kWidthSettings[column], -1) : -1;
    setColumnWidth(column, StartingWidth(column, stored));
  }
}

void CFileListView::StoreColumnWidths() {
  if (!settings::Read(settings::kRememberWindowSize)) return;
  for (int column = 0; column < 5; ++column) settings::Write(*kWidthSettings[column], columnWidth(column));
}

void CFileListView::OnViewMessage(ViewMessage message, StatusMessage* payload) {
  switch (message) {
    case WM_SEARCH_STARTING:
      model_->Clear();
      handed_.clear();
      viewport()->repaint();
      break;
    case WM_SEARCH_NEWRESULTS: AppendNewResults(); break;
    case WM_SEARCH_FINISHED: document_.CloseEngine(); break;
    case WM_LIST_SORT_NAME:
    case WM_LIST_SORT_LOCATION:
    case WM_LIST_SORT_SIZE:
    case WM_LIST_SORT_TYPE:
    case WM_LIST_SORT_DATE: SortBy(SortKeyOf(message)); break;
    case WM_LIST_SELECTALL:
      selectAll();
      ShowSelectionContents();
      document_.ActivateView(this);
      break;
    case WM_LIST_ITEM_REMOVED:
      if (payload) RemovePath(payload->text);
      break;
    default: break;
  }
}

void CFileListView::AppendNewResults() {
  setUpdatesEnabled(false);
  const int remaining = model_->AppendNewResults(kAppendSlice);
  setUpdatesEnabled(true);
  if (remaining < 0) {
    document_.Prompts().ShowMessage(nullptr, QStringLiteral("Control has more items than has been found!"),
                                    MessageKind::Warning);
  } else if (remaining > 0 && !appendPending_) {
    appendPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          appendPending_ = false;
          AppendNewResults();
        },
        Qt::QueuedConnection);
  }
}

void CFileListView::SortBy(int key) {
  if (key < ResultSet::kSortByName || key > ResultSet::kSortByDate) return;
  WaitCursor wait;
  const int vertical = verticalScrollBar()->value();
  const int horizontal = horizontalScrollBar()->value();
  handed_.clear();
  document_.Controller().Results().Sort(key);
  model_->Refill();
  updateGeometries();
  verticalScrollBar()->setValue(vertical);
  horizontalScrollBar()->setValue(horizontal);
}

std::vector<int> CFileListView::SelectedRows() const {
  std::vector<int> rows;
  const QItemSelection selection = selectionModel()->selection();
  for (const QItemSelectionRange& range : selection)
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

std::vector<std::string> CFileListView::SelectedPaths(int count, std::vector<std::string>* folders,
                                                      std::vector<std::string>* names) {
  std::vector<int> rows = SelectedRows();
  if (count >= 0 && static_cast<std::size_t>(count) < rows.size()) rows.resize(static_cast<std::size_t>(count));
  std::vector<std::string> paths;
  paths.reserve(rows.size());
  handed_.clear();
  for (int row : rows) {
    const ResultItem* item = model_->ItemAt(row);
    if (!item) continue;
    paths.push_back(item->FullPath());
    handed_.push_back({row, paths.back()});
    if (folders) folders->push_back(item->Folder());
    if (names) names->push_back(item->Name());
  }
  return paths;
}

void CFileListView::RemovePath(const QString& path) {
  // Removals of a delete or a context menu of this list come in a batch.
  if (batchingRemovals_) return;
  // The path must split into a folder and a name, as results have both.
  if (!path.contains(QLatin1Char('/'))) return;
  const std::string bytes = path.toStdString();
  const auto handed = std::find_if(handed_.begin(), handed_.end(),
                                   [&](const HandedRow& h) { return h.path == bytes || PathText(h.path) == path; });
  if (handed != handed_.end()) {
    const int row = handed->row;
    handed_.erase(handed);
    for (HandedRow& other : handed_)
      if (other.row > row) --other.row;
    model_->RemoveRowAt(row);
    return;
  }
  // A removal of an entry that was never handed on: its row cannot be told
  // any more, so the rows are rebuilt from the set as it is now.
  if (model_->rowCount() > document_.Controller().Results().Count()) {
    model_->Refill();
  }
}

void CFileListView::SelectOnly(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  selectionModel()->select(model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
  ShowSelectionContents();
}

void CFileListView::ShowSelectionContents() {
  if (!selectionChanged_) return;
  WaitCursor wait;
  const std::vector<std::string> paths = SelectedPaths();
  selectionChanged_ = false;
  document_.ShowContents(paths);
}

void CFileListView::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) ShowSelectionContents();
}

void CFileListView::keyReleaseEvent(QKeyEvent* event) {
  QTableView::keyReleaseEvent(event);
  if (!event->isAutoRepeat()) ShowSelectionContents();
}

void CFileListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex hit = indexAt(event->position().toPoint());
  if (!hit.isValid()) return;
  SelectOnly(hit.row());
  const std::vector<std::string> paths = SelectedPaths(1);
  if (!paths.empty())
    OpenFile(document_.Prompts(), this, QByteArray(paths[0].data(), static_cast<qsizetype>(paths[0].size())));
}

void CFileListView::contextMenuEvent(QContextMenuEvent* event) {
  QModelIndex hit;
  QPoint global;
  if (event->reason() == QContextMenuEvent::Keyboard) {
    // The menu key acts on the current row and opens the menu at it.
    lastKeyboardMenu_.start();
    hit = currentIndex();
    if (!hit.isValid()) return;
    scrollTo(hit);
    global = viewport()->mapToGlobal(visualRect(hit).center());
  } else {
    // The list's context menu events come through its viewport, so the
    // position is already the viewport's.
    hit = indexAt(event->pos());
    global = event->globalPos();
  }
  // Below the last row (or anywhere off the rows) no file is meant.
  if (!hit.isValid()) return;
  event->accept();
  if (!selectionModel()->isRowSelected(hit.row(), QModelIndex()) || SelectedRows().size() <= 1) SelectOnly(hit.row());
  const std::vector<std::string> paths = SelectedPaths();
  if (paths.empty()) return;
  ShowFilesContextMenu(document_.Prompts(), this, global, ToFilePaths(paths));
  DropVanished(paths);
}

void CFileListView::keyPressEvent(QKeyEvent* event) {
  // Shift+F10 asks for the context menu as the menu key does. The X11
  // platform turns the menu key into a context menu event of its own; other
  // platforms deliver only the key.
  const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  const bool menuKey =
      event->key() == Qt::Key_Menu && !(lastKeyboardMenu_.isValid() && lastKeyboardMenu_.elapsed() < kMenuKeyEchoMs);
  if (shiftF10 || menuKey) {
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos(), event->modifiers());
    contextMenuEvent(&menu);
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void CFileListView::startDrag(Qt::DropActions) {
  const std::vector<std::string> paths = SelectedPaths();
  if (!paths.empty()) DragFiles(this, ToFilePaths(paths));
}

bool CFileListView::OnCommand(int command) {
  switch (command) {
    case ID_EDIT_COPY: {
      WaitCursor wait;
      const std::vector<std::string> paths = SelectedPaths();
      if (!paths.empty()) CopyFilesToClipboard(ToFilePaths(paths));
      return true;
    }
    case ID_EDIT_DELETE: {
      const std::vector<std::string> paths = SelectedPaths();
      if (paths.empty()) return true;
      {
        WaitCursor wait;
        TrashFiles(document_.Prompts(), this, ToFilePaths(paths));
      }
      DropVanished(paths);
      return true;
    }
    default: return false;
  }
}

void CFileListView::DropVanished(const std::vector<std::string>& paths) {
  // The removals are collected and applied at once: row by row, each would
  // renumber every row handed on after it, which a selection of a million
  // rows cannot afford.
  std::vector<std::string> removed;
  batchingRemovals_ = true;
  RemoveMissing(document_.Controller().Results(), paths, [this, &removed](std::string_view path) {
    removed.emplace_back(path);
    StatusMessage message(0, PathText(path));
    document_.BroadcastToViews(WM_LIST_ITEM_REMOVED, &message);
  });
  batchingRemovals_ = false;
  RemoveHandedRows(removed);
  selectionChanged_ = true;
  ShowSelectionContents();
}

void CFileListView::RemoveHandedRows(const std::vector<std::string>& removed) {
  if (removed.empty()) return;
  const std::unordered_set<std::string_view> gone(removed.begin(), removed.end());
  std::vector<int> rows;           // the rows to remove, ascending (handed_ is in row order)
  std::vector<HandedRow> staying;  // renumbered as the rows above them go
  for (HandedRow& handed : handed_) {
    if (gone.contains(handed.path)) {
      rows.push_back(handed.row);
    } else {
      staying.push_back({handed.row - int(rows.size()), std::move(handed.path)});
    }
  }
  if (rows.size() != removed.size() || rows.size() > kRowsRemovedOneByOne) {
    // Rows that were never handed on cannot be told, and many rows go
    // faster at once: the list is rebuilt from the set and the rows that
    // stay are selected again.
    model_->Refill();
    QItemSelection selection;
    for (std::size_t i = 0; i < staying.size();) {
      std::size_t j = i;
      while (j + 1 < staying.size() && staying[j + 1].row == staying[j].row + 1) ++j;
      if (staying[i].row < model_->rowCount())
        selection.select(model_->index(staying[i].row, 0),
                         model_->index(std::min(staying[j].row, model_->rowCount() - 1), 0));
      i = j + 1;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) model_->RemoveRowAt(*row);
  }
  handed_ = std::move(staying);
}
