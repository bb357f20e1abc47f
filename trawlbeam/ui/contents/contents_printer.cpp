#include "contents/contents_printer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>

#include "app/prompter.h"

namespace {

// Pages laid out or printed between two looks at the window's events: a
// page takes well under a millisecond to lay out, a few to print.
constexpr int kPagesPerSlice = 8;

ContentsPass PagePass(const QPrinter& printer, const ContentsPrintJob& job, const QRect& page) {
  ContentsPass pass;
  const int dpiX = printer.logicalDpiX();
  const int margin = dpiX / 2;
  pass.marginLeft = pass.marginRight = pass.marginTop = pass.marginBottom = margin;
  pass.width = page.width() - 2 * margin;
  pass.height = page.height() - 2 * margin;
  pass.entries = job.entries;
  pass.contentsSearch = job.contentsSearch;
  pass.wordWrap = job.wordWrap;
  pass.printing = true;
  pass.highlightColor = job.highlightColor;
  pass.dpiX = dpiX;
  return pass;
}

// Why a printer would not start, for the user.
QString StartFailureText(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    const QFileInfo file(printer.outputFileName());
    const QFileInfo folder(file.absolutePath());
    const QString path = QDir::toNativeSeparators(file.absoluteFilePath());
    if (!folder.isDir()) {
      return QStringLiteral("Impossible d'imprimer dans le fichier %1 : le dossier %2 n'existe pas.")
          .arg(path, QDir::toNativeSeparators(folder.absoluteFilePath()));
    }
    if (file.isDir()) return QStringLiteral("Impossible d'imprimer dans le fichier %1 : c'est un dossier.").arg(path);
    return QStringLiteral("Impossible d'imprimer dans le fichier %1 : il ne peut pas être créé ou remplacé.").arg(path);
  }
  if (printer.printerName().isEmpty())
    return QStringLiteral("Impossible d'imprimer : aucune imprimante n'est choisie.");
  return QStringLiteral("Impossible d'imprimer : l'imprimante %1 n'a pas accepté le travail.")
      .arg(printer.printerName());
}

// The job's progress dialog over the active window. It lets the program's
// windows repaint between slices while it keeps their input to itself, so
// that the entries being printed cannot change under the job.
class PrintProgress {
 public:
  PrintProgress(int delayMs, int entries)
      : dialog_(QString(), QStringLiteral("Annuler"), 0, std::max(1, entries), QApplication::activeWindow()) {
    dialog_.setWindowTitle(QString::fromLatin1(kAppTitle));
    dialog_.setAccessibleName(QStringLiteral("Progression de l'impression"));
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setAutoReset(false);
    dialog_.setAutoClose(false);
    dialog_.setMinimumDuration(std::max(0, delayMs));
  }

  // Shows where the job is and lets events through; false once the user
  // cancelled.
  bool Step(const QString& label, int value, int maximum) {
    if (dialog_.labelText() != label) dialog_.setLabelText(label);
    if (dialog_.maximum() != maximum) dialog_.setMaximum(std::max(1, maximum));
    dialog_.setValue(std::min(value, dialog_.maximum()));
    QCoreApplication::processEvents();
    return !dialog_.wasCanceled();
  }

 private:
  QProgressDialog dialog_;
};

}  // namespace

ContentsPaginator::ContentsPaginator(QPainter& painter, const ContentsFonts& fonts, const ContentsPass& base)
    : painter_(painter), fonts_(fonts), base_(base) {
  base_.pageStarts = nullptr;
}

ContentsPass ContentsPaginator::PassFrom(int page) const {
  ContentsPass pass = base_;
  const ContentsPageStart& start = starts_[static_cast<std::size_t>(page)];
  pass.firstEntry = start.entry;
  pass.firstHit = start.hit;
  pass.firstTitle = start.title;
  pass.startPage = page;
  return pass;
}

bool ContentsPaginator::LayOutMore(int pages) {
  if (complete_) return true;
  const int from = PageCount() - 1;
  ContentsPass pass = PassFrom(from);
  pass.drawing = false;
  pass.firstPage = from;
  pass.pageLimit = from + std::max(1, pages);
  std::vector<ContentsPageStart> found;
  pass.pageStarts = &found;
  RunContentsPass(painter_, fonts_, pass);
  // The pass records the start of every page it began, the one at which the
  // limit stopped it included; fewer means the entries ended first.
  complete_ = static_cast<int>(found.size()) < pass.pageLimit - from;
  starts_.insert(starts_.end(), found.begin(), found.end());
  return complete_;
}

void ContentsPaginator::DrawPage(int page, int pageCount) {
  ContentsPass pass = PassFrom(page);
  pass.firstPage = page;
  pass.pageLimit = page + 1;
  pass.pageCount = pageCount;
  RunContentsPass(painter_, fonts_, pass);
}

int PrintContents(QPrinter& printer, const ContentsPrintJob& job, CPrompter& prompter) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    prompter.ShowMessage(QApplication::activeWindow(), StartFailureText(printer), MessageKind::Error);
    return 0;
  }
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const ContentsFonts fonts = MakeContentsFonts(job.baseFont, job.pointTenths, printer.logicalDpiY());
  const int entries = job.entries ? static_cast<int>(job.entries->size()) : 0;
  PrintProgress progress(job.progressDelayMs, entries);
  const auto cancel = [&] {
    // A printer's job is dropped; a preview (which records pages as
    // pictures) keeps the pages drawn so far, as aborting it would free
    // pages it still shows.
    if (!printer.paintEngine() || printer.paintEngine()->type() != QPaintEngine::Picture) printer.abort();
    painter.end();
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
      QFile::remove(printer.outputFileName());
    return kPrintCancelled;
  };

  ContentsPaginator paginator(painter, fonts, PagePass(printer, job, page));
  while (!paginator.LayOutMore(kPagesPerSlice)) {
    if (!progress.Step(QStringLiteral("Mise en page : %1 pages...").arg(paginator.PageCount()),
                       paginator.EntryReached(), entries))
      return cancel();
  }
  const int pageCount = paginator.PageCount();

  int first = 1;
  int last = pageCount;
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = std::max(1, printer.fromPage());
    last = std::min(pageCount, printer.toPage() > 0 ? printer.toPage() : pageCount);
  }
  for (int number = first; number <= last; ++number) {
    if (number > first) printer.newPage();
    paginator.DrawPage(number - 1, pageCount);
    if ((number - first + 1) % kPagesPerSlice == 0 && number < last &&
        !progress.Step(QStringLiteral("Page %1 sur %2...").arg(number + 1).arg(last), number - first + 1,
                       last - first + 1))
      return cancel();
  }
  painter.end();
  return pageCount;
}
