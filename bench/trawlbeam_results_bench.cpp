// bench-links: trawlbeam_ui
// The results list and the contents pane of a search window under load, on
// the offscreen platform:
//  - 1,000,000 results appended to the list the way a search delivers them
//    (batches of 10,000) and in one single batch: the longest time the GUI
//    thread is blocked at once (target: under 100 ms);
//  - sorting the list by each of its five keys, refill included, against a
//    plain std::sort of the same prepared keys in the same run (target: at
//    most twice as long);
//  - the memory the list adds per row beyond the result set (target: under
//    16 bytes);
//  - a selection of all 1,000,000 results: selecting them and collecting
//    their paths, showing their contents (the document looks every path up
//    in the result set) and removing them once their files are gone (target:
//    under 1 s each), against a plain scan of the rows per path on 1,000 of
//    them, which is how long a look-up took before the set had an index;
//  - the contents pane showing 10,000 matching lines: a screen repaint (the
//    whole layout, the visible part drawn) and a drawing pass that draws
//    every line onto an image;
//  - the print preview of 10,000 selected files with two matching lines
//    each (target: within 5 s), against the same preview laid out the way it
//    was before pages remembered where they begin (every page laid out again
//    from the first entry) on 2,000 files.
// Times are the measuring thread's CPU time (all the work measured runs on
// the GUI thread), so that other work on a busy machine does not decide the
// figures; on an idle machine they equal the wall time.
#include <malloc.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contents_painter.h"
#include "contents_printer.h"
#include "contents_view.h"
#include "file_list_view.h"
#include "quorvel_doc.h"
#include "remove_missing.h"
#include "regex_matcher.h"
#include "result_item.h"
#include "result_set.h"
#include "results_model.h"
#include "search_criteria.h"
#include "utf8_case.h"

namespace {

constexpr int kResults = 1'000'000;
constexpr int kBatch = 10'000;
constexpr int kHitLines = 10'000;

// Wall time and the calling thread's CPU time together. The targets are
// judged on CPU time: everything measured runs on the GUI thread, and on a
// machine busy with other work the wall time mostly measures the others.
class Stopwatch {
 public:
  Stopwatch() { start(); }
  void start() {
    wall_.start();
    cpu_ = ThreadCpuNs();
  }
  double WallMs() const { return static_cast<double>(wall_.nsecsElapsed()) / 1e6; }
  double CpuMs() const { return static_cast<double>(ThreadCpuNs() - cpu_) / 1e6; }

 private:
  static std::int64_t ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }
  QElapsedTimer wall_;
  std::int64_t cpu_ = 0;
};

double Ms(const Stopwatch& timer) { return timer.CpuMs(); }

// Printing as it was: a counting pass, then each page laid out from the
// first entry with the pages before it skipped.
void PrintLayingOutFromTheStart(QPrinter& printer, const ContentsPrintJob& job) {
  QPainter painter(&printer);
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const ContentsFonts fonts = MakeContentsFonts(job.baseFont, job.pointTenths, printer.logicalDpiY());
  ContentsPass base;
  const int margin = printer.logicalDpiX() / 2;
  base.marginLeft = base.marginRight = base.marginTop = base.marginBottom = margin;
  base.width = page.width() - 2 * margin;
  base.height = page.height() - 2 * margin;
  base.entries = job.entries;
  base.contentsSearch = job.contentsSearch;
  base.printing = true;
  base.dpiX = printer.logicalDpiX();
  ContentsPass counting = base;
  counting.drawing = false;
  RunContentsPass(painter, fonts, counting);
  for (int number = 0; number < counting.pages; ++number) {
    if (number > 0) printer.newPage();
    ContentsPass pass = base;
    pass.firstPage = number;
    pass.pageLimit = number + 1;
    pass.pageCount = counting.pages;
    RunContentsPass(painter, fonts, pass);
  }
}

// Wall time of one preview: the preview widget asks for every page, as the
// preview dialog does when it opens.
double PreviewWallMs(const std::function<void(QPrinter*)>& paint, int* pages) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  QPrintPreviewWidget preview(&printer);
  QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview, paint);
  Stopwatch timer;
  preview.updatePreview();
  const double ms = timer.WallMs();
  *pages = preview.pageCount();
  return ms;
}

