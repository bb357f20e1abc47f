// The shell operations that need the desktop's libraries: the default
// opener, the "open with" applications and the trash.
// GIO before any Qt header: GLib uses "signals" as a member name, which Qt
// defines as a keyword macro.
#ifdef __linux__
#include <gio/gio.h>
#endif

#include <QDesktopServices>
#include <QFile>
#include <QIcon>
#include <QUrl>

#include "shell_operations.h"
#include "shell_operations_platform.h"

#ifdef __linux__

namespace {

// GLib getters may return null for a missing text; that becomes an empty string.
QString FromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// Takes ownership of the error and frees it, so the caller must not touch the pointer afterwards.
// Null, meaning no error, gives an empty text.
QString TakeError(GError* error) {
  const QString text = error ? FromUtf8(error->message) : QString();
  if (error) g_error_free(error);
  return text;
}

// The type GIO sees for a file (its name and, when that is not enough, its
// first bytes); empty when the file cannot be examined.
QByteArray ContentType(const QByteArray& path) {
  GFile* file = g_file_new_for_path(path.constData());
  GFileInfo* info =
      g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  QByteArray type;
  if (info) {
    // The returned string belongs to info, so it is copied into the byte array before info is
    // released.
    type = g_file_info_get_content_type(info);
    g_object_unref(info);
  }
  g_object_unref(file);
  // Without a type from the query, GIO guesses from the name alone, as no content is passed. A
  // path that cannot be queried can therefore still get a type.
  if (type.isEmpty()) {
    gboolean uncertain = FALSE;
    gchar* guessed = g_content_type_guess(path.constData(), nullptr, 0, &uncertain);
    type = guessed;
    g_free(guessed);
  }
  return type;
}

// The icon is borrowed from the application and is not released here. A themed icon lists several
// names in order of preference, and the first one the current theme has is used. Other kinds of
// icon give a null QIcon.
QIcon IconOf(GAppInfo* app) {
  GIcon* icon = g_app_info_get_icon(app);
  if (!icon) return QIcon();
  if (G_IS_THEMED_ICON(icon)) {
    const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
    for (int i = 0; names && names[i]; ++i) {
      const QIcon themed = QIcon::fromTheme(QString::fromUtf8(names[i]));
      if (!themed.isNull()) return themed;
    }
  } else if (G_IS_FILE_ICON(icon)) {
    gchar* iconPath = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)));
    QIcon fromFile(QFile::decodeName(iconPath));
    g_free(iconPath);
    return fromFile;
  }
  return QIcon();
}

// Keeps no application objects between calls. The id handed out by AppsFor is the sole link to
// Launch, which looks the application up again.
class GioOpenWithProvider : public OpenWithProvider {
 public:
  std::vector<OpenWithApp> AppsFor(const QByteArray& path) override {
    std::vector<OpenWithApp> apps;
    const QByteArray type = ContentType(path);
    if (type.isEmpty()) return apps;
    GList* list = g_app_info_get_all_for_type(type.constData());
    for (GList* node = list; node; node = node->next) {
      GAppInfo* app = G_APP_INFO(node->data);
      OpenWithApp entry;
      entry.id = FromUtf8(g_app_info_get_id(app));
      entry.name = FromUtf8(g_app_info_get_display_name(app));
      entry.icon = IconOf(app);
      // An application without an id is left out, since Launch could not find it again.
      if (!entry.id.isEmpty()) apps.push_back(std::move(entry));
    }
    g_list_free_full(list, g_object_unref);
    return apps;
  }

