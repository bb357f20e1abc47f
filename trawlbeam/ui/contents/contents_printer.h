// Printing the contents pane: one job lays the displayed entries out on the
// printer with half an inch (half the horizontal resolution) on every side,
// counts the pages with the same drawing routine without drawing, then draws
// the pages asked for, each with the footer "Page %d of %d". The same
// function serves printing, the preview and printing to a PDF file, which
// needs no display.
//
// A job of thousands of pages must neither freeze the window nor cost more
// than its pages: the layout goes a few pages at a time, and the place where
// each page begins is remembered as it is reached, so that drawing a page
// starts there instead of laying out every page before it again. Between
// slices the window goes on answering; a progress dialog appears when the job
// takes more than a moment, and its "Annuler" ends the job.
#pragma once

#include <QFont>

#include <vector>

#include "contents/contents_painter.h"

class CPrompter;
class QPainter;
class QPrinter;
class ResultItem;

// What a job draws.
struct ContentsPrintJob {
  const std::vector<ResultItem*>* entries = nullptr;
  bool contentsSearch = false;
  bool wordWrap = false;
  unsigned highlightColor = 0xFF0000;  // 0x00BBGGRR
  QFont baseFont;
  int pointTenths = 80;
  // How long the job runs before its progress dialog shows.
  int progressDelayMs = 500;
};

// What PrintContents returns when the user cancelled the job.
inline constexpr int kPrintCancelled = -1;

// Draws the job's pages onto printer (all of them, or the printer's page
// range); returns the number of pages of the whole job, 0 when the printer
// could not be opened (the reason has been shown through prompter),
// kPrintCancelled when the
// user cancelled (a printer's job is dropped, an unfinished PDF file
// removed, a preview keeps the pages drawn so far).
int PrintContents(QPrinter& printer, const ContentsPrintJob& job, CPrompter& prompter);

// The pages of a job on one device, found a few at a time.
class ContentsPaginator {
 public:
  // base: the layout of every page (sizes, margins, entries, styles).
  ContentsPaginator(QPainter& painter, const ContentsFonts& fonts, const ContentsPass& base);

  // Lays out up to `pages` more pages without drawing; true once the last
  // page is known.
  bool LayOutMore(int pages);
  bool Complete() const { return complete_; }
  // The pages known so far (all of them once Complete()).
  int PageCount() const { return static_cast<int>(starts_.size()); }
  const std::vector<ContentsPageStart>& PageStarts() const { return starts_; }
  // The entry the layout has reached, for progress.
  int EntryReached() const { return starts_.back().entry; }
  // Draws page `page` (0-based) with the footer of pageCount pages.
  void DrawPage(int page, int pageCount);

 private:
  ContentsPass PassFrom(int page) const;

  QPainter& painter_;
  const ContentsFonts& fonts_;
  ContentsPass base_;
  std::vector<ContentsPageStart> starts_{ContentsPageStart{}};
  bool complete_ = false;
};
