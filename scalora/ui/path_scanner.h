// TPathScanner: turns the paths of one add operation into list entries on a
// worker thread, so that adding a folder of 100,000 images never blocks the
// window. An existing file is taken as given, a folder is scanned for files
// of known extensions (into subfolders when asked), anything else is
// dropped. Operations run one after the other in the order they were asked
// for; each delivers its entries in order, in blocks, through Found, and
// ends with Finished, so the list keeps the order of the paths and of the
// file system.
#pragma once

#include <QObject>
#include <QStringList>
#include <QThread>
#include <atomic>

class TPathScanWorker;

class TPathScanner : public QObject {
  Q_OBJECT

 public:
  explicit TPathScanner(QObject* parent = nullptr);
  // Stops the scan in progress and waits for the worker.
  ~TPathScanner() override;

  void Scan(const QStringList& paths, bool recursive);
  bool Busy() const { return pending_ > 0; }

 signals:
  void Found(const QStringList& paths);
  // An operation ended; `pending` operations remain.
  void Finished(int pending);

 private:
  QThread thread_;
  TPathScanWorker* worker_;
  std::atomic<bool> stop_{false};
  int pending_ = 0;
};

// Lives on the scanner's thread.
class TPathScanWorker : public QObject {
  Q_OBJECT

 public:
  explicit TPathScanWorker(const std::atomic<bool>& stop) : stop_(stop) {}

 public slots:
  void Run(const QStringList& paths, bool recursive);

 signals:
  void Found(const QStringList& paths);
  void Done();

 private:
  const std::atomic<bool>& stop_;
};
