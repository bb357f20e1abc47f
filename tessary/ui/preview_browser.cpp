#include "preview_browser.h"

#include <QTextDocument>

#include "prompts.h"

namespace tessary {

PreviewBrowser::PreviewBrowser(Prompts& prompts, QWidget* parent) : QTextBrowser(parent), prompts_(prompts) {
  setObjectName(QStringLiteral("WebBrowser"));
  setAccessibleName(QStringLiteral("Post Preview"));
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  connect(this, &QTextBrowser::anchorClicked, this, &PreviewBrowser::OpenLink);
}

void PreviewBrowser::ShowPage(const QString& html_path) {
  const QUrl url = QUrl::fromLocalFile(html_path);
  // A fresh document drops the cached images of the previous page, so an
  // image file changed since then is shown as it is now.
  document()->clear();
  clearHistory();
  if (source() == url) {
    reload();
  } else {
    setSource(url, QTextDocument::HtmlResource);
  }
}

QVariant PreviewBrowser::loadResource(int type, const QUrl& name) {
  // Relative names are resolved against the page, as the base class does;
  // whatever does not end up as a local file is refused.
  const QUrl resolved = name.isRelative() ? source().resolved(name) : name;
  if (!resolved.isLocalFile()) {
    ++refused_;
    return {};
  }
  return QTextBrowser::loadResource(type, resolved);
}

void PreviewBrowser::OpenLink(const QUrl& link) {
  if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
    scrollToAnchor(link.fragment());
    return;
  }
  const QUrl target = link.isRelative() ? source().resolved(link) : link;
  if (target.isLocalFile()) {
    prompts_.OpenUrl(target.toLocalFile());
  } else {
    prompts_.OpenUrl(target.toString());
  }
}

}  // namespace tessary
