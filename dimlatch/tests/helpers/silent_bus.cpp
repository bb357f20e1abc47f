// Stands in for a session bus that has stopped working in the worst way: it
// listens on the unix socket named by the first argument, goes through the
// authentication of every client (AUTH is answered with OK, BEGIN is taken),
// and from then on reads whatever the client sends and never answers, so a
// client waits for the reply to its Hello in vain. "ready" is printed once
// the socket listens. Ends when its standard input closes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct Client {
  int fd;
  std::string pending;  // the authentication lines not complete yet
  bool began = false;
};

void Send(int fd, const char* text) {
  const ssize_t ignored = ::send(fd, text, std::strlen(text), MSG_NOSIGNAL);
  (void)ignored;
}

// Answers the complete lines of the authentication exchange; the bytes
// behind BEGIN are the first messages, which are read and dropped.
void Authenticate(Client& client) {
  for (;;) {
    const std::size_t end = client.pending.find("\r\n");
    if (end == std::string::npos) return;
    std::string line = client.pending.substr(0, end);
    client.pending.erase(0, end + 2);
    if (!line.empty() && line[0] == '\0') line.erase(0, 1);  // the credentials byte
    if (line.rfind("AUTH", 0) == 0) {
      Send(client.fd, "OK 0123456789abcdef0123456789abcdef\r\n");
    } else if (line.rfind("NEGOTIATE_UNIX_FD", 0) == 0) {
      Send(client.fd, "AGREE_UNIX_FD\r\n");
    } else if (line.rfind("BEGIN", 0) == 0) {
      client.began = true;
      client.pending.clear();
      return;
    } else {
      Send(client.fd, "ERROR\r\n");
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) return 2;
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
  ::unlink(argv[1]);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0) {
    std::fprintf(stderr, "cannot listen on %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  std::vector<Client> clients;
  for (;;) {
    std::vector<pollfd> watched = {{STDIN_FILENO, POLLIN, 0}, {listener, POLLIN, 0}};
    for (const Client& client : clients) watched.push_back({client.fd, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (watched[0].revents != 0) {
      char byte = 0;
      if (::read(STDIN_FILENO, &byte, 1) <= 0) break;
    }
    if ((watched[1].revents & POLLIN) != 0) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) clients.push_back({fd, {}});
    }
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      Client& client = clients[i - 2];
      char buffer[4096];
      const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
      if (got <= 0) {
        ::close(client.fd);
        client.fd = -1;
        continue;
      }
      if (!client.began) {
        client.pending.append(buffer, static_cast<std::size_t>(got));
        Authenticate(client);
      }
    }
    std::erase_if(clients, [](const Client& client) { return client.fd < 0; });
  }
  ::unlink(argv[1]);
  return 0;
}
