// A real HTTP server on 127.0.0.1 for network tests, started by the test on a
// free port. Each path serves a reply the test sets (a body, an error status, a
// redirect, a stall until the test ends, an endless stream); the server counts
// the GETs it received per path.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "SceneFixture.h"

namespace furrow::testing {

class HttpTestServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::string type = "text/xml";
    std::string location;  // sent with a 3xx status
    bool stall = false;    // answer only when the test ends
    bool hold = false;     // answer when the test calls release_holds()
    bool chunked = false;  // send the body without a length, then keep streaming zeros

    static Reply with_status(int status) { return {status, "", "text/xml", "", false, false, false}; }
    static Reply redirect(std::string to) { return {302, "", "text/xml", std::move(to), false, false, false}; }
    static Reply stalled() { return {200, "", "text/xml", "", true, false, false}; }
    static Reply held(std::string body) { return {200, std::move(body), "image/png", "", false, true, false}; }
    static Reply endless() { return {200, "", "text/xml", "", false, false, true}; }
  };

  HttpTestServer() {
    // One request per connection, so that stopping never waits for an idle client.
    server_.set_keep_alive_max_count(1);
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ~HttpTestServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    release_.notify_all();
    server_.stop();
    thread_.join();
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  void set(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[path] = std::move(reply);
  }
  void serve(const std::string& path, std::string body, std::string type = "text/xml") {
    Reply r;
    r.body = std::move(body);
    r.type = std::move(type);
    set(path, std::move(r));
  }
  // Lets every held request (and later ones) answer.
  void release_holds() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      holds_released_ = true;
    }
    release_.notify_all();
  }
  std::string url(const std::string& path) const { return origin() + path; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }

 private:
  void answer(const httplib::Request& req, httplib::Response& res) {
    Reply r;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++hits_[req.path];
      auto it = replies_.find(req.path);
      if (it == replies_.end()) {
        res.status = 404;
        return;
      }
      r = it->second;
      if (r.stall) release_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
      if (r.hold) release_.wait_for(lock, std::chrono::seconds(20), [this] { return released_ || holds_released_; });
    }
    res.status = r.status;
    if (!r.location.empty()) res.set_header("Location", r.location);
    if (r.chunked) {
      res.set_chunked_content_provider(r.type, [this](std::size_t, httplib::DataSink& sink) {
        std::string zeros(64 * 1024, '0');
        for (int i = 0; i < 1024 && !stopping(); ++i)
          if (!sink.write(zeros.data(), zeros.size())) return false;
        sink.done();
        return true;
      });
      return;
    }
    res.set_content(r.body, r.type.c_str());
  }
  bool stopping() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return released_;
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable release_;
  bool released_ = false;
  bool holds_released_ = false;
  std::map<std::string, Reply> replies_;
  std::map<std::string, int> hits_;
};

// A port on 127.0.0.1 where nothing listens (connections are refused).
inline int refused_port() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

// Steps frames (with a short real pause, so transfers can move) until `done`
// holds or `seconds` of real time ran out; returns whether it held.
inline bool step_until(SceneFixture& f, const std::function<bool()>& done, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    f.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// How the frame loop kept up while a test waited on the network.
struct Pace {
  double seconds = 0;        // real time until `done` held (or the limit)
  double slowest_frame = 0;  // the longest single frame, in seconds
  int frames = 0;
};

// step_until, timing every frame.
inline Pace paced_until(SceneFixture& f, const std::function<bool()>& done, double seconds) {
  using Clock = std::chrono::steady_clock;
  auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
  Pace p;
  auto start = Clock::now();
  while (!done() && since(start) < seconds) {
    auto t = Clock::now();
    f.step();
    p.slowest_frame = std::max(p.slowest_frame, since(t));
    ++p.frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  p.seconds = since(start);
  return p;
}

}  // namespace furrow::testing
