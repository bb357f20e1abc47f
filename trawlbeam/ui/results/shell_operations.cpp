/*
 * Takes raw path bytes through the desktop's operations, decoding them only for text shown to the
 * user. The context menu checks a lone path, then hands the chosen action to the same free
 * functions that other callers can use directly. Clipboard and drag share one data builder, which
 * relies on the URI encoder, as does the file manager call. Failures to open, launch or trash are
 * shown through the prompter, and work on the remaining files goes on. Showing files is the one
 * asynchronous operation: its answers arrive after the function has returned.
 */
#include "results/shell_operations.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDrag>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>

#include <sys/stat.h>

#include <cerrno>

#include "app/prompter.h"
#include "results/shell_operations_platform.h"

namespace {

// From this many files on, trashing shows its progress.
constexpr int kProgressFromFiles = 20;

// The text shown for a path; undecodable bytes show as replacement marks.
QString ShownPath(const QByteArray& path) { return QString::fromUtf8(path); }

// The folder part of a path with its trailing "/" ("/" for a file at the root).
QByteArray FolderOf(const QByteArray& path) {
  // The slash is kept, so "/a/b.txt" gives "/a/" and "/b.txt" gives "/". A bare name has no folder
  // and gives an empty result.
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArray();
  return path.left(slash == 0 ? 1 : slash + 1);
}

// Without a slash, lastIndexOf gives -1 and mid(0) returns the whole name.
QByteArray NameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// lstat doesn't follow a final symbolic link, so a link whose target is gone still counts as
// existing. On failure errno holds the reason, which ShowFilesContextMenu reads.
bool Exists(const QByteArray& path) {
  struct stat info;
  return ::lstat(path.constData(), &info) == 0;
}

// Replaces the printf-style markers of a fixed text in order.
QString FormatProblem(const QString& file, const QString& step, int code) {
  QString text = QString::fromLatin1(shell_text::kProblemFormat);
  text.replace(text.indexOf(QLatin1String("%s")), 2, file);
  text.replace(text.indexOf(QLatin1String("%s")), 2, step);
  // The code appears in hexadecimal without a prefix: 13 shows as "d".
  text.replace(text.indexOf(QLatin1String("%x")), 2, QString::number(code, 16));
  return text;
}

void ShowFolder(CPrompter& prompter, const QByteArray& path) {
  const QByteArray folder = FolderOf(path);
  QString error;
  if (!LaunchDefaultOpener(folder, folder, &error))
    prompter.ShowMessage(nullptr,
                         QStringLiteral("Impossible d'ouvrir le dossier « %1 » : %2").arg(ShownPath(folder), error),
                         MessageKind::Error);
}

}  // namespace

OpenWithProvider& DesktopOpenWithProvider() { return PlatformOpenWithProvider(); }

QByteArray FileUri(const QByteArray& path) { return QByteArrayLiteral("file://") + path.toPercentEncoding("/"); }

bool OpenFile(CPrompter& prompter, QWidget* owner, const QByteArray& path) {
  QString error;
  if (LaunchDefaultOpener(path, FolderOf(path), &error)) return true;
  prompter.ShowMessage(owner, QStringLiteral("Impossible d'ouvrir « %1 » : %2").arg(ShownPath(path), error),
                       MessageKind::Error);
  return false;
}

void ExploreFiles(CPrompter& prompter, const FilePaths& paths) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  for (const QByteArray& path : paths) {
    // Without a session bus there is nobody to ask, so the folder is opened directly, once for
    // each path.
    if (!bus.isConnected()) {
      ShowFolder(prompter, path);
      continue;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The encoded URI is pure ASCII, so the Latin-1 conversion loses nothing even for names that
    // aren't valid UTF-8.
    call << QStringList{QString::fromLatin1(FileUri(path))} << QString();
    // Asynchronous: a file manager that is being started by the bus must
    // not freeze the window; when none answers, the folder opens instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
    // The path is captured by value because the loop and the caller's list may be gone when the
    // answer comes; the prompter is captured by reference and must still exist then.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp,
                     [&prompter, path](QDBusPendingCallWatcher* done) {
                       if (done->isError()) ShowFolder(prompter, path);
                       // The watcher is still emitting its signal here, so its deletion waits for
                       // the event loop.
                       done->deleteLater();
                     });
  }
}

QMimeData* MakeFileListMimeData(const FilePaths& paths) {
  QByteArray uriList;
  QByteArray gnome = QByteArrayLiteral("copy");
  for (const QByteArray& path : paths) {
    const QByteArray uri = FileUri(path);
    uriList += uri + "\r\n";
    gnome += '\n' + uri;
  }
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/uri-list"), uriList);
  data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
  return data;
}

void CopyFilesToClipboard(const FilePaths& paths) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The clipboard takes ownership of the data, so it isn't deleted here.
  QGuiApplication::clipboard()->setMimeData(MakeFileListMimeData(paths));
  QApplication::restoreOverrideCursor();
}

Qt::DropAction DragFiles(QWidget* source, const FilePaths& paths) {
  if (paths.empty()) return Qt::IgnoreAction;
  // The drag owns its data, and Qt disposes of the drag object after exec; neither is deleted
  // here.
  auto* drag = new QDrag(source);
  drag->setMimeData(MakeFileListMimeData(paths));
  return drag->exec(Qt::CopyAction, Qt::CopyAction);
}

