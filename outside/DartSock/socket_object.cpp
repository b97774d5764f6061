/*
 * A TCP client exposed as a COM class. connect resolves the host and tries each address with a
 * non-blocking connect bounded by the timeout. send blocks, within that timeout, until every byte
 * is written. Incoming bytes are collected in pending_ by drain, and deliverEvents (called from
 * outside) raises DataArrival when more bytes have arrived than were last announced, and Close
 * once the peer ends or an error occurs. receive hands over and clears everything collected so
 * far.
 */
#include "outside/DartSock/socket_object.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/com/component.h"

namespace yx::dartsock {
namespace {

// Retries an interrupted poll with the full timeout again; a timeout or any other poll failure
// returns false.
bool waitFor(int fd, short what, int32_t timeoutMs) {
    pollfd p{fd, what, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

// A non-blocking connected socket to one of the host's addresses; -1 and err set otherwise.
int connectTo(const addrinfo* a, int32_t timeoutMs, int& err) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    // An immediate connect returns at once. EINPROGRESS waits until the socket is writable and
    // then reads SO_ERROR to learn the result. A failed wait whose errno is still EINPROGRESS is
    // reported as kSockErrorTimeout. The descriptor is closed on every failure.
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return fd;
    if (errno == EINPROGRESS && waitFor(fd, POLLOUT, timeoutMs)) {
        int soErr = 0;
        socklen_t len = sizeof soErr;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len) == 0 && soErr == 0) return fd;
        err = soErr;
    } else {
        err = errno == EINPROGRESS ? kSockErrorTimeout : errno;
    }
    ::close(fd);
    return -1;
}

}  // namespace

// Binds each dispatch ID to its method, getter or property; all four events are raised on the
// user-interface thread.
void SocketObject::describe(com::ClassBuilder<SocketObject>& c) {
    c.names("IDartSock", "IDartSockEvents");
    c.method<&SocketObject::connect>(kSockConnect, "Connect", {"host", "port"});
    c.method<&SocketObject::send>(kSockSend, "Send", {"data"});
    c.method<&SocketObject::receive>(kSockReceive, "Receive");
    c.method<&SocketObject::close>(kSockClose, "Close");
    c.getter<&SocketObject::state>(kSockState, "State");
    c.method<&SocketObject::deliverEvents>(kSockDeliverEvents, "DeliverEvents");
    c.property<&SocketObject::timeoutMs_>(kSockTimeout, "Timeout");
    c.event(kSockConnectEvent, "Connect").raisedOn(com::EventThread::UserInterface);
    c.event(kSockDataArrival, "DataArrival", {{"bytesTotal", com::VarType::I4}})
        .raisedOn(com::EventThread::UserInterface);
    c.event(kSockCloseEvent, "Close").raisedOn(com::EventThread::UserInterface);
    c.event(kSockError, "Error", {{"number", com::VarType::I4}, {"description", com::VarType::Bstr}})
        .raisedOn(com::EventThread::UserInterface);
}

SocketObject::~SocketObject() {
    if (fd_ >= 0) ::close(fd_);
}

void SocketObject::fail(int32_t number, const std::string& text) { raise(kSockError, number, text); }

com::Bool32 SocketObject::connect(const std::string& host, int32_t port) {
    // Any earlier connection is closed first, even when the new address is refused.
    close();
    if (host.empty() || port < 1 || port > 65535) {
        fail(kSockErrorBadAddress, "bad address");
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICSERV is set because the port goes in as decimal text, so no service lookup
    // happens.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0 || !list) {
        fail(kSockErrorBadAddress, "host not found: " + host);
        return false;
    }
    int err = kSockErrorBadAddress;
    // Tries the addresses in resolver order until one connects; err keeps the last failure for the
    // Error event.
    for (const addrinfo* a = list; a && fd_ < 0; a = a->ai_next) fd_ = connectTo(a, timeoutMs_, err);
    ::freeaddrinfo(list);
    if (fd_ < 0) {
        fail(err, err == kSockErrorTimeout ? "connect timed out" : std::strerror(err));
        return false;
    }
    raise(kSockConnectEvent);
    return true;
}

int32_t SocketObject::send(const std::string& bytes) {
    if (fd_ < 0) {
        fail(kSockErrorNotConnected, "not connected");
        return -1;
    }
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE; the failure comes back
        // as an errno instead. An empty string returns 0 without any call.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd_, POLLOUT, timeoutMs_)) {
                fail(kSockErrorTimeout, "send timed out");
                return -1;
            }
        } else {
            const int e = errno;
            fail(e, std::strerror(e));
            // Bytes already sent stay sent; the caller gets only -1 and the Error event.
            return -1;
        }
    }
    return static_cast<int32_t>(sent);
}

bool SocketObject::drain(int32_t& error) {
    char buf[16384];
    // Reads at most kMaxReadPerCall bytes per call and never lets pending_ grow past
    // kMaxPendingBytes; with pending_ already at the cap the budget is 0, so nothing is read and
    // true is returned.
    size_t budget = std::min(kMaxReadPerCall, kMaxPendingBytes - std::min(pending_.size(), kMaxPendingBytes));
    while (budget > 0) {
        const ssize_t n = ::recv(fd_, buf, std::min(sizeof buf, budget), 0);
        if (n > 0) {
            pending_.append(buf, static_cast<size_t>(n));
            budget -= static_cast<size_t>(n);
            continue;
        }
        if (n == 0) return false;  // the peer closed
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        error = errno;
        return false;
    }
    return true;  // the rest waits in the socket until a later call
}

std::string SocketObject::receive() {
    int32_t error = 0;
    // drain's closed result is ignored here; closing is handled by deliverEvents.
    if (fd_ >= 0) drain(error);
    announced_ = 0;
    return std::exchange(pending_, {});
}

void SocketObject::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void SocketObject::deliverEvents() {
    if (fd_ < 0) return;
    int32_t error = 0;
    const bool open = drain(error);
    // Announces only growth, so bytes waiting since an earlier event do not raise it again until
    // receive resets announced_. The count is capped at INT32_MAX.
    if (pending_.size() > announced_) {
        announced_ = pending_.size();
        raise(kSockDataArrival, static_cast<int32_t>(std::min<size_t>(pending_.size(), INT32_MAX)));
    }
    // A handler may have closed the socket meanwhile.
    if (open || fd_ < 0) return;
    close();
    // A plain close by the peer raises Close with no Error event first.
    if (error != 0) fail(error, std::strerror(error));
    raise(kSockCloseEvent);
}

}  // namespace yx::dartsock

YX_COM_CLASS(yx::dartsock::SocketObject, {.progId = yx::dartsock::kSocketProgId,
                                          .name = "DartSock",
                                          .description = "DartSock TCP client",
                                          .typeLibName = "DartSockLib"});
YX_COM_LIBRARY();
