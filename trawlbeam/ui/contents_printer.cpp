/*
 * Prints in two stages on one painter: a pass with drawing off counts the pages, then one pass per
 * requested page draws it. PagePass builds the same geometry for both, so the page breaks counted
 * are the ones printed.
 */
#include "contents_printer.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

#include "contents_painter.h"

namespace {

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

}  // namespace

int PrintContents(QPrinter& printer, const ContentsPrintJob& job) {
  QPainter painter;
  if (!painter.begin(&printer)) return 0;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const ContentsFonts fonts = MakeContentsFonts(job.baseFont, job.pointTenths, printer.logicalDpiY());

  ContentsPass counting = PagePass(printer, job, page);
  counting.drawing = false;
  RunContentsPass(painter, fonts, counting);
  const int pageCount = std::max(1, counting.pages);

  int first = 1;
  int last = pageCount;
  // Pages 2 to 9 of a 5-page job become 2 to 5; a toPage of 0 runs to the end.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = std::max(1, printer.fromPage());
    last = std::min(pageCount, printer.toPage() > 0 ? printer.toPage() : pageCount);
  }
  for (int number = first; number <= last; ++number) {
    // begin() has already opened the first sheet, so newPage() is needed only between pages.
    if (number > first) printer.newPage();
    ContentsPass pass = PagePass(printer, job, page);
    // For page 3 the pass lays out from the first entry, draws index 2 and stops on reaching index
    // 3.
    pass.firstPage = number - 1;
    pass.pageLimit = number;
    pass.pageCount = pageCount;
    RunContentsPass(painter, fonts, pass);
  }
  painter.end();
  return pageCount;
}
