// TWindowServices: what the main window and the about box ask of the
// desktop: the file, folder and colour dialogs, opening files and web
// addresses, and showing a file in the file manager. The program uses the
// desktop's own; tests answer the calls directly instead of racing modal
// dialogs.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QUrl;
class QWidget;

class TWindowServices {
 public:
  virtual ~TWindowServices() = default;
  // Chosen files; empty when cancelled.
  virtual QStringList ChooseFiles(QWidget* parent, const QString& title, const QString& filter);
  // The chosen folder; empty when cancelled.
  virtual QString ChooseFolder(QWidget* parent, const QString& title);
  virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial);
  // Opens a file, folder or address with its default program.
  virtual bool OpenUrl(const QUrl& url);
  // Shows the file selected in the file manager (freedesktop FileManager1
  // over D-Bus); false when no file manager answered.
  virtual bool ShowInFileManager(const QString& path);
};
