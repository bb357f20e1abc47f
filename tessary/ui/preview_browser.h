// The integrated preview: the page written to "preview.html" shown inside the
// main window in place of the post text.
//
// The renderer does not escape the post, so the page may hold anything the
// user typed or pasted. This viewer therefore shows only the local page: it
// loads resources (images, style sheets) from local files only and never from
// the network, runs nothing, and hands every clicked link to the default
// browser (or mail program) instead of following it.
//
// Nothing it reads may stall the window: the page is read and parsed on a
// worker thread; a picture is read only when it is a regular file of at most
// 64 MiB and is decoded on a worker thread (until then, and for anything
// else, it shows as a broken image); tables nested deeper than 16 levels are
// shown flat, because laying them out takes time exponential in the depth;
// a page of more than 2 MiB is not laid out here at all (that alone would
// stall the window): the viewer offers to open it in the web browser.
#pragma once

#include <QHash>
#include <QImage>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

namespace tessary {

class Prompts;

class PreviewBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  static constexpr qint64 kImageCap = qint64{64} << 20;
  static constexpr qint64 kPageCap = qint64{256} << 20;
  static constexpr qint64 kShownPageLimit = qint64{2} << 20;
  static constexpr int kMaxTableDepth = 16;

  explicit PreviewBrowser(Prompts& prompts, QWidget* parent = nullptr);

  // Shows the page file, reading it (and its images) afresh even when it is
  // the page already shown. The page appears when it has been parsed.
  void ShowPage(const QString& html_path);
  // The page shown (or being prepared).
  const QUrl& PageUrl() const { return page_url_; }
  // True until the page asked for last is shown.
  bool IsLoading() const { return loading_; }
  // Pictures still being read or decoded.
  int PendingImages() const { return static_cast<int>(pending_.size()); }

  // What a picture that cannot be shown (or is still loading) shows.
  static const QImage& BrokenImage();

  // Resources refused because they are not local files (tests read it).
  int RefusedRequests() const { return refused_; }

  QVariant loadResource(int type, const QUrl& name) override;

 signals:
  void PageShown();

 private:
  void OpenLink(const QUrl& link);
  void AdoptDocument(QTextDocument* document, quint64 generation);
  void ImageDecoded(const QString& path, const QImage& image, quint64 generation);

  Prompts& prompts_;
  int refused_ = 0;
  QUrl page_url_;
  bool loading_ = false;
  quint64 generation_ = 0;               // a newer page drops late results
  QHash<QString, QImage> images_;        // by local path
  QHash<QString, QList<QUrl>> pending_;  // path -> names in the page
  QTimer relayout_;
};

// The page with table markup below the given nesting depth left out, so
// the deepest blocks show flat. Linear in the page.
QString LimitTableNesting(const QString& html, int max_depth);

}  // namespace tessary
