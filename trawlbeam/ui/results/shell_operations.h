// What the results list does with found files through the desktop: open a
// file with its default program, show it in the file manager, open it with
// another application registered for its type, put it on the clipboard or
// drag it out as a copy, and move it to the trash.
//
// Every function takes the files as their raw path bytes, exactly as the
// file system gave them, so names that are not valid UTF-8 still reach the
// program that opens them (as percent-encoded file URIs or as argv bytes).
// The results list owns the hit-testing and the selection, and runs
// RemoveMissing after a context menu and after a delete.
//
// The question asked (the trash confirmation) and the errors go through the
// prompter the caller hands in, which outlives the operation (a file
// manager's late answer included); the context menu is
// handed the OpenWithProvider that knows the applications of a file type
// (the desktop's, GIO, in the program).
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>

#include <vector>

class CPrompter;
class QAction;
class QMenu;
class QMimeData;
class QWidget;

using FilePaths = std::vector<QByteArray>;

// --- applications of a file type ---------------------------------------------------

struct OpenWithApp {
  QString id;    // the desktop file id, e.g. "org.gnome.gedit.desktop"
  QString name;  // the name shown to the user
  QIcon icon;
};

class OpenWithProvider {
 public:
  virtual ~OpenWithProvider() = default;
  // The applications registered for the type of the file at path.
  virtual std::vector<OpenWithApp> AppsFor(const QByteArray& path) = 0;
  // Starts application id with the files; false when it could not start.
  virtual bool Launch(const QString& id, const FilePaths& paths) = 0;
};
// The desktop's own provider (GIO where it is available, else none).
OpenWithProvider& DesktopOpenWithProvider();

// --- the operations ----------------------------------------------------------------

// The texts of the operations.
namespace shell_text {
inline constexpr const char* kOpen = "Open";
inline constexpr const char* kExplore = "&Explore here...";
inline constexpr const char* kCopy = "&Copy";
inline constexpr const char* kDelete = "&Delete";
// One entry per application of the first file's type; %1 is its name.
inline constexpr const char* kOpenWith = "Ouvrir avec %1";
inline constexpr const char* kProblemFormat =
    "There was a problem manipulating the file (%s) while: %s.Please make sure the file has not been deleted or "
    "renamed. (%x)";
inline constexpr const char* kStepParseFile = "Parsing display name for file";
inline constexpr const char* kStepParseFolder = "Parsing display name for desktop folder";
}  // namespace shell_text

// The file URI of a raw path ("file:///a%20b"), every byte outside the
// unreserved set percent-encoded.
QByteArray FileUri(const QByteArray& path);

// Opens the file with its default program, started in the file's folder.
// Returns false (and reports it) when no opener could be started.
bool OpenFile(CPrompter& prompter, QWidget* owner, const QByteArray& path);

// Shows each file selected in the file manager (org.freedesktop.FileManager1
// ShowItems on the session bus), or opens its folder when no file manager
// answers; once per file.
void ExploreFiles(CPrompter& prompter, const FilePaths& paths);

// The data offered on the clipboard and by a drag: text/uri-list and
// x-special/gnome-copied-files with the "copy" operation, so a file manager
// pastes or drops copies.
QMimeData* MakeFileListMimeData(const FilePaths& paths);
void CopyFilesToClipboard(const FilePaths& paths);
// Drags the files out of source; copying is the only action offered.
Qt::DropAction DragFiles(QWidget* source, const FilePaths& paths);

// Asks for confirmation through prompter, then moves the files to the desktop's trash (the
// home trash, or the trash of the volume a file is on), with a progress
// window when there are many. A file that cannot be trashed is reported and
// stays. Returns the number of files trashed; 0 when the user said no.
int TrashFiles(CPrompter& prompter, QWidget* owner, const FilePaths& paths);

// The context menu of the selected files: "Open" (default), "&Explore
// here...", one "Ouvrir avec ..." per application of the first file's type,
// a separator, "&Copy" and "&Delete".
class CMultiFileContextMenu : public QObject {
  Q_OBJECT

 public:
  // "&Delete" asks through prompter; apps offers the "Ouvrir avec" entries
  // and starts them.
  CMultiFileContextMenu(CPrompter& prompter, OpenWithProvider& apps, QWidget* owner, const FilePaths& paths);
  ~CMultiFileContextMenu() override;

  QMenu* menu() const { return menu_; }
  QAction* openAction() const { return open_; }
  QAction* exploreAction() const { return explore_; }
  const std::vector<QAction*>& openWithActions() const { return openWith_; }
  QAction* copyAction() const { return copy_; }
  QAction* deleteAction() const { return delete_; }

  // Runs the command of a chosen entry; false for an action that is not one
  // of the menu's.
  bool run(QAction* chosen);

 private:
  CPrompter& prompter_;
  OpenWithProvider& provider_;
  QWidget* owner_;
  FilePaths paths_;
  std::vector<OpenWithApp> apps_;
  QMenu* menu_;
  QAction* open_;
  QAction* explore_;
  std::vector<QAction*> openWith_;
  QAction* copy_;
  QAction* delete_;
};

// Shows the context menu at global_pos, with the desktop's applications,
// and runs the chosen command. With a
// single file that no longer exists, the problem is reported instead and no
// menu shows. Returns true when a command ran. The caller runs
// RemoveMissing afterwards either way.
bool ShowFilesContextMenu(CPrompter& prompter, QWidget* owner, const QPoint& global_pos, const FilePaths& paths);
