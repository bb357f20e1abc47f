// Printing the contents pane: one job lays the displayed entries out on the
// printer with half an inch (half the horizontal resolution) on every side,
// counts the pages with the same drawing routine without drawing, then draws
// the pages asked for, each with the footer "Page %d of %d". The same
// function serves printing, the preview and printing to a PDF file, which
// needs no display.
#pragma once

#include <QFont>

#include <vector>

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
};

// Draws the job's pages onto printer (all of them, or the printer's page
// range); returns the number of pages of the whole job, 0 when the printer
// could not be opened.
int PrintContents(QPrinter& printer, const ContentsPrintJob& job);
