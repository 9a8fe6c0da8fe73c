#pragma once
// A server that takes connections and never answers (a machine that hangs, a firewall
// that swallows the replies): a socket on the loopback that listens and accepts nothing,
// so connections wait in its backlog. POSIX only.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace kelvatrix::test {

class SilentServer {
 public:
  SilentServer() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(socket_, 8) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("no socket to listen on");
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { close(socket_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  // A PostgreSQL connection string to it through `driver` ("Driver=...").
  std::string PostgresConnection(const std::string& driver) const {
    return driver + ";Servername=127.0.0.1;Port=" + std::to_string(port_) + ";Database=records;Username=bench";
  }

 private:
  int socket_;
  int port_ = 0;
};

}  // namespace kelvatrix::test
