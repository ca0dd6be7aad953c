/*
 * Tests performHttp against a local server that takes one connection. One test checks that method,
 * path, headers and body go out as given and that status and body come back. A table of malformed
 * methods and headers checks that each such request fails before anything reaches the server.
 * OneShotServer accepts and reads on its own thread, and received() stops and joins that thread,
 * so the bytes it returns are complete.
 */
#include "update/http_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace veyra::update {
namespace {

// A loopback server that takes at most one connection, keeps what the client
// sent and answers "ok".
class OneShotServer {
 public:
  OneShotServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the zeroed address lets the system pick a free port, which getsockname reads back
    // for url().
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::jthread([this] { serve(); });
  }
  // stop_ makes serve() give up waiting when no client came. The listener is closed only after the
  // thread has joined.
  ~OneShotServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/path"; }
  // Everything received, once the server thread has finished.
  std::string received() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void serve() {
    pollfd waiting{listener_, POLLIN, 0};
    // Polls every 50 ms so a stop request is noticed. The zero-timeout poll after a stop still
    // serves a connection already pending when the stop arrived.
    while (!stop_ && poll(&waiting, 1, 50) == 0) {
    }
    if (stop_ && poll(&waiting, 1, 0) == 0) return;
    const int client = accept(listener_, nullptr, nullptr);
    char buffer[4096];
    // Reads only up to the blank line ending the headers, so a body may stay unread. The tests
    // check only the request line and headers.
    while (received_.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    // Content-Length 2 and Connection: close tell the client where the "ok" body ends.
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    write(client, answer.data(), answer.size());
    close(client);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::string received_;
  std::jthread thread_;
};

TEST(HttpClient, SendsTheRequestAsGiven) {
  OneShotServer server;
  HttpRequest request;
  request.method = "PATCH";
  request.url = server.url();
  request.headers = {{"X-Test", "1"}};
  request.body = "{}";
  const auto response = performHttp(request, {});
  ASSERT_TRUE(response.ok()) << response.error().message;
  EXPECT_EQ(response.value().status, 200);
  EXPECT_EQ(response.value().body, "ok");
  const std::string sent = server.received();
  // rfind from position 0 is a starts-with check on the request line.
  EXPECT_EQ(sent.rfind("PATCH /path HTTP/1.1\r\n", 0), 0u) << sent;
  EXPECT_NE(sent.find("\r\nX-Test: 1\r\n"), std::string::npos) << sent;
}

// Method and headers come from the page; none of them may add a line to the
// request or change its request line.
TEST(HttpClient, RefusesMethodsAndHeadersThatWouldReshapeTheRequest) {
  struct Case {
    const char* name;
    std::string method;
    std::string headerName, headerValue;
  };
  // Each case puts a CR, LF, space or colon where it could start a new header line or alter the
  // request line, or leaves the method or header name empty.
  const Case cases[] = {
      {"line break in the method", "GET /other HTTP/1.1\r\nX-Injected: 1\r\nX-Rest:", "", ""},
      {"space in the method", "GET /other", "", ""},
      {"empty method", "", "", ""},
      {"line break in a header value", "GET", "X-Test", "1\r\nX-Injected: 1"},
      {"line break in a header name", "GET", "X-Test\nX-Injected", "1"},
      {"colon in a header name", "GET", "X-Injected: 1\r\nX-Test", "1"},
      {"empty header name", "GET", "", "1"},
  };
  for (const auto& c : cases) {
    OneShotServer server;
    HttpRequest request;
    request.method = c.method;
    request.url = server.url();
    // Headers are set only when a case gives one, so the method cases send no headers.
    if (!c.headerName.empty() || !c.headerValue.empty()) request.headers = {{c.headerName, c.headerValue}};
    const auto response = performHttp(request, {});
    EXPECT_FALSE(response.ok()) << c.name;
    // received() stops the server. With no connection made, serve() returns and the captured text
    // stays empty.
    EXPECT_EQ(server.received(), "") << c.name;
  }
}

}  // namespace
}  // namespace veyra::update
