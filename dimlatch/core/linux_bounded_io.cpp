#include "linux_bounded_io.h"

#include <QProcess>
#include <QUrl>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace dimlatch {

namespace {

using Clock = std::chrono::steady_clock;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for events on fd until the deadline; false when it passed first.
bool PollUntil(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

// One place to connect to: a socket address and how to name it in a message.
struct Endpoint {
  sockaddr_storage address{};
  socklen_t length = 0;
  QString name;
};

Endpoint UnixEndpoint(const QByteArray& path, bool abstract) {
  Endpoint endpoint;
  auto* un = reinterpret_cast<sockaddr_un*>(&endpoint.address);
  un->sun_family = AF_UNIX;
  const qsizetype offset = abstract ? 1 : 0;  // an abstract name starts with a NUL byte
  const qsizetype size = std::min<qsizetype>(path.size(), sizeof(un->sun_path) - 1 - offset);
  std::memcpy(un->sun_path + offset, path.constData(), static_cast<std::size_t>(size));
  endpoint.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + size + (abstract ? 0 : 1));
  endpoint.name = (abstract ? QStringLiteral("@") : QString()) + QString::fromLocal8Bit(path);
  return endpoint;
}

// Resolves host and port; numeric hosts and localhost never touch a resolver.
bool TcpEndpoint(const QString& host, int port, Endpoint* endpoint, QString* reason) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const QByteArray host_bytes = (host.isEmpty() ? QStringLiteral("localhost") : host).toLocal8Bit();
  const QByteArray port_bytes = QByteArray::number(port);
  const int status = ::getaddrinfo(host_bytes.constData(), port_bytes.constData(), &hints, &found);
  if (status != 0 || found == nullptr) {
    *reason =
        QStringLiteral("cannot resolve ") + host + QStringLiteral(": ") + QString::fromLocal8Bit(gai_strerror(status));
    return false;
  }
  std::memcpy(&endpoint->address, found->ai_addr, found->ai_addrlen);
  endpoint->length = found->ai_addrlen;
  endpoint->name = host + QLatin1Char(':') + QString::number(port);
  ::freeaddrinfo(found);
  return true;
}

// Connects, writes the greeting and waits for the first byte of an answer,
// all before the deadline. Empty text when the other side answered.
QString GreetAndAwaitAnswer(const Endpoint& endpoint, const QByteArray& greeting, int timeout_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  Fd fd(::socket(endpoint.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return QStringLiteral("cannot create a socket: ") + QString::fromLocal8Bit(std::strerror(errno));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length) != 0) {
    if (errno != EINPROGRESS) {
      return QStringLiteral("cannot connect to ") + endpoint.name + QStringLiteral(": ") +
             QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!PollUntil(fd.get(), POLLOUT, deadline)) {
      return endpoint.name + QStringLiteral(" did not accept the connection within ") + SecondsText(timeout_ms);
    }
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) {
      return QStringLiteral("cannot connect to ") + endpoint.name + QStringLiteral(": ") +
             QString::fromLocal8Bit(std::strerror(error));
    }
  }
  qsizetype written = 0;
  while (written < greeting.size()) {
    const ssize_t sent = ::send(fd.get(), greeting.constData() + written,
                                static_cast<std::size_t>(greeting.size() - written), MSG_NOSIGNAL);
    if (sent > 0) {
      written += sent;
    } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!PollUntil(fd.get(), POLLOUT, deadline)) {
        return endpoint.name + QStringLiteral(" did not answer within ") + SecondsText(timeout_ms);
      }
    } else {
      return endpoint.name + QStringLiteral(" closed the connection");
    }
  }
  if (!PollUntil(fd.get(), POLLIN, deadline)) {
    return endpoint.name + QStringLiteral(" did not answer within ") + SecondsText(timeout_ms);
  }
  char byte = 0;
  if (::recv(fd.get(), &byte, 1, 0) != 1) return endpoint.name + QStringLiteral(" closed the connection");
  return {};
}

// The key=value pairs of one D-Bus address entry ("unix:path=/run/bus,guid=..."),
// with %XX escapes decoded.
QString AddressValue(const QString& entry, const QString& key) {
  const QStringList pairs = entry.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
  for (const QString& pair : pairs) {
    if (pair.section(QLatin1Char('='), 0, 0) == key) {
      return QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toLatin1());
    }
  }
  return {};
}

}  // namespace

