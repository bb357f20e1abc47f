#include "path_scanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <utility>

#include "source_paths.h"

namespace {

// A block goes to the window when it is this big or this old, whichever
// comes first: large enough to keep the view's work per entry small, small
// enough that the list visibly fills while a big folder is read.
constexpr qsizetype kBlockEntries = 2048;
constexpr qint64 kBlockMilliseconds = 30;

const QEvent::Type kDeliveryEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

TPathScanner::TPathScanner(QObject* parent) : QObject(parent), thread_([this] { Work(); }) {}

TPathScanner::~TPathScanner() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void TPathScanner::Scan(const QStringList& paths, bool recursive) {
  ++pending_;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(TJob{paths, recursive});
  }
  wake_.notify_all();
}

void TPathScanner::Work() {
  while (true) {
    TJob job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
      if (quit_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    RunJob(job);
  }
}

void TPathScanner::RunJob(const TJob& job) {
  QStringList block;
  QElapsedTimer age;
  age.start();
  auto flush = [&](bool force) {
    if (block.isEmpty()) return;
    if (!force && block.size() < kBlockEntries && age.elapsed() < kBlockMilliseconds) return;
    Deliver(std::exchange(block, {}), false);
    age.restart();
  };
  for (const QString& path : job.paths) {
    if (stop_) break;
    source_paths::Collect(path, job.recursive, &stop_, [&](const QString& file) {
      block << file;
      flush(false);
    });
  }
  flush(true);
  Deliver({}, true);
}

void TPathScanner::Deliver(QStringList paths, bool last) {
  std::lock_guard lock(mutex_);
  // One wake-up for everything queued until the window takes it, made and
  // posted under the lock that event() takes first: a thread checker, which
  // cannot see the lock inside Qt's event queue, sees the order through it.
  if (deliveries_.empty()) QCoreApplication::postEvent(this, new QEvent(kDeliveryEvent));
  deliveries_.push_back(TDelivery{std::move(paths), last});
}

bool TPathScanner::event(QEvent* event) {
  { std::lock_guard lock(mutex_); }
  if (event->type() != kDeliveryEvent) return QObject::event(event);
  std::deque<TDelivery> deliveries;
  {
    std::lock_guard lock(mutex_);
    deliveries.swap(deliveries_);
  }
  for (TDelivery& delivery : deliveries) {
    if (!delivery.paths.isEmpty()) emit Found(delivery.paths);
    if (delivery.last) {
      --pending_;
      emit Finished(pending_);
    }
  }
  return true;
}