int TrashFiles(CPrompter& prompter, QWidget* owner, const FilePaths& paths) {
  if (paths.empty()) return 0;
  const QString question =
      paths.size() == 1
          ? QStringLiteral("Voulez-vous vraiment placer « %1 » dans la corbeille ?").arg(ShownPath(paths.front()))
          : QStringLiteral("Voulez-vous vraiment placer ces %1 fichiers dans la corbeille ?").arg(paths.size());
  if (!prompter.ConfirmTrash(owner, question)) return 0;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::unique_ptr<QProgressDialog> progress;
  if (paths.size() >= std::size_t(kProgressFromFiles)) {
    progress = std::make_unique<QProgressDialog>(QStringLiteral("Placement des fichiers dans la corbeille..."),
                                                 QStringLiteral("Annuler"), 0, int(paths.size()), owner);
    progress->setWindowModality(Qt::WindowModal);
    // Shows the window at once instead of after Qt's default delay.
    progress->setMinimumDuration(0);
  }
  int trashed = 0;
  QStringList failed;
  QString reason;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (progress) {
      // The value is the number of files already handled. For a window-modal dialog setValue also
      // processes events, which is how a click on "Annuler" is noticed by the next line.
      progress->setValue(int(i));
      // Cancelling stops before the next file. Those already trashed stay there and are counted,
      // and earlier failures are still reported.
      if (progress->wasCanceled()) break;
    }
    const QByteArray& path = paths[i];
    QString error;
    if (!TrashPath(path, &error)) {
      failed.append(error.isEmpty() ? ShownPath(path) : QStringLiteral("%1 (%2)").arg(ShownPath(path), error));
      continue;
    }
    ++trashed;
  }
  // The progress window and wait cursor go before the error message, which needs the user's
  // answer.
  progress.reset();
  QApplication::restoreOverrideCursor();
  if (!failed.isEmpty()) {
    prompter.ShowMessage(owner, QStringLiteral("Impossible de placer dans la corbeille :\n%1").arg(failed.join(u'\n')),
                         MessageKind::Error);
  }
  return trashed;
}

// --- the context menu ---------------------------------------------------------------

CMultiFileContextMenu::CMultiFileContextMenu(CPrompter& prompter, OpenWithProvider& apps, QWidget* owner,
                                             const FilePaths& paths)
    : QObject(owner), prompter_(prompter), provider_(apps), owner_(owner), paths_(paths), menu_(new QMenu(owner)) {
  open_ = menu_->addAction(QString::fromLatin1(shell_text::kOpen));
  menu_->setDefaultAction(open_);
  explore_ = menu_->addAction(QString::fromLatin1(shell_text::kExplore));
  if (!paths_.empty()) apps_ = provider_.AppsFor(paths_.front());
  // Entries are added in the order of apps_, so openWith_[i] always belongs to apps_[i]; run()
  // depends on this.
  for (const OpenWithApp& app : apps_)
    openWith_.push_back(menu_->addAction(app.icon, QString::fromUtf8(shell_text::kOpenWith).arg(app.name)));
  menu_->addSeparator();
  copy_ = menu_->addAction(QString::fromLatin1(shell_text::kCopy));
  delete_ = menu_->addAction(QString::fromLatin1(shell_text::kDelete));
}

// The menu's parent is the owner widget, not this object, so it would otherwise live as long as
// the owner.
CMultiFileContextMenu::~CMultiFileContextMenu() { delete menu_; }

bool CMultiFileContextMenu::run(QAction* chosen) {
  // A menu closed without a choice gives null.
  if (!chosen) return false;
  if (chosen == open_) {
    for (const QByteArray& path : paths_) OpenFile(prompter_, owner_, path);
  } else if (chosen == explore_) {
    ExploreFiles(prompter_, paths_);
  } else if (chosen == copy_) {
    CopyFilesToClipboard(paths_);
  } else if (chosen == delete_) {
    TrashFiles(prompter_, owner_, paths_);
  } else {
    for (std::size_t i = 0; i < openWith_.size(); ++i) {
      if (openWith_[i] != chosen) continue;
      if (!provider_.Launch(apps_[i].id, paths_))
        prompter_.ShowMessage(owner_, QStringLiteral("Impossible de démarrer %1.").arg(apps_[i].name),
                              MessageKind::Error);
      // True means the entry was recognised, even when the application failed to start.
      return true;
    }
    return false;
  }
  return true;
}

bool ShowFilesContextMenu(CPrompter& prompter, QWidget* owner, const QPoint& global_pos, const FilePaths& paths) {
  if (paths.empty()) return false;
  if (paths.size() == 1 && !Exists(paths.front())) {
    // Saved first, because the folder check below calls lstat again and can overwrite errno.
    const int code = errno;
    const QByteArray& path = paths.front();
    const bool folderGone = !Exists(FolderOf(path));
    prompter.ShowMessage(
        owner,
        FormatProblem(ShownPath(NameOf(path)),
                      QString::fromLatin1(folderGone ? shell_text::kStepParseFolder : shell_text::kStepParseFile),
                      code),
        MessageKind::Error);
    return false;
  }
  CMultiFileContextMenu menu(prompter, DesktopOpenWithProvider(), owner, paths);
  return menu.run(menu.menu()->exec(global_pos));
}
