// TPathScanner: turns the paths of one add operation into list entries on a
// worker thread, so that adding a folder of 100,000 images never blocks the
// window. Each path stands for what source_paths.h decides: a file as
// given, a folder's files of known extensions (into subfolders when asked),
// or nothing. Operations run one after the other in the order they were asked
// for; each delivers its entries in order, in blocks, through Found, and
// ends with Finished, so the list keeps the order of the paths and of the
// file system.
//
// Requests and results cross between the threads under the scanner's own
// mutex; the window's thread is only woken by a posted event that carries
// nothing.
#pragma once

#include <QObject>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

 protected:
  // Hands the worker's results over, on the window's thread.
  bool event(QEvent* event) override;

 private:
  struct TJob {
    QStringList paths;
    bool recursive = false;
  };
  struct TDelivery {
    QStringList paths;
    bool last = false;  // the operation has ended
  };

  void Work();
  void RunJob(const TJob& job);
  void Deliver(QStringList paths, bool last);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<TJob> jobs_;
  std::deque<TDelivery> deliveries_;
  bool quit_ = false;
  std::atomic<bool> stop_{false};
  int pending_ = 0;
  std::thread thread_;
};
