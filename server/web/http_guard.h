// The back office's HTTP server against strangers who reach its port: its TLS offers only
// forward-secret AEAD suites, replies are not held back by Nagle's algorithm, a connection
// must bring each request's head within a deadline (counted from the connection's start or
// from its last answer, however the bytes are spread), and one address is served on only so
// many connections at once. Connections are seen from their TLS handshake on (the SSL's
// socket), requests from the routing hooks, bytes from the TLS socket's reads.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/status.h"

namespace orvo::web {

struct HttpLimits {
  // From a connection's start, or its last answer, to the next request's head.
  std::chrono::milliseconds requestDeadline{10000};
  // What a connection may send between an answer and its next request's head: a stranger's
  // endless header line (or the unread body of a refused post) is cut off there.
  std::size_t headBytes = 64 * 1024;
  std::size_t perAddress = 8;  // connections served at once from one address (a browser uses 6)
  std::size_t workers = 32;    // connections served at once in all
};

class HttpGuard {
 public:
  // Sets up `server` (TLS suites, listener options, task queue, hooks on its TLS context).
  // The guard must outlive the server's threads.
  static Result<std::unique_ptr<HttpGuard>> Install(httplib::SSLServer& server, HttpLimits limits,
                                                    std::function<void(const std::string&)> log);
  ~HttpGuard();
  HttpGuard(const HttpGuard&) = delete;
  HttpGuard& operator=(const HttpGuard&) = delete;

  // From the pre- and post-routing hooks: a request's head has come / its answer is made.
  void requestBegins(const httplib::Request& req);
  void requestEnds(const httplib::Request& req);

  // For the TLS callbacks.
  void connectionStarts(int fd, const std::string& peer, const std::string& address);
  void connectionEnds(int fd);
  void received(int fd, std::size_t bytes);

 private:
  HttpGuard(HttpLimits limits, std::function<void(const std::string&)> log);
  void watch();
  struct Entry {
    std::string peer, address;
    std::chrono::steady_clock::time_point since;  // start, or the last answer
    bool busy = false;                            // a request is being served
    std::size_t unanswered = 0;                   // bytes since `since`, while not busy
    bool closed = false;
  };
  // Under mu_.
  void close(int fd, Entry& e, const std::string& why);
  // Under mu_: a flood must not flood the log (so many lines a second, then a count).
  void say(const std::string& line);
  HttpLimits limits_;
  std::function<void(const std::string&)> log_;
  std::mutex mu_;
  std::map<int, Entry> connections_;  // by socket
  bool stopping_ = false;
  std::chrono::steady_clock::time_point logSecond_{};
  int logLines_ = 0, logHeld_ = 0;
  std::condition_variable wake_;
  std::thread watchdog_;
};

}  // namespace orvo::web
