/*
 * Opens a private D-Bus connection through libdbus and makes blocking method calls on it, each
 * held to the caller's time limit. Open connects, sends Hello and hands out a BusConnection only
 * once that is answered; Call then builds, sends and waits on the same connection. Failures come
 * back as text, and Call also tells whether the connection counts as lost. Small owner types free
 * the messages, errors and connection on every return path.
 */
#include "bus_connection.h"

#include <cstring>

#include <dbus/dbus.h>

#include "linux_bounded_io.h"

namespace dimlatch {

namespace {

bool IsOneOf(const char* name, std::initializer_list<const char*> names) {
  for (const char* candidate : names) {
    if (std::strcmp(name, candidate) == 0) return true;
  }
  return false;
}

// The wait ran out: the daemon took the message and never answered.
bool MeansNoAnswer(const char* name) {
  // libdbus reports its own expired wait as NO_REPLY; TIMEOUT and TIMED_OUT are two distinct error
  // names, so all three are compared.
  return IsOneOf(name, {DBUS_ERROR_NO_REPLY, DBUS_ERROR_TIMEOUT, DBUS_ERROR_TIMED_OUT});
}

// Errors after which the daemon is not asked again during the run.
bool MeansConnectionLost(const char* name) {
  // A call that timed out counts as lost even while the socket is still open; an ordinary error
  // reply such as access denied does not.
  return MeansNoAnswer(name) || IsOneOf(name, {DBUS_ERROR_DISCONNECTED, DBUS_ERROR_NO_SERVER});
}

// An error filled in by libdbus, freed whatever happens.
class Error {
 public:
  Error() { dbus_error_init(&error_); }
  ~Error() { dbus_error_free(&error_); }
  // A copy would free the same error strings a second time.
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;

  DBusError* get() { return &error_; }
  bool is_set() const { return dbus_error_is_set(&error_) != 0; }
  // The name is null until an error is set; the empty string matches none of the names compared
  // above.
  const char* name() const { return error_.name != nullptr ? error_.name : ""; }
  // What went wrong, in the words of the program's other waits when the
  // wait ran out.
  QString text(int timeout_ms) const {
    if (MeansNoAnswer(name())) return QStringLiteral("did not answer within ") + SecondsText(timeout_ms);
    if (error_.message != nullptr && *error_.message != '\0') return QString::fromUtf8(error_.message);
    return QString::fromUtf8(name());
  }

 private:
  DBusError error_;
};

// libdbus's reference-counted messages.
struct MessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

bool Append(DBusMessageIter& iter, const BusArgument& argument) {
  if (const bool* flag = std::get_if<bool>(&argument)) {
    // libdbus reads a four-byte dbus_bool_t through the pointer, so the address of a one-byte bool
    // would not do.
    const dbus_bool_t value = *flag ? TRUE : FALSE;
    return dbus_message_iter_append_basic(&iter, DBUS_TYPE_BOOLEAN, &value) != 0;
  }
  if (const std::string* text = std::get_if<std::string>(&argument)) {
    const char* value = text->c_str();
    return dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &value) != 0;
  }
  const dbus_int32_t value = std::get<BusVariantInt>(argument).value;
  DBusMessageIter variant;
  if (!dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, DBUS_TYPE_INT32_AS_STRING, &variant)) return false;
  if (!dbus_message_iter_append_basic(&variant, DBUS_TYPE_INT32, &value)) {
    // An opened container has to be closed or abandoned before its parent iterator is given up.
    dbus_message_iter_abandon_container(&iter, &variant);
    return false;
  }
  return dbus_message_iter_close_container(&iter, &variant) != 0;
}

}  // namespace

// Closed before the last reference goes: libdbus aborts on a private
// connection that is released open.
struct BusConnection::Handle {
  DBusConnection* connection = nullptr;
  ~Handle() {
    if (connection == nullptr) return;
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};

BusConnection::BusConnection(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

// Defined here because destroying the unique_ptr needs the complete Handle type.
BusConnection::~BusConnection() = default;

std::unique_ptr<BusConnection> BusConnection::Open(const QString& address, int timeout_ms, QString* reason) {
  Error error;
  // The handle owns the connection from the start, so each early return below closes it.
  auto handle = std::make_unique<Handle>();
  // Opening connects the socket only; the authentication runs while the
  // first message waits for its reply, so the Hello's limit covers both.
  handle->connection = dbus_connection_open_private(address.toUtf8().constData(), error.get());
  if (handle->connection == nullptr) {
    *reason = error.is_set() ? error.text(timeout_ms) : QStringLiteral("cannot connect");
    return nullptr;
  }
  // With this flag on, libdbus would end the whole process when the bus goes away.
  dbus_connection_set_exit_on_disconnect(handle->connection, FALSE);
  // The bus accepts no other call before Hello, and a connection opened by address does not send
  // it by itself.
  Message hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
  if (!hello) {
    *reason = QStringLiteral("out of memory");
    return nullptr;
  }
  Message reply(dbus_connection_send_with_reply_and_block(handle->connection, hello.get(), timeout_ms, error.get()));
  if (!reply) {
    *reason = error.is_set() ? error.text(timeout_ms) : QStringLiteral("no answer to Hello");
    return nullptr;
  }
  const char* unique_name = nullptr;
  // The name points into the reply, so it is handed on while the reply is still alive.
  if (dbus_message_get_args(reply.get(), error.get(), DBUS_TYPE_STRING, &unique_name, DBUS_TYPE_INVALID)) {
    dbus_bus_set_unique_name(handle->connection, unique_name);
  }
  return std::unique_ptr<BusConnection>(new BusConnection(std::move(handle)));
}

BusCallResult BusConnection::Call(const char* service, const char* path, const char* interface, const char* method,
                                  const std::vector<BusArgument>& arguments, int timeout_ms) {
  BusCallResult result;
  Message message(dbus_message_new_method_call(service, path, interface, method));
  if (!message) {
    result.error = QStringLiteral("out of memory");
    return result;
  }
  DBusMessageIter iter;
  dbus_message_iter_init_append(message.get(), &iter);
  for (const BusArgument& argument : arguments) {
    if (!Append(iter, argument)) {
      result.error = QStringLiteral("out of memory");
      return result;
    }
  }
  Error error;
  // An error reply also gives a null reply with the error filled in, so only a successful return
  // counts as answered; its contents are dropped.
  Message reply(dbus_connection_send_with_reply_and_block(handle_->connection, message.get(), timeout_ms, error.get()));
  if (reply) {
    result.answered = true;
    return result;
  }
  result.error = error.is_set() ? error.text(timeout_ms) : QStringLiteral("no reply");
  // The second test catches a connection that dropped while the error carried some other name.
  result.connection_lost = MeansConnectionLost(error.name()) || !dbus_connection_get_is_connected(handle_->connection);
  return result;
}

}  // namespace dimlatch