QString SecondsText(int timeout_ms) {
  return QString::number(timeout_ms / 1000.0, 'g', 3) +
         (timeout_ms == 1000 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
}

QString ProbeDBusAddress(const QString& address, int timeout_ms) {
  if (address.isEmpty()) return QStringLiteral("no bus address");
  // The greeting of the authentication protocol: a NUL byte, then a request
  // the daemon always answers (OK or REJECTED).
  QByteArray greeting("\0AUTH EXTERNAL ", 15);
  greeting += QByteArray::number(static_cast<qulonglong>(::getuid())).toHex() + "\r\n";
  QString last_reason;
  // A daemon may listen on several addresses; libdbus takes the first that
  // connects, and so does the probe.
  for (const QString& entry : address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString transport = entry.section(QLatin1Char(':'), 0, 0);
    Endpoint endpoint;
    if (transport == QLatin1String("unix")) {
      const QString path = AddressValue(entry, QStringLiteral("path"));
      const QString abstract = AddressValue(entry, QStringLiteral("abstract"));
      if (!path.isEmpty()) {
        endpoint = UnixEndpoint(path.toLocal8Bit(), false);
      } else if (!abstract.isEmpty()) {
        endpoint = UnixEndpoint(abstract.toLocal8Bit(), true);
      } else {
        last_reason = QStringLiteral("unsupported bus address ") + entry;
        continue;
      }
    } else if (transport == QLatin1String("tcp")) {
      if (!TcpEndpoint(AddressValue(entry, QStringLiteral("host")), AddressValue(entry, QStringLiteral("port")).toInt(),
                       &endpoint, &last_reason)) {
        continue;
      }
    } else {
      last_reason = QStringLiteral("unsupported bus address ") + entry;
      continue;
    }
    last_reason = GreetAndAwaitAnswer(endpoint, greeting, timeout_ms);
    if (last_reason.isEmpty() || !last_reason.startsWith(QLatin1String("cannot connect"))) return last_reason;
  }
  return last_reason;
}

QString ProbeXDisplay(const QString& display, int timeout_ms) {
  // DISPLAY is [host]:number[.screen]; a local display listens on an
  // abstract socket and on a path, a remote one on TCP port 6000 + number.
  const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
  if (colon < 0) return QStringLiteral("no X display named in DISPLAY");
  const QString host = display.left(colon);
  bool number_ok = false;
  const int number = display.mid(colon + 1).section(QLatin1Char('.'), 0, 0).toInt(&number_ok);
  if (!number_ok || number < 0) return QStringLiteral("cannot read the display number of ") + display;

  // A connection set-up request without authorisation: the server answers
  // it at once, with success or a refusal.
  static const char kSetup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const QByteArray greeting(kSetup, sizeof kSetup);
  if (host.isEmpty() || host == QLatin1String("unix")) {
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
    const QString reason = GreetAndAwaitAnswer(UnixEndpoint(path, true), greeting, timeout_ms);
    if (reason.isEmpty() || !reason.startsWith(QLatin1String("cannot connect"))) return reason;
    return GreetAndAwaitAnswer(UnixEndpoint(path, false), greeting, timeout_ms);
  }
  Endpoint endpoint;
  QString reason;
  if (!TcpEndpoint(host, 6000 + number, &endpoint, &reason)) return reason;
  return GreetAndAwaitAnswer(endpoint, greeting, timeout_ms);
}

QString RunHelperProgram(const QString& program, const QStringList& arguments, int timeout_ms) {
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.setStandardInputFile(QProcess::nullDevice());
  // A group of its own, so ending it also ends whatever it started.
  process.setChildProcessModifier([] { ::setpgid(0, 0); });
  process.start(program, arguments);
  const QString name = program.section(QLatin1Char('/'), -1);
  if (!process.waitForStarted(timeout_ms)) return name + QStringLiteral(" could not be started");
  if (!process.waitForFinished(timeout_ms)) {
    const qint64 pid = process.processId();
    if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process.kill();
    process.waitForFinished(1000);
    return name + QStringLiteral(" did not finish within ") + SecondsText(timeout_ms) +
           QStringLiteral(" and was ended");
  }
  if (process.exitStatus() != QProcess::NormalExit) return name + QStringLiteral(" crashed");
  if (process.exitCode() != 0)
    return name + QStringLiteral(" ended with status ") + QString::number(process.exitCode());
  return {};
}

struct RequestWatchdog::State {
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  std::thread thread;
};

RequestWatchdog::RequestWatchdog(int timeout_ms, const char* message) : state_(new State) {
  State* state = state_;
  state->thread = std::thread([state, timeout_ms, message] {
    std::unique_lock lock(state->mutex);
    if (state->done_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [state] { return state->done; })) {
      return;
    }
    // The blocked request holds library state that no destructor could
    // release safely, so the process ends here without running them.
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    ::_exit(1);
  });
}

RequestWatchdog::~RequestWatchdog() {
  {
    std::lock_guard lock(state_->mutex);
    state_->done = true;
  }
  state_->done_changed.notify_all();
  state_->thread.join();
  delete state_;
}

}  // namespace dimlatch
