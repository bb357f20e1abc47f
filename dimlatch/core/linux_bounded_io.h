// Waits with an end for everything Dimlatch asks of a desktop that may not
// answer: a D-Bus daemon or an X server that accepts the connection and then
// stays silent would otherwise block libdbus's handshake or XOpenDisplay for
// ever, since neither has a timeout of its own. So before either library is
// handed an address, a probe makes the connection itself and waits, within a
// deadline, for the first bytes of the server's answer. Helper programs run
// in a process group of their own and are ended, with their children, when
// they overrun.
#pragma once

#include <QString>
#include <QStringList>

namespace dimlatch {

// "2 seconds", "1 second", "0.5 seconds": how the waits are named in messages.
QString SecondsText(int timeout_ms);

// Both return an empty text when the server answered in time, else why not.
QString ProbeDBusAddress(const QString& address, int timeout_ms);
QString ProbeXDisplay(const QString& display, int timeout_ms);

// Runs program with arguments; empty text when it ended with status 0 within
// timeout_ms, else why not.
QString RunHelperProgram(const QString& program, const QStringList& arguments, int timeout_ms);

// A last line of defence for one desktop request: when the request has not
// returned after timeout_ms (a library that blocks where no probe can see),
// the message is written to stderr and the process ends with status 1.
class RequestWatchdog {
 public:
  RequestWatchdog(int timeout_ms, const char* message);
  ~RequestWatchdog();
  RequestWatchdog(const RequestWatchdog&) = delete;
  RequestWatchdog& operator=(const RequestWatchdog&) = delete;

 private:
  struct State;
  State* state_;
};

}  // namespace dimlatch