std::size_t HeapInUse() {
  malloc_trim(0);
  return mallinfo2().uordblks;
}

const char* const kExtensions[] = {".txt", ".cpp", ".h", ".png", ".md", ".json", ".log", ""};

std::unique_ptr<ResultItem> MakeItem(int i) {
  const unsigned mix = static_cast<unsigned>(i) * 2654435761u;
  const std::string folder =
      "/home/user/src/project" + std::to_string(mix % 97) + "/sub" + std::to_string((mix >> 8) % 113) + "/";
  const std::string name =
      "File" + std::to_string((mix >> 4) % 500'000) + "_" + std::to_string(i) + kExtensions[(mix >> 12) % 8];
  const FileTime time = FileTimeFromUnix(1'600'000'000 + static_cast<std::int64_t>(mix % 100'000'000), 0);
  if (i % 50 == 0) return std::make_unique<FolderResult>(folder, name, time);
  return std::make_unique<FileResult>(folder, name, (mix >> 3) % 5'000'000, time);
}

// The same keys the result set compares, made ready before the clock starts.
struct PlainKey {
  int kind;
  std::string name;
  std::string folder;
  std::string type;
  std::int64_t size;
  FileTime time;
};

bool NameBefore(const PlainKey& a, const PlainKey& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  if (const int c = a.name.compare(b.name); c != 0) return c < 0;
  return a.folder < b.folder;
}

double PlainSortMs(std::vector<PlainKey> keys, int key) {
  Stopwatch timer;
  switch (key) {
    case ResultSet::kSortByName: std::sort(keys.begin(), keys.end(), NameBefore); break;
    case ResultSet::kSortByLocation:
      std::sort(keys.begin(), keys.end(), [](const PlainKey& a, const PlainKey& b) {
        if (const int c = a.folder.compare(b.folder); c != 0) return c < 0;
        return NameBefore(a, b);
      });
      break;
    case ResultSet::kSortBySize:
      std::sort(keys.begin(), keys.end(), [](const PlainKey& a, const PlainKey& b) {
        if (a.size != b.size) return a.size < b.size;
        return NameBefore(a, b);
      });
      break;
    case ResultSet::kSortByType:
      std::sort(keys.begin(), keys.end(), [](const PlainKey& a, const PlainKey& b) {
        if (const int c = a.type.compare(b.type); c != 0) return c < 0;
        return NameBefore(a, b);
      });
      break;
    default:
      std::sort(keys.begin(), keys.end(), [](const PlainKey& a, const PlainKey& b) {
        if (a.time != b.time) return a.time < b.time;
        return NameBefore(a, b);
      });
      break;
  }
  return Ms(timer);
}

void Report(const char* what, double value, const char* unit, double target, bool below) {
  const bool met = below ? value < target : value <= target;
  std::printf("%-58s %10.2f %-6s (target %s %.0f: %s)\n", what, value, unit, below ? "<" : "<=", target,
              met ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bool allMet = true;

  CQuorvelDoc document;
  ResultSet& results = document.Controller().Results();

  // --- appending ---------------------------------------------------------
  for (int i = 0; i < kResults; ++i) results.Add(*MakeItem(i));
  std::printf("results: %d\n", results.Count());

  double longestBatchMs = 0;
  double totalMs = 0;
  double singleBatchMs = 0;
  double bytesPerRow = 0;
  {
    auto list = std::make_unique<CFileListView>(document);
    list->resize(900, 600);
    list->show();
    app.processEvents();
    const std::size_t before = HeapInUse();
    // Appending in one batch: the worst case of a single message.
    Stopwatch timer;
    list->OnViewMessage(WM_SEARCH_NEWRESULTS, nullptr);
    singleBatchMs = Ms(timer);
    while (list->Model().rowCount() < results.Count()) {
      timer.start();
      app.processEvents();
      singleBatchMs = std::max(singleBatchMs, Ms(timer));
    }
    const std::size_t after = HeapInUse();
    bytesPerRow = static_cast<double>(after > before ? after - before : 0) / kResults;
  }
  {
    // Batches of 10,000 over a set that grows like a running search's.
    CQuorvelDoc growing;
    ResultSet& set = growing.Controller().Results();
    auto list = std::make_unique<CFileListView>(growing);
    list->resize(900, 600);
    list->show();
    app.processEvents();
    Stopwatch whole;
    for (int start = 0; start < kResults; start += kBatch) {
      const std::vector<ResultItem*> slice = results.CopyRange(start, kBatch);
      for (ResultItem* item : slice) set.Add(*item);
      Stopwatch timer;
      list->OnViewMessage(WM_SEARCH_NEWRESULTS, nullptr);
      app.processEvents();
      longestBatchMs = std::max(longestBatchMs, Ms(timer));
    }
    totalMs = Ms(whole);
    list.reset();
    set.Clear();
  }
  std::printf("append 1,000,000 results in batches of 10,000: %.0f ms in all (set filling included)\n", totalMs);
  Report("longest GUI block, batches of 10,000 (ms)", longestBatchMs, "ms", 100, true);
  Report("longest GUI block, all 1,000,000 in one message (ms)", singleBatchMs, "ms", 100, true);
  allMet = allMet && longestBatchMs < 100 && singleBatchMs < 100;
  Report("memory the list adds per result row (bytes)", bytesPerRow, "bytes", 16, true);
  allMet = allMet && bytesPerRow < 16;

  // --- sorting -----------------------------------------------------------
  {
    auto list = std::make_unique<CFileListView>(document);
    list->resize(900, 600);
    list->show();
    list->OnViewMessage(WM_SEARCH_NEWRESULTS, nullptr);
    while (list->Model().rowCount() < results.Count()) app.processEvents();
    const char* const names[] = {"name", "location", "size", "type", "date"};
    for (int key = 0; key < 5; ++key) {
      std::vector<PlainKey> keys;
      keys.reserve(static_cast<std::size_t>(kResults));
      for (ResultItem* item : results.CopyRange(0, kResults)) {
        keys.push_back({item->Kind(), Utf8ToLower(item->Name()), Utf8ToLower(item->Folder()),
                        key == ResultSet::kSortByType ? TextToLower(item->TypeText()).toStdString() : std::string(),
                        static_cast<std::int64_t>(item->Size()), item->LastWrite()});
      }
      // Start each sort from the same shuffled order.
      results.Sort(ResultSet::kSortByDate == key ? ResultSet::kSortByName : ResultSet::kSortByDate);
      std::vector<PlainKey> shuffled = keys;
      const double plain = PlainSortMs(std::move(shuffled), key);
      // The plain sort's keys are freed by now; the allocator's deferred work
      // for their millions of strings is done here rather than charged to
      // the next large allocation, which is the list's sort.
      malloc_trim(0);
      Stopwatch timer;
      list->SortBy(key);
      app.processEvents();
      const double listMs = Ms(timer);
      const double ratio = listMs / plain;
      if (std::getenv("BENCH_BREAKDOWN")) {
        results.Sort(ResultSet::kSortByDate == key ? ResultSet::kSortByName : ResultSet::kSortByDate);
        Stopwatch part;
        results.Sort(key);
        const double setMs = Ms(part);
        part.start();
        list->Model().Refill();
        const double refillMs = Ms(part);
        part.start();
        app.processEvents();
        std::printf("  set sort %.0f ms, refill %.0f ms, events %.0f ms\n", setMs, refillMs, Ms(part));
      }
      char label[100];
      std::snprintf(label, sizeof label, "sort by %s: list %.0f ms / std::sort %.0f ms", names[key], listMs, plain);
      Report(label, ratio, "x", 2, false);
      allMet = allMet && ratio <= 2;
    }
  }

  // --- a selection of every result --------------------------------------
  {
    auto list = std::make_unique<CFileListView>(document);
    list->resize(900, 600);
    list->show();
    list->OnViewMessage(WM_SEARCH_NEWRESULTS, nullptr);
    while (list->Model().rowCount() < results.Count()) app.processEvents();

    // The look-up as it was: a scan of the rows for each path.
    std::vector<ResultItem*> rows = results.CopyRange(0, results.Count());
    Stopwatch timer;
    constexpr int kScanned = 1000;
    std::size_t found = 0;
    for (int i = 0; i < kScanned; ++i) {
      const std::string path = rows[rows.size() - 1 - static_cast<std::size_t>(i) * 997]->FullPath();
      found += std::find_if(rows.begin(), rows.end(), [&](const ResultItem* item) {
                 const std::string& folder = item->Folder();
                 return path.size() == folder.size() + item->Name().size() &&
                        std::string_view(path).substr(0, folder.size()) == folder &&
                        std::string_view(path).substr(folder.size()) == item->Name();
               }) != rows.end();
    }
    const double perPathScanMs = Ms(timer) / kScanned;
    rows.clear();

    timer.start();
    list->selectAll();
    const std::vector<std::string> paths = list->SelectedPaths();
    const double selectMs = Ms(timer);
    timer.start();
    const bool shownAll = document.ShowContents(paths);
    const double showMs = Ms(timer);
    std::printf("selection: %zu paths, all shown: %s (%zu found by scanning)\n", paths.size(), shownAll ? "yes" : "no",
                found);
    std::printf("a plain scan of the rows per path: %.2f ms per path, %.0f s for the whole selection\n", perPathScanMs,
                perPathScanMs * static_cast<double>(paths.size()) / 1000);
    Report("select all 1,000,000 rows and collect their paths (ms)", selectMs, "ms", 1000, true);
    Report("show the contents of the 1,000,000 selected (ms)", showMs, "ms", 1000, true);
    allMet = allMet && selectMs < 1000 && showMs < 1000 && shownAll;

    // Taking the selection out as a delete does once the files are gone
    // (none of the bench's paths exists). The list leaves with its rows
    // first: what is measured is the result set's part.
    list.reset();
    timer.start();
    int told = 0;
    const int removed = RemoveMissing(results, paths, [&](std::string_view) { ++told; });
    // The files are checked on several threads: the window waits for the
    // wall time.
    const double removeMs = timer.WallMs();
    timer.start();
    results.CopyRange(0, 1);
    const double sweepMs = Ms(timer);
    const int left = results.Count();
    std::printf("removed %d results (%d told), %d left; the sweep of the emptied rows took %.0f ms\n", removed, told,
                left, sweepMs);
    Report("remove the 1,000,000 selected results, wall time (ms)", removeMs, "ms", 1000, true);
    allMet = allMet && removeMs < 1000 && removed == kResults;
  }

  // --- contents pane -----------------------------------------------------
  {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 2;
    for (int i = 0; i < kHitLines; ++i) {
      file.write(QStringLiteral("ligne %1 du texte avec le mot cherché au milieu, puis une suite assez longue "
                                "pour que le retour à la ligne ait du travail\t(tabulation) fin\n")
                     .arg(i)
                     .toUtf8());
    }
    file.close();
    CQuorvelDoc shown;
    const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";
    FileResult item(folder, "lines.txt", static_cast<std::uint64_t>(QFile(path).size()), 0);
    shown.Controller().Shown().containingEnabled = true;
    RegexMatcher& matcher = shown.Controller().ContentsMatcher();
    matcher.SetExpression(QStringLiteral("cherché"), false);
    item.RescanContents(matcher, &shown.Controller().Shown());
    shown.Controller().Results().Add(item);
    CFileContentsView view(shown);
    view.resize(800, 600);
    view.show();
    shown.ShowContents({item.FullPath()});
    std::printf("hit lines shown: %d\n",
                shown.DisplayedEntries().empty() ? 0 : shown.DisplayedEntries()[0]->HitCount());
    QPixmap target(view.viewport()->size());
    for (bool wrap : {false, true}) {
      if (shown.WordWrap() != wrap) shown.SetWordWrap(wrap);
      view.viewport()->render(&target);
      constexpr int kRounds = 20;
      Stopwatch timer;
      for (int round = 0; round < kRounds; ++round) view.viewport()->render(&target);
      std::printf("contents pane repaint, 10,000 lines, word wrap %s: %.2f ms per paint\n", wrap ? "on " : "off",
                  Ms(timer) / kRounds);
    }
    // Every line drawn: the drawing routine over an image tall enough.
    const ContentsFonts fonts = MakeContentsFonts(view.BaseFont(), view.PointTenths(), 96);
    ContentsPass measure;
    measure.entries = &shown.DisplayedEntries();
    measure.contentsSearch = true;
    measure.drawing = false;
    {
      QImage probe(10, 10, QImage::Format_RGB32);
      QPainter painter(&probe);
      RunContentsPass(painter, fonts, measure);
    }
    {
      QImage probe(10, 10, QImage::Format_RGB32);
      QPainter painter(&probe);
      constexpr int kRounds = 5;
      Stopwatch timer;
      for (int round = 0; round < kRounds; ++round) {
        ContentsPass pass;
        pass.entries = &shown.DisplayedEntries();
        pass.contentsSearch = true;
        pass.drawing = false;
        RunContentsPass(painter, fonts, pass);
      }
      std::printf("layout of all 10,000 lines without drawing: %.2f ms per pass\n", Ms(timer) / kRounds);
    }
    QImage canvas(1200, std::min(measure.maxY + 10, 32000), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    constexpr int kRounds = 5;
    Stopwatch timer;
    for (int round = 0; round < kRounds; ++round) {
      ContentsPass pass;
      pass.entries = &shown.DisplayedEntries();
      pass.contentsSearch = true;
      RunContentsPass(painter, fonts, pass);
    }
    std::printf("drawing pass drawing all 10,000 lines onto an image: %.2f ms per pass\n", Ms(timer) / kRounds);
  }
  // --- print preview -----------------------------------------------------
  {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("two.txt")));
    if (!file.open(QIODevice::WriteOnly)) return 2;
    file.write("premiere ligne avec le mot cherche\nrien\nseconde ligne avec le mot cherche, un peu plus longue\n");
    file.close();
    FileResult scanned(QFile::encodeName(dir.path()).toStdString() + "/", "two.txt",
                       static_cast<std::uint64_t>(file.size()), FileTimeFromUnix(1'700'000'000, 0));
    RegexMatcher matcher;
    matcher.SetExpression(QStringLiteral("mot"), false);
    SearchCriteria criteria;
    criteria.containingEnabled = true;
    scanned.RescanContents(matcher, &criteria);
    std::vector<std::unique_ptr<ResultItem>> owned;
    for (int i = 0; i < 10'000; ++i) owned.push_back(scanned.Clone());
    std::vector<ResultItem*> all;
    for (const auto& item : owned) all.push_back(item.get());
    const std::vector<ResultItem*> fewer(all.begin(), all.begin() + 2'000);

    const auto jobOf = [](const std::vector<ResultItem*>& entries) {
      return ContentsPrintJob{
          .entries = &entries, .contentsSearch = true, .baseFont = QFont(QStringLiteral("DejaVu Sans"))};
    };
    int pages = 0;
    const double previewMs = PreviewWallMs([&](QPrinter* printer) { PrintContents(*printer, jobOf(all)); }, &pages);
    int fewerPages = 0;
    const double fewerMs =
        PreviewWallMs([&](QPrinter* printer) { PrintContents(*printer, jobOf(fewer)); }, &fewerPages);
    int oldPages = 0;
    const double oldMs =
        PreviewWallMs([&](QPrinter* printer) { PrintLayingOutFromTheStart(*printer, jobOf(fewer)); }, &oldPages);
    std::printf(
        "print preview of 2,000 files, %d pages: %.0f ms; laid out from the start for every page: %d pages, "
        "%.0f ms (%.1f x)\n",
        fewerPages, fewerMs, oldPages, oldMs, oldMs / fewerMs);
    char label[100];
    std::snprintf(label, sizeof label, "print preview of 10,000 files, %d pages, wall time (ms)", pages);
    Report(label, previewMs, "ms", 5000, true);
    allMet = allMet && previewMs < 5000 && oldPages == fewerPages;
  }
  return allMet ? 0 : 1;
}
