// A plain-HTTP server on the loopback address for tests and benchmarks: one thread, one
// connection at a time, answers by path from a table. Bounded: it serves at most
// maxConnections connections and stops with its owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace yx::dartweb::testing {

struct Answer {
    Answer() = default;
    Answer(int s, std::string b) : status(s), body(std::move(b)) {}
    static Answer slow(std::string b, int stallMs, size_t chunkBytes) {
        Answer a(200, std::move(b));
        a.stallMs = stallMs;
        a.chunkBytes = chunkBytes;
        return a;
    }
    static Answer redirect(std::string to) {
        Answer a(302, {});
        a.location = std::move(to);
        return a;
    }

    int status = 200;
    std::string body;
    // Sends the body this slowly: a pause of stallMs after each chunk (0: at once).
    int stallMs = 0;
    size_t chunkBytes = 65536;
    std::string location;  // a redirect's target
};

class LocalHttpServer {
  public:
    explicit LocalHttpServer(int maxConnections = 1000);
    ~LocalHttpServer();
    // The port it listens on (0 when it could not start).
    int port() const { return port_; }
    std::string url(const std::string& path) const;
    void answer(const std::string& path, Answer a);
    int requests() const { return requests_.load(); }
    // Connections whose sending was cut by the client.
    int cutByClient() const { return cut_.load(); }

  private:
    void serve();
    void handle(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    int maxConnections_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0}, cut_{0};
    std::mutex m_;
    std::map<std::string, Answer> answers_;
    std::thread thread_;
};

}  // namespace yx::dartweb::testing
