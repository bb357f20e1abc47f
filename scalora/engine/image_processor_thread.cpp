#include "image_processor_thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <exception>
#include <mutex>
#include <set>
#include <stdexcept>

#include "file_dates.h"
#include "image_error.h"
#include "image_tool.h"
#include "path_rules.h"
#include "translation_hook.h"

namespace {

// Large images decode through several library frames; the default thread
// stack of some platforms is small.
constexpr uint kWorkerStackBytes = 4u << 20;

std::mutex g_live_mutex;
std::set<const TImageProcessorThread*> g_live_threads;

QString MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EImageError& image_error) {
    return image_error.Message();
  } catch (const std::exception& other) {
    return QString::fromUtf8(other.what());
  } catch (...) {
    return TranslateText("uimageprocessorthread.sunknownerror", "Unknown error");
  }
}

}  // namespace

TImageProcessorThread::TImageProcessorThread(TImageTool* tool, bool ownsTool) : Tool(tool), OwnsTool(ownsTool) {
  setStackSize(kWorkerStackBytes);
  connect(this, &QThread::finished, this, &QObject::deleteLater);
  std::lock_guard lock(g_live_mutex);
  g_live_threads.insert(this);
}

TImageProcessorThread::~TImageProcessorThread() {
  // Only reached early when an owner deletes a thread it started by hand.
  if (isRunning()) {
    requestInterruption();
    wait();
  }
  if (OwnsTool) delete Tool;
  std::lock_guard lock(g_live_mutex);
  g_live_threads.erase(this);
}

void TImageProcessorThread::WaitForAllThreads() {
  while (true) {
    {
      // A thread that was never started (run through Execute) is its
      // owner's to delete.
      std::lock_guard lock(g_live_mutex);
      bool pending = false;
      for (const TImageProcessorThread* thread : g_live_threads) {
        if (thread->isRunning() || thread->isFinished()) pending = true;
      }
      if (!pending) return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(5);
  }
}

void TImageProcessorThread::run() { Execute(); }

void TImageProcessorThread::Fire(const TEvent& event) {
  if (!event || Terminated()) return;
  if (QThread::currentThread() == thread()) {
    event(*this);
    return;
  }
  std::exception_ptr error;
  QMetaObject::invokeMethod(
      this,
      [&] {
        // The owner may have terminated the thread while this call waited in
        // its queue; it must not see the event then.
        if (Terminated()) return;
        try {
          event(*this);
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error) std::rethrow_exception(error);
}

void TImageProcessorThread::Execute() {
  try {
    Fire(OnStart);
    while (true) {
      SourceFile.clear();
      TargetFile.clear();
      ErrorMessage.clear();
      Result = prNone;
      Fire(OnNextFile);
      if (Cancelled || Terminated()) break;
      try {
        Result = ProcessFile();
      } catch (...) {
        Result = prFailed;
        ErrorMessage = MessageOf(std::current_exception());
      }
      Fire(OnFileProcessed);
      if (Cancelled || Terminated()) break;
    }
  } catch (...) {
    FatalError = true;
    FatalMessage = MessageOf(std::current_exception());
  }
  try {
    Fire(OnFinish);
  } catch (...) {
    // Nobody is left to tell: the owner's finishing handler itself failed.
  }
}

int TImageProcessorThread::ProcessFile() {
  Tool->LoadFromFile(SourceFile);
  Tool->Resize();
  TargetFile = Tool->GetTargetFileName();

  const QFileInfo target(TargetFile);
  if (target.exists() && !target.isDir()) {
    Fire(OnTargetFileExists);
    if (Cancelled) return prCancelled;
    if (OverwriteMode == owNo || OverwriteMode == owNoToAll) return prSkipped;
  }

  const QString folder = path_rules::Folder(TargetFile);
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
    throw std::runtime_error(
        FormatText(TranslateText("uimageprocessorthread.sfailedtocreatedirs", "Failed to create directories: %s"),
                   {folder})
            .toStdString());
  }

  Tool->SaveToFile(TargetFile);
  Tool->FreeImage();

  // Best effort: a date that cannot be copied leaves the output as saved.
  if (KeepCreatedDate) CopyFileCreationTime(SourceFile, TargetFile);
  if (KeepModifiedDate) CopyFileModificationTime(SourceFile, TargetFile);
  return prProcessed;
}
