#include "results/results_model.h"

#include <algorithm>
#include <limits>

#include "results/result_icon_cache.h"
#include "results/result_item.h"
#include "results/result_set.h"

ResultsModel::ResultsModel(ResultSet& results, QObject* parent) : QAbstractTableModel(parent), results_(results) {}

int ResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ResultsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QString ResultsModel::ColumnText(const ResultItem& item, int column) {
  switch (column) {
    case 0: return item.NameText();
    case 1: return item.FolderText();
    case 2: return item.SizeText();
    case 3: return item.TypeText();
    case 4: return item.DateText();
    default: return QStringLiteral("Unknown");
  }
}

QString ResultsModel::HeaderText(int column) {
  switch (column) {
    case 0: return QStringLiteral("Name");
    case 1: return QStringLiteral("Location");
    case 2: return QStringLiteral("Size");
    case 3: return QStringLiteral("Type");
    case 4: return QStringLiteral("Modified");
    default: return QStringLiteral("Unknown");
  }
}

Qt::Alignment ResultsModel::ColumnAlignment(int column) {
  return (column == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

ResultItem* ResultsModel::ItemAt(int row) const {
  if (row < 0 || row >= rows_) return nullptr;
  const std::vector<ResultItem*> range = results_.CopyRange(row, 1);
  return range.empty() ? nullptr : range.front();
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
      const ResultItem* item = ItemAt(index.row());
      if (!item) return {};
      return ColumnText(*item, index.column());
    }
    case Qt::DecorationRole: {
      if (index.column() != 0) return {};
      auto& cached = iconIndexes_[static_cast<std::size_t>(index.row())];
      if (cached == 0) {
        const ResultItem* item = ItemAt(index.row());
        if (!item) return {};
        const int icon = ResultIconCache::Instance().IndexFor(*item);
        if (icon + 1 > std::numeric_limits<std::uint16_t>::max()) return ResultIconCache::Instance().Icon(icon);
        cached = static_cast<std::uint16_t>(icon + 1);
      }
      return ResultIconCache::Instance().Icon(cached - 1);
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(ColumnAlignment(index.column()));
    default: return {};
  }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return HeaderText(section);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(ColumnAlignment(section));
  return {};
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

int ResultsModel::AppendNewResults(int maxRows) {
  const int count = results_.Count();
  const int missing = count - rows_;
  if (missing < 0) return -1;
  const int added = std::min(missing, std::max(0, maxRows));
  if (added == 0) return missing;
  beginInsertRows(QModelIndex(), rows_, rows_ + added - 1);
  iconIndexes_.resize(static_cast<std::size_t>(rows_ + added), 0);
  rows_ += added;
  endInsertRows();
  return missing - added;
}

void ResultsModel::Refill() {
  beginResetModel();
  rows_ = results_.Count();
  iconIndexes_.assign(static_cast<std::size_t>(rows_), 0);
  endResetModel();
}

void ResultsModel::Clear() {
  if (rows_ == 0) return;
  beginResetModel();
  rows_ = 0;
  iconIndexes_.clear();
  iconIndexes_.shrink_to_fit();
  endResetModel();
}

void ResultsModel::RemoveRowAt(int row) {
  if (row < 0 || row >= rows_) return;
  beginRemoveRows(QModelIndex(), row, row);
  iconIndexes_.erase(iconIndexes_.begin() + row);
  --rows_;
  endRemoveRows();
}
