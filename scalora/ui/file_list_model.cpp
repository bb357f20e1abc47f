/*
 * Shows the batch controller's items to a list view without holding a copy: rows are counted and
 * read straight from controller_.Items, and the row number is the item's index there. Changes of
 * the list go through methods that wrap the edit in begin and end calls, so an attached view never
 * sees a count that differs from what was announced. State changes are made elsewhere and reported
 * here afterwards, which makes the view ask again for the icon and tooltip. The icons are painted
 * in code and shared by the rows.
 */
#include "file_list_model.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

#include "batch_controller.h"

namespace {

// Small pictures drawn here rather than loaded, so the list needs no image
// files: a grey ring for pending, a green tick, a red cross, a yellow arrow.
QIcon DrawStateIcon(int state) {
  constexpr int kSize = 16;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen;
  pen.setWidthF(2.2);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  switch (state) {
    case fsDone: {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0x2e, 0x9d, 0x3a));
      painter.drawEllipse(QRectF(1, 1, 14, 14));
      pen.setColor(Qt::white);
      painter.setPen(pen);
      QPainterPath tick;
      tick.moveTo(4.5, 8.3);
      tick.lineTo(7, 10.8);
      tick.lineTo(11.5, 5.2);
      painter.drawPath(tick);
      break;
    }
    case fsFailed:
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0xcc, 0x22, 0x22));
      painter.drawEllipse(QRectF(1, 1, 14, 14));
      pen.setColor(Qt::white);
      painter.setPen(pen);
      painter.drawLine(QPointF(5, 5), QPointF(11, 11));
      painter.drawLine(QPointF(11, 5), QPointF(5, 11));
      break;
    case fsSkipped: {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0xe0, 0xa8, 0x00));
      painter.drawEllipse(QRectF(1, 1, 14, 14));
      pen.setColor(Qt::white);
      painter.setPen(pen);
      painter.drawLine(QPointF(4.5, 8), QPointF(11, 8));
      painter.drawLine(QPointF(8.5, 5), QPointF(11.3, 8));
      painter.drawLine(QPointF(8.5, 11), QPointF(11.3, 8));
      break;
    }
    // Pending lands here, as would a state without a case of its own.
    default:
      pen.setColor(QColor(0x90, 0x90, 0x90));
      pen.setWidthF(1.6);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
      break;
  }
  return QIcon(pixmap);
}

}  // namespace

TFileListModel::TFileListModel(TBatchController& controller, QObject* parent)
    : QAbstractListModel(parent), controller_(controller) {}

QIcon TFileListModel::StateIcon(int state) {
  // Built on the first call and then reused, so painting a row costs a lookup. QPixmap needs a
  // running QGuiApplication, which rules out a namespace-level constant. The array is indexed by
  // the state number, so its order has to follow the enum values; the clamp keeps an unexpected
  // number inside the four entries.
  static const std::array<QIcon, 4> icons = {DrawStateIcon(fsPending), DrawStateIcon(fsDone), DrawStateIcon(fsFailed),
                                             DrawStateIcon(fsSkipped)};
  return icons[static_cast<size_t>(std::clamp(state, 0, 3))];
}

int TFileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(controller_.Items.size());
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(controller_.Items.size())) return {};
  const TBatchItem& item = controller_.Items[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return item.Path;
    case Qt::DecorationRole: return StateIcon(item.State);
    case Qt::ToolTipRole:
      // Why a file failed is worth seeing without running the batch again.
      if (item.State == fsFailed && !item.ErrorMessage.isEmpty()) return item.ErrorMessage;
      return item.Path;
    default: return {};
  }
}

void TFileListModel::AppendPaths(const QStringList& paths) {
  if (paths.isEmpty()) return;
  const int first = static_cast<int>(controller_.Items.size());
  // The range is inclusive and must be announced before the items grow: with 5 items and 3 new
  // paths it is rows 5 to 7.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(paths.size()) - 1);
  // No exact reserve here: blocks arrive one after the other, and growing
  // by the vector's own factor keeps the copies of a long list rare.
  for (const QString& path : paths) controller_.Items.push_back(TBatchItem{path, fsPending, {}});
  endInsertRows();
}

// Compacts the items in one pass, with next_removed walking the sorted row numbers. Of five items
// with rows {3, 1, 3}, the list becomes {1, 3}; items 0, 2 and 4 end up at 0, 1 and 2, and the
// resize cuts the rest. Duplicates have to go first, because a repeated number would never match
// again and would block the ones after it.
void TFileListModel::RemoveRows(QList<int> rows) {
  if (rows.isEmpty()) return;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // One reset instead of a signal per row: removing most of a long list
  // would otherwise cost a pass over the list for every row.
  beginResetModel();
  std::deque<TBatchItem>& items = controller_.Items;
  size_t next_removed = 0;
  size_t kept = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (next_removed < static_cast<size_t>(rows.size()) &&
        static_cast<int>(i) == rows[static_cast<qsizetype>(next_removed)]) {
      ++next_removed;
      continue;
    }
    // Until the first removal both indexes are equal, and an item must not be moved onto itself.
    if (kept != i) items[kept] = std::move(items[i]);
    ++kept;
  }
  items.resize(kept);
  endResetModel();
}

void TFileListModel::RemoveIf(int state) {
  QList<int> rows;
  for (size_t i = 0; i < controller_.Items.size(); ++i) {
    if (controller_.Items[i].State == state) rows << static_cast<int>(i);
  }
  RemoveRows(rows);
}

void TFileListModel::Clear() {
  beginResetModel();
  controller_.Items.clear();
  controller_.Items.shrink_to_fit();
  endResetModel();
}

void TFileListModel::RowChanged(int row) {
  if (row < 0 || row >= rowCount()) return;
  const QModelIndex changed = index(row);
  // The path does not change with the state, so the display text is left out of the roles.
  emit dataChanged(changed, changed, {Qt::DecorationRole, Qt::ToolTipRole});
}

void TFileListModel::AllRowsChanged() {
  // An empty list has no first or last index to report.
  if (rowCount() == 0) return;
  emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole, Qt::ToolTipRole});
}
