// DartSock: the socket control of the component list ("DartSock.dll"), a small TCP client
// on the component model. Connect, send, read what arrived, close; DeliverEvents, called
// on the host's user-interface thread, looks at the socket without blocking and raises
// DataArrival, Close and Error there. One connection per object, no threads.
//
// What arrived waits in the object's receive buffer until Receive takes it. The buffer holds
// at most kMaxPendingBytes: at the cap the object reads no more, the rest waits in the
// system's socket buffer and TCP holds the peer back until Receive makes room, so a peer that
// floods the connection costs bounded memory and loses nothing. Each call reads at most
// kMaxReadPerCall bytes from the socket, so a peer that keeps sending never holds the
// user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/events.h"

namespace yx::dartsock {

inline constexpr const char* kSocketProgId = "DartSock.Tcp";

enum SocketMember : com::DispId {
    kSockConnect = 1,
    kSockSend = 2,
    kSockReceive = 3,
    kSockClose = 4,
    kSockState = 5,
    kSockDeliverEvents = 6,
    kSockTimeout = 7,
};
enum SocketEvent : com::DispId { kSockConnectEvent = 1, kSockDataArrival = 2, kSockCloseEvent = 3, kSockError = 4 };

// Error numbers of the Error event and of LastError (the system's errno values otherwise).
inline constexpr int32_t kSockErrorNotConnected = 30001;
inline constexpr int32_t kSockErrorBadAddress = 30002;
inline constexpr int32_t kSockErrorTimeout = 30003;

inline constexpr size_t kMaxPendingBytes = size_t(1) << 20;
inline constexpr size_t kMaxReadPerCall = size_t(64) << 10;

class SocketObject : public com::Dispatchable<SocketObject> {
  public:
    static void describe(com::ClassBuilder<SocketObject>& c);
    SocketObject() = default;
    ~SocketObject() override;
    SocketObject(const SocketObject&) = delete;
    SocketObject& operator=(const SocketObject&) = delete;

    // Connects to host:port (a name or a numeric address; port 1..65535) within the
    // timeout; raises Connect, or Error and returns false.
    com::Bool32 connect(const std::string& host, int32_t port);
    // Sends all bytes within the timeout; the count sent, -1 on failure (Error raised).
    int32_t send(const std::string& bytes);
    // The bytes that arrived and were not read yet (reads without blocking first), at most
    // kMaxPendingBytes; the rest comes with later calls.
    std::string receive();
    void close();
    // 0 closed, 1 connected.
    int32_t state() const { return fd_ >= 0 ? 1 : 0; }
    void deliverEvents();
    int32_t timeoutMs_ = 15000;

  private:
    // Reads what the socket holds, up to kMaxReadPerCall and the buffer's cap; false when the
    // peer closed or the socket failed.
    bool drain(int32_t& error);
    void fail(int32_t number, const std::string& text);

    int fd_ = -1;
    std::string pending_;
    size_t announced_ = 0;  // bytes of pending_ reported by DataArrival
};

}  // namespace yx::dartsock
