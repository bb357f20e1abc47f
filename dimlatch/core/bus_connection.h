// One private D-Bus connection that Dimlatch opens, uses and closes itself,
// through libdbus directly. A shared connection of the toolkit's would
// register with the bus (Hello) and call with libdbus's default wait of 25
// seconds, and a private connection that is released without being closed
// makes libdbus abort the process. Here every step has its own limit: the
// authentication and the Hello together within the connect limit, each
// call within the call limit; and the connection is always closed before it
// is released. libdbus's types stay inside bus_connection.cpp.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace dimlatch {

// A 32-bit integer sent wrapped in a variant ("v" holding "i").
struct BusVariantInt {
  int32_t value;
};
using BusArgument = std::variant<bool, std::string, BusVariantInt>;

struct BusCallResult {
  bool answered = false;  // a method return came back
  // Not answered: the daemon stopped answering or went away, so asking it
  // again would only wait again.
  bool connection_lost = false;
  QString error;  // why not, when not answered
};

class BusConnection {
 public:
  // Connects to the address, authenticates and registers within timeout_ms.
  // Null, with the reason, when any of that failed or took longer.
  static std::unique_ptr<BusConnection> Open(const QString& address, int timeout_ms, QString* reason);
  ~BusConnection();
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  BusCallResult Call(const char* service, const char* path, const char* interface, const char* method,
                     const std::vector<BusArgument>& arguments, int timeout_ms);

 private:
  struct Handle;
  explicit BusConnection(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

}  // namespace dimlatch
