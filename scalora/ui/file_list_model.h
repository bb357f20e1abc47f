// TFileListModel: the window's list of source files, a view over the batch
// controller's items so that a list of 100,000 files costs one item each and
// no widget per row. Every change of the items goes through this model (or
// is announced to it) so that the view stays in step: rows are appended in
// blocks, states change one row at a time during a batch.
#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <array>

class TBatchController;

class TFileListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TFileListModel(TBatchController& controller, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void AppendPaths(const QStringList& paths);
  // Removes the rows, given in any order.
  void RemoveRows(QList<int> rows);
  void RemoveIf(int state);
  void Clear();
  // A row's state changed, or all of them did.
  void RowChanged(int row);
  void AllRowsChanged();

  // The state pictures: pending, done, failed, skipped.
  static QIcon StateIcon(int state);

 private:
  TBatchController& controller_;
};
