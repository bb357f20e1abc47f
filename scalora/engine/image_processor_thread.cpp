#include "image_processor_thread.h"

#include "image_buffer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_dates.h"
#include "files/file_system.h"
#include "image_error.h"
#include "image_tool.h"
#include "files/path_rules.h"
#include "translation_hook.h"
#include "work_pool.h"

namespace {

const QEvent::Type kEventPending = static_cast<QEvent::Type>(QEvent::registerEventType());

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

// A file descriptor closed on every way out.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : fd_(fd) {}
  ~TFileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Runs `work` with `alias` in the place of `real` in any error it raises.
template <typename Work>
void WithNameInErrors(const QString& alias, const QString& real, Work&& work) {
  try {
    work();
  } catch (const EImageError& error) {
    QString message = error.Message();
    throw EImageError(message.replace(alias, real));
  }
}

// Loads a source whose name is not valid UTF-8, which Qt's file classes
// cannot open: through a symbolic link with a plain name (and the same
// extension, which picks the decoder) in a private folder. The tool keeps
// the real name for the output name's tags.
void LoadAndResizeThroughLink(TImageTool& tool, const QString& source) {
  QTemporaryDir folder;
  if (!folder.isValid()) throw EImageError(folder.errorString());
  const QString extension = path_rules::Extension(source);
  const QString link =
      folder.filePath(QStringLiteral("source") + (file_system::HasRawBytes(extension) ? QString() : extension));
  const QByteArray target = file_system::EncodePath(path_rules::AbsoluteSourcePath(source));
  if (symlink(target.constData(), QFile::encodeName(link).constData()) != 0) {
    throw EImageError(QString::fromLocal8Bit(std::strerror(errno)));
  }
  WithNameInErrors(link, source, [&] { tool.LoadAndResize(link); });
  tool.FileName = source;
}

// Saves to a target whose name is not valid UTF-8: under a plain name in the
// target's folder, reached through the folder's descriptor, then renamed to
// the real name (which replaces an existing entry without following it).
void SaveThroughFolder(TImageTool& tool, const QString& target) {
  const QString folder = path_rules::Folder(target);
  const TFileDescriptor dir(open(file_system::EncodePath(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) {
    throw EImageError(FormatText(TranslateText("uimagetools.scannotcreatefile", "Cannot create file \"%s\": %s"),
                                 {target, QString::fromLocal8Bit(std::strerror(errno))}));
  }
  static std::atomic<int> serial{0};
  const QString plain = QStringLiteral(".scalora-%1-%2.part").arg(getpid()).arg(++serial);
  const QString through = QStringLiteral("/proc/self/fd/%1/%2").arg(dir.get()).arg(plain);
  WithNameInErrors(through, target, [&] { tool.SaveToFile(through); });
  const QByteArray name = file_system::EncodePath(path_rules::LastComponent(target));
  if (renameat(dir.get(), plain.toUtf8().constData(), dir.get(), name.constData()) != 0) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    unlinkat(dir.get(), plain.toUtf8().constData(), 0);
    throw EImageError(
        FormatText(TranslateText("uimagetools.scannotwritefile", "Cannot write file \"%s\": %s"), {target, reason}));
  }
}

}  // namespace

// What a file is on disk: the entry and what it leads to, with their sizes
// and times. A file replaced, rewritten or touched gives another stamp.
struct TFileStamp {
  struct stat entry {};
  struct stat file {};
  bool valid = false;
};

static TFileStamp StampOf(const QString& path) {
  TFileStamp stamp;
  const QByteArray name = QFile::encodeName(path);
  stamp.valid = lstat(name.constData(), &stamp.entry) == 0 && stat(name.constData(), &stamp.file) == 0;
  return stamp;
}

static bool SameStat(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mode == b.st_mode &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

static bool SameStamp(const TFileStamp& a, const TFileStamp& b) {
  return a.valid && b.valid && SameStat(a.entry, b.entry) && SameStat(a.file, b.file);
}

bool TImageProcessorThread::THandOff::event(QEvent* event) {
  // The worker made the event and posted it while holding mutex_; taking it
  // here orders this thread after the worker in terms a thread checker sees
  // (the lock inside Qt's event queue is invisible to it).
  { std::lock_guard lock(owner_.mutex_); }
  if (event->type() != kEventPending) return QObject::event(event);
  owner_.RunPendingEvent();
  return true;
}

TImageProcessorThread::TImageProcessorThread(std::unique_ptr<TImageTool> tool)
    : Tool(std::move(tool)), owner_(std::this_thread::get_id()) {}

// One file decoded and resized on a pool thread by a tool of its own.
struct TImageProcessorThread::TLookahead {
  QString source;
  TFileStamp stamp;
  std::unique_ptr<TImageTool> tool;
  std::exception_ptr error;
  std::atomic<bool> stop{false};
  TWorkPool::THandle job;

  // A job still running is asked to give up and waited for.
  ~TLookahead() {
    stop = true;
    if (job) job->Wait();
  }
};

TImageProcessorThread::~TImageProcessorThread() {
  Terminate();
  if (worker_.joinable()) worker_.join();
}

void TImageProcessorThread::Start() {
  if (!worker_.joinable()) worker_ = std::thread([this] { Execute(); });
}

void TImageProcessorThread::Terminate() {
  {
    std::lock_guard lock(mutex_);
    terminated_ = true;
  }
  event_done_.notify_all();
}

void TImageProcessorThread::Fire(const TEvent& event) {
  if (!event || Terminated()) return;
  if (std::this_thread::get_id() == owner_) {
    event(*this);
    return;
  }
  std::exception_ptr error;
  {
    std::unique_lock lock(mutex_);
    if (terminated_) return;
    pending_ = &event;
    event_error_ = nullptr;
    QCoreApplication::postEvent(&hand_off_, new QEvent(kEventPending));
    // Done, or given up by Terminate unless the owner is inside it already.
    event_done_.wait(lock, [this] { return pending_ == nullptr || (terminated_ && !running_event_); });
    pending_ = nullptr;
    error = std::exchange(event_error_, nullptr);
  }
  if (error) std::rethrow_exception(error);
}

void TImageProcessorThread::RunPendingEvent() {
  const TEvent* event = nullptr;
  {
    std::lock_guard lock(mutex_);
    // A request left in the queue by a worker that has given it up, or a
    // second delivery while a handler shows a box: nothing to run.
    if (pending_ == nullptr || running_event_ || terminated_) return;
    event = pending_;
    running_event_ = true;
  }
  std::exception_ptr error;
  try {
    (*event)(*this);
  } catch (...) {
    error = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    running_event_ = false;
    // Moved, not copied: the worker then holds the only reference, and this
    // thread never touches the exception again.
    event_error_ = std::move(error);
    pending_ = nullptr;
  }
  event_done_.notify_all();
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
  // A file decoded ahead and never reached: given up after the owner has
  // heard the batch is over, so it waits for nothing.
  lookahead_.clear();
}

int TImageProcessorThread::AskAboutExistingTarget() {
  // Whatever is there counts, a dangling symbolic link too: it is never
  // written through without the owner's answer.
  if (!file_system::EntryExists(TargetFile)) return prNone;
  Fire(OnTargetFileExists);
  if (Cancelled) return prCancelled;
  if (OverwriteMode == owNo || OverwriteMode == owNoToAll) return prSkipped;
  return prNone;
}

void TImageProcessorThread::StartLookahead() {
  NextSourceFile.clear();
  if (!OnPeekNextFile || UsableCores() < 2) return;
  Fire(OnPeekNextFile);
  if (NextSourceFile.isEmpty() || file_system::HasRawBytes(NextSourceFile)) return;
  auto ahead = std::make_unique<TLookahead>();
  ahead->source = NextSourceFile;
  ahead->stamp = StampOf(NextSourceFile);
  if (!ahead->stamp.valid) return;
  ahead->tool = TImageTool::BorrowingFrom(*Tool);
  ahead->tool->RunsOnPool = true;
  ahead->tool->StopSignal = &ahead->stop;
  TLookahead* job = ahead.get();
  ahead->job = Tool->Pool().Start([job]() noexcept {
    try {
      const TAheadBudget half;
      job->tool->LoadAndResize(job->source);
    } catch (...) {
      job->error = std::current_exception();
    }
  });
  // No free thread: the file is decoded in its turn.
  if (ahead->job) lookahead_.push_back(std::move(ahead));
}

std::unique_ptr<TImageProcessorThread::TLookahead> TImageProcessorThread::TakeLookahead() {
  if (lookahead_.empty()) return nullptr;
  std::unique_ptr<TLookahead> ahead = std::move(lookahead_.front());
  lookahead_.pop_front();
  if (ahead->source == SourceFile) return ahead;
  // The list changed under the batch: nothing decoded ahead fits.
  lookahead_.clear();
  return nullptr;
}

void TImageProcessorThread::LoadAndResize(std::unique_ptr<TLookahead> ahead) {
  if (ahead) {
    ahead->job->Wait();
    ahead->job = nullptr;
    // Written over (by this batch's own output, say) since it was read:
    // decoded again as it is now. One that failed ahead is decoded again in
    // its turn too, with the whole budget, so it fails (or not) exactly as
    // when read one after the other.
    if (!ahead->error && SameStamp(ahead->stamp, StampOf(SourceFile))) {
      Tool->TakeLoadedFile(*ahead->tool);
      return;
    }
  }
  if (file_system::HasRawBytes(SourceFile)) {
    LoadAndResizeThroughLink(*Tool, SourceFile);
  } else {
    Tool->LoadAndResize(SourceFile);
  }
}

int TImageProcessorThread::ProcessFile() {
  std::unique_ptr<TLookahead> ahead = TakeLookahead();
  // The target's name known before decoding: an existing one is dealt with
  // without spending the decoding on it.
  QString asked;
  if (CheckTargetFirst && !file_system::HasRawBytes(SourceFile)) {
    TargetFile = Tool->TargetFileNameBeforeDecoding(SourceFile);
    if (!TargetFile.isEmpty() && file_system::EntryExists(TargetFile)) {
      if (const int result = AskAboutExistingTarget(); result != prNone) return result;
      // Answered with overwrite: not asked again below.
      asked = TargetFile;
    }
  }

  // The next file is decoded while this one is; each in one pass where the
  // file allows it, so only the result is held in memory.
  StartLookahead();
  LoadAndResize(std::move(ahead));
  TargetFile = Tool->GetTargetFileName();
  if (TargetFile != asked) {
    if (const int result = AskAboutExistingTarget(); result != prNone) return result;
  }

  const QString folder = path_rules::Folder(TargetFile);
  if (!file_system::IsFolder(folder) && !file_system::MakeFolders(folder)) {
    throw EImageError(FormatText(
        TranslateText("uimageprocessorthread.sfailedtocreatedirs", "Failed to create directories: %s"), {folder}));
  }

  if (file_system::HasRawBytes(TargetFile)) {
    SaveThroughFolder(*Tool, TargetFile);
  } else {
    Tool->SaveToFile(TargetFile);
  }
  Tool->FreeImage();

  // Best effort: a date that cannot be copied leaves the output as saved.
  if (KeepCreatedDate) CopyFileCreationTime(SourceFile, TargetFile);
  if (KeepModifiedDate) CopyFileModificationTime(SourceFile, TargetFile);
  return prProcessed;
}
