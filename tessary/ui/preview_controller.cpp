/*
 * Runs the post preview as a three-way toggle: a call cancels the rendering in progress, else
 * leaves a showing preview page, else starts a new rendering. A worker thread renders copies of
 * the post and folder and writes the page, while a run object on the window's thread holds the
 * busy state. The two share only a cancel flag, and the result returns through a queued call.
 */
#include "preview_controller.h"

#include <QApplication>
#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <exception>
#include <memory>

#include "post_window.h"
#include "preview_renderer.h"
#include "program_folder.h"
#include "prompts.h"
#include "settings.h"

namespace tessary {
namespace {

// One rendering in progress, owned by the window's widget so it ends with
// the window. Deleting it cancels the worker, whose result is then dropped.
class PreviewRun : public QObject {
 public:
  PreviewRun(PostWindow& window) : QObject(window.widget()), window_(window) {
    setObjectName(QStringLiteral("PreviewRun"));
    // The second false leaves Copy Post and Preview Post as they are, so a second press can still
    // reach ShowPreview and cancel.
    window_.SetInterface(false, false);
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
  }
  ~PreviewRun() override {
    cancel_->store(true);
    QApplication::restoreOverrideCursor();
  }

  std::shared_ptr<std::atomic_bool> Cancel() const { return cancel_; }

  // Back on the window's thread with the worker's result.
  void Finish(const std::exception_ptr& error, const QString& page_path) {
    PostWindow& window = window_;
    const bool integrated = window.Settings().prefs.preview_integrated == 1;
    // Ends the busy cursor before any error box opens. Members are gone from here on, hence the
    // local copies above.
    delete this;
    if (error) {
      window.SetInterface(true, false);
      try {
        std::rethrow_exception(error);
      } catch (...) {
        window.ReportCurrentError(QStringLiteral("Main.Preview"));
      }
      return;
    }
    if (integrated) {
      window.ShowPreviewPage(page_path);
    } else {
      window.SetInterface(true, false);
      window.prompts().OpenUrl(page_path);
    }
  }

 private:
  PostWindow& window_;
  // Shared, because the worker may still poll it after the run is deleted.
  std::shared_ptr<std::atomic_bool> cancel_ = std::make_shared<std::atomic_bool>(false);
};

PreviewRun* RunningPreview(PostWindow& window) {
  // Without Q_OBJECT the type matches any QObject child; the name singles out the run.
  return window.widget()->findChild<PreviewRun*>(QStringLiteral("PreviewRun"), Qt::FindDirectChildrenOnly);
}

}  // namespace

bool IsPreviewRendering(PostWindow& window) { return RunningPreview(window) != nullptr; }

void ShowPreview(PostWindow& window) {
  if (PreviewRun* run = RunningPreview(window)) {
    delete run;
    window.SetInterface(true, false);
    return;
  }
  if (window.IsPreviewShowing()) {
    window.ShowEditorPage();
    window.SetInterface(true, false);
    return;
  }
  const QString post = window.PostText();
  // Counts CR LF text: "a" is refused like an empty post, while a lone line break has size 2 and
  // passes.
  if (post.size() < 2) {
    window.prompts().MessageBox(window.widget(), QStringLiteral("You must enter a message to post!"),
                                QStringLiteral("Error"), Prompts::Buttons::Ok, Prompts::Icon::Exclamation);
    return;
  }
  const QString folder = window.ProgramFolder();
  auto* run = new PreviewRun(window);
  QThreadPool::globalInstance()->start([post, folder, cancel = run->Cancel(), receiver = QPointer<PreviewRun>(run)] {
    std::exception_ptr error;
    const QString page_path = ProgramPath(folder, kPreviewPage);
    try {
      const QString page_template = ReadPreviewTemplate(ProgramPath(folder, kPreviewTemplateFile));
      const QString page = RenderPreview(post, page_template, cancel.get());
      // A cancel seen here leaves the previous page file untouched.
      if (cancel->load()) return;
      WritePreviewPage(page_path, page);
    } catch (const PreviewCancelled&) {
      return;
    } catch (...) {
      error = std::current_exception();
    }
    // Posted to qApp, which outlives the run; receiver is tested on the thread that deletes it.
    QMetaObject::invokeMethod(
        qApp,
        [receiver, error, page_path] {
          if (receiver) receiver->Finish(error, page_path);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace tessary
