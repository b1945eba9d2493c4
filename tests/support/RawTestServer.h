// A loopback server that answers with whatever bytes a test scripts, for
// replies no well-behaved HTTP server sends: a body that drips, a length that
// lies, a connection cut mid-body, a header that never ends, silence.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace furrow::testing {

class RawTestServer {
 public:
  // One accepted connection, its request head already read.
  class Connection {
   public:
    Connection(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}
    const std::string& request() const { return request_; }
    // The request's path ("/a.xml" of "GET /a.xml HTTP/1.1").
    std::string path() const {
      std::size_t a = request_.find(' '), b = request_.find(' ', a + 1);
      return a == std::string::npos || b == std::string::npos ? "" : request_.substr(a + 1, b - a - 1);
    }
    // False once the client has gone or the server stops.
    bool send(std::string_view bytes) {
      while (!bytes.empty()) {
        if (stopping_) return false;
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
      }
      return true;
    }
    // Waits, returning early (false) when the server stops.
    bool pause(std::chrono::milliseconds ms) {
      auto end = std::chrono::steady_clock::now() + ms;
      while (std::chrono::steady_clock::now() < end) {
        if (stopping_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return !stopping_;
    }
    // Keeps the connection open, saying nothing, until the server stops.
    void silence() {
      while (pause(std::chrono::milliseconds(50))) {
      }
    }

   private:
    friend class RawTestServer;
    int fd_;
    const std::atomic<bool>& stopping_;
    std::string request_;
  };
  using Script = std::function<void(Connection&)>;

  explicit RawTestServer(Script script) : script_(std::move(script)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    ::listen(listen_fd_, 16);
    accept_thread_ = std::thread([this] { accept_loop(); });
  }
  ~RawTestServer() {
    stopping_ = true;
    accept_thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& t : connections_) t.join();
    ::close(listen_fd_);
  }
  RawTestServer(const RawTestServer&) = delete;
  RawTestServer& operator=(const RawTestServer&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }
  int connections() const { return accepted_; }

 private:
  void accept_loop() {
    while (!stopping_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      ++accepted_;
      std::lock_guard<std::mutex> lock(mutex_);
      connections_.emplace_back([this, fd] { serve(fd); });
    }
  }
  void serve(int fd) {
    Connection c(fd, stopping_);
    char buf[4096];
    while (c.request_.find("\r\n\r\n") == std::string::npos && !stopping_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      c.request_.append(buf, static_cast<std::size_t>(n));
    }
    if (!stopping_) script_(c);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }

  Script script_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::thread accept_thread_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

// A response head with the given status line and headers, ended by a blank line.
inline std::string response_head(const std::string& status, const std::vector<std::string>& headers) {
  std::string h = "HTTP/1.1 " + status + "\r\n";
  for (const std::string& line : headers) h += line + "\r\n";
  return h + "Connection: close\r\n\r\n";
}

}  // namespace furrow::testing
