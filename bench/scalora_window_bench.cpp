// bench-links: scalora_ui
// Scalora's window with a folder of 100,000 small image files dropped on it:
// how long until the list holds them all, the longest time the window's
// thread was busy without handling events meanwhile (target: never more than
// 100 ms), the memory each list entry costs beyond its path text (target:
// under 200 bytes), and select all + remove on the full list. Runs
// offscreen; the files are created in a temporary folder first.
//   scalora_window_bench [FILE_COUNT]
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

#include "batch_controller.h"
#include "form_main.h"
#include "store/settings.h"
#include "store/storage.h"

namespace {

class TSilentPrompter : public TBatchPrompter {
 public:
  TPromptButton ShowMessage(TPromptKind, const QString&, unsigned) override { return pbOk; }
};

// Resident memory of this process in bytes.
long long ResidentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Measures how long the event loop goes without running a 1 ms timer.
class TStallMeter : public QObject {
 public:
  TStallMeter() {
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, [this] {
      const qint64 now = clock_.nsecsElapsed();
      if (last_ != 0) longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
  }
  void Start() {
    longest_ = 0;
    last_ = 0;
    clock_.start();
    timer_.start();
  }
  double StopMs() {
    timer_.stop();
    return static_cast<double>(longest_) / 1e6;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

void Settle(int milliseconds) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  QTemporaryDir dir;
  InitStorage(QStringLiteral("Storage.ini"), QStringLiteral("Quillmoor"), QStringLiteral("Scalora"), dir.path());
  AppSettings().SetDefaults();

  const QString folder = dir.filePath(QStringLiteral("photos"));
  QDir().mkpath(folder);
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < count; ++i) {
    QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')));
    if (!file.open(QIODevice::WriteOnly)) {
      std::fprintf(stderr, "cannot create %s\n", qPrintable(file.fileName()));
      return 1;
    }
  }
  std::printf("created %d files in %.1f s\n", count, timer.elapsed() / 1000.0);

  TSilentPrompter prompter;
  TFormMain window(&prompter);
  window.resize(900, 600);
  window.show();
  Settle(200);

  TStallMeter meter;
  const long long before = ResidentBytes();
  meter.Start();
  timer.restart();
  window.AddPath(folder);
  QElapsedTimer step;
  while (window.Scanning()) {
    step.start();
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // BENCH_TRACE=1 names each long stretch and where in the list it came.
    if (qEnvironmentVariableIsSet("BENCH_TRACE") && step.elapsed() > 50) {
      std::printf("slow step %lld ms at %zu rows\n", step.elapsed(), window.Controller().Items.size());
    }
  }
  const double listed_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  Settle(300);  // the view lays the rows out
  const double add_stall = meter.StopMs();
  const long long after = ResidentBytes();

  const auto& items = window.Controller().Items;
  const size_t listed = items.size();
  long long path_bytes = 0;
  for (const TBatchItem& item : items) path_bytes += item.Path.size() * static_cast<long long>(sizeof(QChar));
  const double per_item = items.empty() ? 0 : static_cast<double>(after - before - path_bytes) / items.size();

  meter.Start();
  timer.restart();
  window.LV_Files->selectAll();
  window.ActionRemoveSelected->trigger();
  Settle(100);
  const double remove_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6 - 100;
  const double remove_stall = meter.StopMs();

  std::printf("listed %zu files in %.0f ms\n", listed, listed_ms);
  std::printf("longest block of the window while adding: %.1f ms (target 100 ms, ratio %.2f)\n", add_stall,
              add_stall / 100.0);
  std::printf("memory per list entry beyond its path text: %.0f bytes (entry record %zu; target 200, ratio %.2f)\n",
              per_item, sizeof(TBatchItem), per_item / 200.0);
  std::printf("select all + remove: %.0f ms, longest block %.1f ms\n", remove_ms, remove_stall);
  const bool ok = listed == static_cast<size_t>(count) && add_stall <= 100.0 && per_item < 200.0 &&
                  window.Controller().Items.empty();
  std::printf("%s\n", ok ? "within targets" : "OUTSIDE TARGETS");
  return ok ? 0 : 1;
}
