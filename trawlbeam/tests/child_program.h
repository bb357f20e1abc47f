// A program the end-to-end tests start, with its standard output and error
// gathered while it runs.
//
// Started with posix_spawn, not QProcess. Qt starts a child with a clone
// that shares the parent's memory until the exec, and ThreadSanitizer treats
// that clone as a fork: its bookkeeping for the child, which turns off the
// checking of locks in a forked child, then lands in the test program's own
// main thread. Every later hand-off between that thread and another (the
// engine's scanning and walking threads, in the tests that follow) would be
// reported as a race that is not there. posix_spawn is a start the tool
// knows, and the tests need nothing QProcess adds.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class ChildProgram {
 public:
  ChildProgram() = default;
  ~ChildProgram() {
    if (pid_ > 0 && !ended_) Kill();
    CloseOutput();
  }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // Starts program (a path, or a name looked up in PATH) with args and
  // exactly the variables of env in folder, its input read from /dev/null. With a file size limit the
  // child's writes beyond it fail (EFBIG) as on a full disk instead of
  // ending it. False, with the reason in Error(), when it cannot start.
  bool Start(const QString& program, const QStringList& args, const QProcessEnvironment& env, const QString& folder,
             rlim_t fileSizeLimit = RLIM_INFINITY) {
    std::vector<std::string> strings;
    strings.push_back(QFile::encodeName(program).toStdString());
    for (const QString& arg : args) strings.push_back(arg.toStdString());
    const std::size_t argCount = strings.size();
    for (const QString& variable : env.toStringList()) strings.push_back(QFile::encodeName(variable).toStdString());
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (std::size_t i = 0; i < strings.size(); ++i) (i < argCount ? argv : envp).push_back(strings[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return Failed(errno);
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
      const int error = errno;
      ::close(outPipe[0]);
      ::close(outPipe[1]);
      return Failed(error);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    const std::string dir = QFile::encodeName(folder).toStdString();
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

    // The child inherits the limit and the ignored signal; the test program
    // takes its own back at once.
    rlimit ownLimit{};
    struct sigaction ownAction {};
    const bool limited = fileSizeLimit != RLIM_INFINITY;
    if (limited) {
      ::getrlimit(RLIMIT_FSIZE, &ownLimit);
      rlimit childLimit = ownLimit;
      childLimit.rlim_cur = fileSizeLimit;
      ::setrlimit(RLIMIT_FSIZE, &childLimit);
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGXFSZ, &ignore, &ownAction);
    }
    const int error = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    if (limited) {
      ::sigaction(SIGXFSZ, &ownAction, nullptr);
      ::setrlimit(RLIMIT_FSIZE, &ownLimit);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (error != 0) {
      pid_ = -1;
      ::close(outPipe[0]);
      ::close(errPipe[0]);
      return Failed(error);
    }
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
    return true;
  }

  pid_t Pid() const { return pid_; }
  std::string Error() const { return error_; }

  // Whether it has not ended yet; gathers what it wrote meanwhile.
  bool Running() {
    Gather(0);
    return !Reap(WNOHANG);
  }

  // Waits until it ends, gathering its output; false when it was still
  // running after limit (it is left running).
  bool WaitForFinished(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Reap(WNOHANG)) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Gather(20);
    }
    // What it wrote last; a pipe a process it left behind still holds open
    // is not waited for.
    while (Gather(0)) {
    }
    CloseOutput();
    return true;
  }

  // Ends it at once and waits for it.
  void Kill() {
    if (pid_ <= 0 || ended_) return;
    ::kill(pid_, SIGKILL);
    while (!Reap(0)) {
    }
  }

  // Its exit code, or -1 when a signal ended it.
  int Status() const { return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }

 private:
  bool Failed(int error) {
    error_ = std::strerror(error);
    return false;
  }

  bool Reap(int options) {
    if (ended_) return true;
    const pid_t pid = ::waitpid(pid_, &status_, options);
    if (pid == pid_ || (pid < 0 && errno != EINTR)) ended_ = true;
    return ended_;
  }

  // Reads what the pipes hold, waiting up to waitMs for something to come;
  // true when something was read.
  bool Gather(int waitMs) {
    pollfd fds[2];
    std::string* sinks[2];
    int* owners[2];
    nfds_t count = 0;
    for (auto [fd, sink] : {std::pair{&outFd_, &out_}, std::pair{&errFd_, &err_}}) {
      if (*fd < 0) continue;
      fds[count] = pollfd{*fd, POLLIN, 0};
      sinks[count] = sink;
      owners[count] = fd;
      ++count;
    }
    if (count == 0 || ::poll(fds, count, waitMs) <= 0) return false;
    bool read = false;
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
        read = true;
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        *owners[i] = -1;
      }
    }
    return read;
  }

  void CloseOutput() {
    for (int* fd : {&outFd_, &errFd_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;
  std::string err_;
  std::string error_;
};
