// The integrated preview: the page written to "preview.html" shown inside the
// main window in place of the post text.
//
// The renderer does not escape the post, so the page may hold anything the
// user typed or pasted. This viewer therefore shows only the local page: it
// loads resources (images, style sheets) from local files only and never from
// the network, runs nothing, and hands every clicked link to the default
// browser (or mail program) instead of following it.
#pragma once

#include <QTextBrowser>
#include <QUrl>

namespace tessary {

class Prompts;

class PreviewBrowser : public QTextBrowser {
  Q_OBJECT

 public:
  explicit PreviewBrowser(Prompts& prompts, QWidget* parent = nullptr);

  // Shows the page file, reloading it (and its images) when it is the page
  // already shown.
  void ShowPage(const QString& html_path);

  // Resources refused because they are not local files (tests read it).
  int RefusedRequests() const { return refused_; }

  QVariant loadResource(int type, const QUrl& name) override;

 private:
  void OpenLink(const QUrl& link);

  Prompts& prompts_;
  int refused_ = 0;
};

}  // namespace tessary
