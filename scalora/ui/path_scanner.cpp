#include "path_scanner.h"

#include <QElapsedTimer>

#include "file_system.h"
#include "known_image_formats.h"
#include "path_rules.h"

namespace {

// A block goes to the window when it is this big or this old, whichever
// comes first: large enough to keep the view's work per entry small, small
// enough that the list visibly fills while a big folder is read.
constexpr qsizetype kBlockEntries = 2048;
constexpr qint64 kBlockMilliseconds = 30;

}  // namespace

TPathScanner::TPathScanner(QObject* parent) : QObject(parent), worker_(new TPathScanWorker(stop_)) {
  worker_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
  connect(worker_, &TPathScanWorker::Found, this, &TPathScanner::Found, Qt::QueuedConnection);
  connect(
      worker_, &TPathScanWorker::Done, this,
      [this] {
        --pending_;
        emit Finished(pending_);
      },
      Qt::QueuedConnection);
  thread_.start();
}

TPathScanner::~TPathScanner() {
  stop_ = true;
  thread_.quit();
  thread_.wait();
}

void TPathScanner::Scan(const QStringList& paths, bool recursive) {
  ++pending_;
  QMetaObject::invokeMethod(worker_, [worker = worker_, paths, recursive] { worker->Run(paths, recursive); },
                            Qt::QueuedConnection);
}

void TPathScanWorker::Run(const QStringList& paths, bool recursive) {
  QStringList block;
  QElapsedTimer age;
  age.start();
  auto flush = [&](bool force) {
    if (block.isEmpty()) return;
    if (!force && block.size() < kBlockEntries && age.elapsed() < kBlockMilliseconds) return;
    emit Found(block);
    block.clear();
    age.restart();
  };
  const TKnownImageFormats& formats = TKnownImageFormats::Instance();
  for (const QString& path : paths) {
    if (stop_) break;
    if (file_system::IsFile(path)) {
      block << path;
      flush(false);
      continue;
    }
    if (!file_system::IsFolder(path)) continue;
    // Names that are not valid UTF-8 are listed too (file_system.h).
    file_system::WalkFolder(path, recursive, &stop_, [&](const QString& file) {
      if (formats.IsKnownExtension(path_rules::Extension(file))) {
        block << file;
        flush(false);
      }
    });
  }
  flush(true);
  emit Done();
}
