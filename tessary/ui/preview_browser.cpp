#include "preview_browser.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPointer>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>

#include "prompts.h"
#include "text_file.h"

namespace tessary {
namespace {

// The table tags whose nesting is limited, matched without regard to case
// after "<" or "</": "table", "tr", "td", "th", followed by blank, ">" or "/".
int TableTagKind(QStringView html, qsizetype name_at) {
  static const QLatin1StringView kNames[] = {QLatin1StringView("table"), QLatin1StringView("tr"),
                                             QLatin1StringView("td"), QLatin1StringView("th")};
  for (int k = 0; k < 4; ++k) {
    const QLatin1StringView name = kNames[k];
    if (html.size() - name_at <= name.size()) continue;
    if (html.mid(name_at, name.size()).compare(name, Qt::CaseInsensitive) != 0) continue;
    const QChar next = html.at(name_at + name.size());
    if (next == u'>' || next == u'/' || next.isSpace()) return k;
  }
  return -1;
}

}  // namespace

const QImage& PreviewBrowser::BrokenImage() {
  // Never a null image: for a null one the layout would load the file by
  // its name itself, which is what this viewer must not do.
  static const QImage broken = [] {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 0; i < 16; ++i) {
      for (const QPoint p : {QPoint(i, 0), QPoint(i, 15), QPoint(0, i), QPoint(15, i), QPoint(i, i), QPoint(15 - i, i)})
        image.setPixelColor(p, QColor(128, 128, 128));
    }
    return image;
  }();
  return broken;
}

QString LimitTableNesting(const QString& html, int max_depth) {
  QString out;
  out.reserve(html.size());
  int depth = 0;
  qsizetype copied = 0;
  for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
    const bool closing = at + 1 < html.size() && html.at(at + 1) == u'/';
    const int kind = TableTagKind(html, at + (closing ? 2 : 1));
    if (kind < 0) continue;
    const bool is_table = kind == 0;
    const bool too_deep = is_table ? (closing ? depth > max_depth : depth + 1 > max_depth) : depth > max_depth;
    if (is_table) depth += closing ? (depth > 0 ? -1 : 0) : 1;
    if (!too_deep) continue;
    const qsizetype end = html.indexOf(u'>', at);
    if (end < 0) break;
    out += QStringView(html).mid(copied, at - copied);
    copied = end + 1;
    at = end;
  }
  out += QStringView(html).mid(copied);
  return out;
}

PreviewBrowser::PreviewBrowser(Prompts& prompts, QWidget* parent) : QTextBrowser(parent), prompts_(prompts) {
  setObjectName(QStringLiteral("WebBrowser"));
  setAccessibleName(QStringLiteral("Post Preview"));
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  connect(this, &QTextBrowser::anchorClicked, this, &PreviewBrowser::OpenLink);
  // Pictures arriving together are laid out once.
  relayout_.setSingleShot(true);
  relayout_.setInterval(50);
  connect(&relayout_, &QTimer::timeout, this,
          [this] { document()->markContentsDirty(0, document()->characterCount()); });
}

void PreviewBrowser::ShowPage(const QString& html_path) {
  page_url_ = QUrl::fromLocalFile(html_path);
  const quint64 generation = ++generation_;
  loading_ = true;
  // A fresh page reads its pictures again, so one changed since the last
  // preview is shown as it is now.
  images_.clear();
  pending_.clear();
  clear();
  clearHistory();
  QThread* const window_thread = thread();
  QThreadPool::globalInstance()->start(
      [html_path, url = page_url_, generation, window_thread, receiver = QPointer<PreviewBrowser>(this)] {
        const FileBytes file = ReadRegularFile(html_path, kPageCap);
        auto* document = new QTextDocument;
        document->setBaseUrl(url);
        if (file.failure == ReadFailure::kNone && file.bytes.size() <= kShownPageLimit) {
          document->setHtml(LimitTableNesting(QString::fromUtf8(file.bytes), kMaxTableDepth));
        } else {
          // Laid out on the window's thread, a page of many megabytes would
          // stall it for minutes; the default browser shows it instead.
          document->setHtml(QStringLiteral("<p>This preview is too large to show here.</p><p><a href='%1'>Open it in "
                                           "the web browser</a></p>")
                                .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped()));
        }
        document->moveToThread(window_thread);
        QMetaObject::invokeMethod(
            qApp,
            [receiver, document, generation] {
              if (receiver) {
                receiver->AdoptDocument(document, generation);
              } else {
                delete document;
              }
            },
            Qt::QueuedConnection);
      });
}

void PreviewBrowser::AdoptDocument(QTextDocument* document, quint64 generation) {
  if (generation != generation_) {
    delete document;
    return;
  }
  // Parented to the viewer, the document asks loadResource() for its
  // pictures and style sheets; the old page's document goes with it.
  document->setParent(this);
  setDocument(document);
  loading_ = false;
  emit PageShown();
}

QVariant PreviewBrowser::loadResource(int type, const QUrl& name) {
  // Relative names are resolved against the page, as the base class does;
  // whatever does not end up as a local file is refused. A refusal is an
  // empty but valid value, so the document does not try the file itself.
  const QUrl resolved = name.isRelative() ? page_url_.resolved(name) : name;
  if (!resolved.isLocalFile()) {
    ++refused_;
    return type == QTextDocument::ImageResource ? QVariant(BrokenImage()) : QVariant(QString());
  }
  const QString path = resolved.toLocalFile();
  if (type != QTextDocument::ImageResource) {
    const FileBytes file = ReadRegularFile(path, kTemplateFileCap);
    if (file.failure != ReadFailure::kNone) return QVariant(QString());
    return file.bytes;
  }
  if (const auto known = images_.constFind(path); known != images_.constEnd()) return *known;
  auto waiting = pending_.find(path);
  if (waiting != pending_.end()) {
    if (!waiting->contains(name)) waiting->append(name);
    return QVariant(BrokenImage());
  }
  pending_.insert(path, {name});
  QThreadPool::globalInstance()->start([path, generation = generation_, receiver = QPointer<PreviewBrowser>(this)] {
    QImage image;
    FileBytes file = ReadRegularFile(path, kImageCap);
    if (file.failure == ReadFailure::kNone) {
      QBuffer buffer(&file.bytes);
      QImageReader reader(&buffer);
      image = reader.read();
    }
    QMetaObject::invokeMethod(
        qApp,
        [receiver, path, image, generation] {
          if (receiver) receiver->ImageDecoded(path, image, generation);
        },
        Qt::QueuedConnection);
  });
  return QVariant(BrokenImage());
}

void PreviewBrowser::ImageDecoded(const QString& path, const QImage& image, quint64 generation) {
  if (generation != generation_) return;
  images_.insert(path, image.isNull() ? BrokenImage() : image);
  const QList<QUrl> names = pending_.take(path);
  if (image.isNull()) return;
  for (const QUrl& name : names) document()->addResource(QTextDocument::ImageResource, name, image);
  relayout_.start();
}

void PreviewBrowser::OpenLink(const QUrl& link) {
  if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
    scrollToAnchor(link.fragment());
    return;
  }
  const QUrl target = link.isRelative() ? page_url_.resolved(link) : link;
  if (target.isLocalFile()) {
    prompts_.OpenUrl(target.toLocalFile());
  } else {
    prompts_.OpenUrl(target.toString());
  }
}

}  // namespace tessary