  bool Launch(const QString& id, const FilePaths& paths) override {
    const QByteArray wanted = id.toUtf8();
    GAppInfo* found = nullptr;
    GList* list = g_app_info_get_all();
    for (GList* node = list; node; node = node->next) {
      const char* appId = g_app_info_get_id(G_APP_INFO(node->data));
      if (appId && wanted == appId) {
        // The extra reference keeps the application alive when the list and its own references are
        // freed below.
        found = G_APP_INFO(g_object_ref(node->data));
        break;
      }
    }
    g_list_free_full(list, g_object_unref);
    // Reached when no installed application has the id, for example one removed since the list was
    // made.
    if (!found) return false;

    // All paths go into one launch request. The list owns its GFile objects, which are released
    // after the launch.
    GList* files = nullptr;
    for (const QByteArray& path : paths) files = g_list_append(files, g_file_new_for_path(path.constData()));
    GError* error = nullptr;
    const bool started = g_app_info_launch(found, files, nullptr, &error);
    // Called just to free the error; the caller learns of a failure from the result alone.
    TakeError(error);
    g_list_free_full(files, g_object_unref);
    g_object_unref(found);
    return started;
  }
};

}  // namespace

// Tries xdg-open first and GIO second. True means that a launch was started, not that the document
// was opened, because the spawn does not wait for xdg-open to finish. The error text is written
// only when both ways fail.
bool LaunchDefaultOpener(const QByteArray& path, const QByteArray& workdir, QString* error) {
  // xdg-open picks the desktop's own opener; started in the file's folder
  // so that a program that looks for files beside its document finds them.
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(path.constData()), nullptr};
  GError* spawnError = nullptr;
  // An empty workdir passes null, so the child inherits the current folder.
  if (g_spawn_async(workdir.isEmpty() ? nullptr : workdir.constData(), argv, nullptr,
                    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                    nullptr, nullptr, &spawnError)) {
    return true;
  }
  const QString spawnText = TakeError(spawnError);

  // Without xdg-open, GIO's default application for the file's type.
  GFile* file = g_file_new_for_path(path.constData());
  // GIO's default launcher takes a URI, so the path is converted, which also escapes special
  // characters.
  gchar* uri = g_file_get_uri(file);
  GError* launchError = nullptr;
  const bool started = g_app_info_launch_default_for_uri(uri, nullptr, &launchError);
  const QString launchText = TakeError(launchError);
  g_free(uri);
  g_object_unref(file);
  // GIO's text is preferred as the later failure; the spawn error stands in when GIO gave none.
  if (!started && error) *error = launchText.isEmpty() ? spawnText : launchText;
  return started;
}

OpenWithProvider& PlatformOpenWithProvider() {
  static GioOpenWithProvider provider;
  return provider;
}

bool TrashPath(const QByteArray& path, QString* error) {
  // GIO keeps to the freedesktop trash: the home trash under the user's data
  // folder (made when missing) for files on the home's file system, the
  // volume's own .Trash-uid for files elsewhere. Raw bytes name the file,
  // so names that are not UTF-8 go too.
  GFile* file = g_file_new_for_path(path.constData());
  GError* trashError = nullptr;
  const bool trashed = g_file_trash(file, nullptr, &trashError);
  const QString text = TakeError(trashError);
  g_object_unref(file);
  if (!trashed && error) *error = text;
  return trashed;
}

#else  // not Linux: Qt's portable calls, no "open with" list

namespace {
// Lets callers use the same interface on other platforms: the list is empty and a launch reports
// failure.
class NoOpenWithProvider : public OpenWithProvider {
 public:
  std::vector<OpenWithApp> AppsFor(const QByteArray&) override { return {}; }
  bool Launch(const QString&, const FilePaths&) override { return false; }
};
}  // namespace

// The working folder is ignored, as openUrl has no parameter for it. It also reports just success
// or failure, hence the fixed error text.
bool LaunchDefaultOpener(const QByteArray& path, const QByteArray&, QString* error) {
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(path)))) return true;
  if (error) *error = QStringLiteral("openUrl");
  return false;
}

OpenWithProvider& PlatformOpenWithProvider() {
  static NoOpenWithProvider provider;
  return provider;
}

bool TrashPath(const QByteArray& path, QString* error) {
  if (QFile::moveToTrash(QFile::decodeName(path))) return true;
  if (error) *error = QStringLiteral("moveToTrash");
  return false;
}

#endif
