/*
 * Serves canned HTTP answers on a kernel-chosen loopback port, for tests that drive a real client.
 * The constructor binds and listens, then starts one thread running `serve`. That thread accepts
 * one connection at a time and passes it to `handle`, which reads the request head and looks up
 * the path's answer. It then writes the head and the body in chunks, with an optional pause after
 * each. `answers_` is shared with the test thread under `m_`, while the stop flag and the counters
 * are atomics.
 */
#include "outside/DartWeb/tests/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace yx::dartweb::testing {

LocalHttpServer::LocalHttpServer(int maxConnections) : maxConnections_(maxConnections) {
    // On any setup failure `port_` stays 0 and no thread is started.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return;
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port; it is read back below.
    a.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The thread is started last, once the socket and `port_` are ready.
    thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // `serve` polls with a 20 ms timeout and `handle` checks the flag between body chunks, so the
    // join waits for those. A read of a request head can still take up to 5 s.
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    // Closed only after the join, so the thread never polls a closed descriptor.
    if (listenFd_ >= 0) ::close(listenFd_);
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalHttpServer::answer(const std::string& path, Answer a) {
    // A later answer for the same path replaces the earlier one. Connections that already copied
    // the old answer keep it.
    const std::lock_guard<std::mutex> lock(m_);
    answers_[path] = std::move(a);
}

void LocalHttpServer::serve() {
    // Only accepted connections count toward `maxConnections_`, and the loop ends at that cap or
    // on stop.
    for (int served = 0; served < maxConnections_ && !stop_.load();) {
        pollfd p{listenFd_, POLLIN, 0};
        // A timeout or a poll error just goes round again, rechecking the stop flag.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++served;
        // Connections are served one after another; each is closed as soon as its answer is
        // written or abandoned.
        handle(fd);
        ::close(fd);
    }
}

namespace {
// Repeats partial sends until everything is out. `MSG_NOSIGNAL` turns a send to a closed client
// into a failed call instead of a signal.
bool sendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}
}  // namespace

void LocalHttpServer::handle(int fd) {
    std::string request;
    char buf[4096];
    // Reads until the blank line that ends the head, or until 64 KiB. Each read waits at most 5 s,
    // and a timeout or a closed peer abandons the connection uncounted. Any request body is
    // ignored.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return;
        const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r <= 0) return;
        request.append(buf, static_cast<size_t>(r));
    }
    // Counted once the head has been read, before the answer is chosen.
    ++requests_;
    // The path lies between the first two spaces of the request line. For "GET /a?x=1 HTTP/1.1" it
    // is "/a?x=1", and the cut below makes it "/a".
    const size_t sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
    std::string path = sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
    path = path.substr(0, path.find('?'));  // answers are by path, whatever the query
    // A path with no answer in the table gets a 404.
    Answer a(404, "not here");
    {
        const std::lock_guard<std::mutex> lock(m_);
        // The answer is copied under the lock, so a slow body never holds `m_` while it is sent.
        if (const auto it = answers_.find(path); it != answers_.end()) a = it->second;
    }
    // The head carries the exact length and a close, so the client knows where the body ends and
    // must not reuse the connection.
    std::string head = "HTTP/1.1 " + std::to_string(a.status) + " X\r\nContent-Length: " + std::to_string(a.body.size()) +
                       "\r\nConnection: close\r\n";
    if (!a.location.empty()) head += "Location: " + a.location + "\r\n";
    head += "\r\n";
    if (!sendAll(fd, head.data(), head.size())) return;
    // Stops between chunks when the server is shutting down.
    for (size_t at = 0; at < a.body.size() && !stop_.load();) {
        const size_t n = std::min(a.chunkBytes, a.body.size() - at);
        if (!sendAll(fd, a.body.data() + at, n)) {
            // Counts a failed body send as a connection cut by the client.
            ++cut_;
            return;
        }
        at += n;
        // The pause follows every chunk, including the last.
        if (a.stallMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(a.stallMs));
    }
}

}  // namespace yx::dartweb::testing
