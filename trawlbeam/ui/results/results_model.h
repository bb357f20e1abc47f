// The results list's model: row i stands for element i of the document's
// result set, and every text and icon is asked of that element when the view
// wants it. The model holds no copy of the results, only how many rows it
// shows and, per row, the icon index the view was given (two bytes), as the
// list keeps an answer once it has one.
//
// Rows are appended in batches as the search reports new results, removed
// one at a time when a found file vanishes, and rebuilt after a sort.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <vector>

class ResultItem;
class ResultSet;

class ResultsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 5;

  explicit ResultsModel(ResultSet& results, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The text of one column of an item; "Unknown" for a column that does not
  // exist.
  static QString ColumnText(const ResultItem& item, int column);
  static QString HeaderText(int column);
  static Qt::Alignment ColumnAlignment(int column);

  // Appends rows for the results past the last row, at most maxRows of
  // them in one batch. Returns how many results are left to append, or -1
  // (nothing changed) when the set holds fewer results than there are rows.
  int AppendNewResults(int maxRows = 0x7FFFFFFF);
  // Removes every row.
  void Clear();
  // One row for every result, as after a sort.
  void Refill();
  // Removes row `row`; the caller has made sure the set already lost it.
  void RemoveRowAt(int row);
  // The element a row stands for, or null past the end of the set.
  ResultItem* ItemAt(int row) const;

 private:
  ResultSet& results_;
  int rows_ = 0;
  // Per row: 0 while the icon was never asked for, else its index + 1.
  mutable std::vector<std::uint16_t> iconIndexes_;
};
