// The socket control registered from the program folder and created by its ProgID, as the
// program's component installation leaves it, talking to a listening socket of the test
// on the loopback address.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/DartSock/socket_object.h"
#include "platform/com/classes.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/registry.h"
#include "platform/sys/tests/eventually.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::dartsock {
namespace {

// A listening socket on 127.0.0.1 (a free port); the kernel completes connects before
// accept, so the test needs no thread.
class Listener {
  public:
    // The address is zeroed, so its port is 0 and bind picks a free one; getsockname then reads
    // that port back.
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // If any step fails, port_ stays 0, which the tests assert against before they connect.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~Listener() {
        if (peer_ >= 0) ::close(peer_);
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }
    // The peer of the connection the object made.
    int accept() {
        // Blocks until the connection the object made is queued; the handshake is already done by
        // then.
        peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return peer_;
    }
    std::string readExactly(size_t n) {
        std::string out;
        char buf[4096];
        while (out.size() < n) {
            // A read never asks for more than is still missing; a close or an error ends the loop
            // early with a short result.
            const ssize_t r = ::recv(peer_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (r <= 0) break;
            out.append(buf, static_cast<size_t>(r));
        }
        return out;
    }
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE.
    void write(const std::string& s) { ASSERT_EQ(::send(peer_, s.data(), s.size(), MSG_NOSIGNAL), static_cast<ssize_t>(s.size())); }
    // Sends from `at` onwards without blocking until the socket takes no more; the new `at`.
    size_t sendWhatFits(const std::string& s, size_t at) {
        ::fcntl(peer_, F_SETFL, ::fcntl(peer_, F_GETFL) | O_NONBLOCK);
        // The peer socket stays non-blocking from here on; a full send buffer makes send return
        // -1, which ends the loop.
        while (at < s.size()) {
            const ssize_t n = ::send(peer_, s.data() + at, s.size() - at, MSG_NOSIGNAL);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        return at;
    }
    void hangUp() {
        ::close(peer_);
        peer_ = -1;
    }

  private:
    int fd_ = -1, peer_ = -1, port_ = 0;
};

class SocketControlTest : public sys::testing::TestRootFixture {
  protected:
    // Each test reloads the registry, copies the built library into the program folder under its
    // native file name and registers it there under the component name, then creates the object by
    // its ProgID.
    SocketControlTest() {
        sys::regReload();
        com::setComponentFolders({sys::programFolder(), sys::systemFolder()});
        sys::createFolderTree(sys::programFolder());
        const std::string folder = sys::toNative(sys::programFolder()).value_or("");
        std::filesystem::copy_file(YX_DARTSOCK_LIBRARY, std::filesystem::path(folder) / "libDartSock.so",
                                   std::filesystem::copy_options::overwrite_existing);
        registration_ = com::registerLibrary(sys::withTrailingBackslash(sys::programFolder()) + "DartSock.dll");
        if (registration_.isOk()) created_ = com::createObject(kSocketProgId, sock_);
        if (sock_) {
            // When the type has no event information, the sink gets none.
            events_ = com::makeRef<com::EventSink>(sock_->typeInfo() ? &sock_->typeInfo()->events : nullptr);
            for (const char* name : {"Connect", "Close"})
                events_->on(name, [this, name](std::span<com::Value>) { seen_.push_back(name); });
            events_->on("DataArrival", [this](std::span<com::Value> a) {
                seen_.push_back("DataArrival " + std::to_string(a[0].variant().longOr(-1)));
            });
            events_->on("Error", [this](std::span<com::Value> a) {
                seen_.push_back("Error " + std::to_string(a[0].variant().longOr(-1)));
            });
            // The handlers are in place before advise, so no event raised later is missed.
            sock_->connectionPoint()->advise(events_);
        }
    }
    int32_t callLong(const char* name, auto&&... args) {
        com::Value r;
        EXPECT_TRUE(com::callName(*sock_, name, &r, args...).isOk()) << name;
        // -99 tells a result that is not a number apart from the control's own 0 and -1.
        return r.variant().longOr(-99);
    }
    std::string receive() {
        com::Value r;
        EXPECT_TRUE(com::callName(*sock_, "Receive", &r).isOk());
        return r.variant().stringRef();
    }
    // Delivers events until the condition holds.
    bool deliverUntil(const std::function<bool()>& done) {
        // DeliverEvents runs before each check, so events are raised and handled on the test's
        // thread.
        return yx::testing::eventually([&] {
            EXPECT_TRUE(com::callName(*sock_, "DeliverEvents", nullptr).isOk());
            return done();
        });
    }
    bool saw(const std::string& e) const { return std::find(seen_.begin(), seen_.end(), e) != seen_.end(); }

    com::Status registration_ = com::Status::failed("not run");
    com::Status created_ = com::Status::failed("not run");
    com::Ref<com::Object> sock_;
    com::Ref<com::EventSink> events_;
    std::vector<std::string> seen_;
    Listener server_;
};

TEST_F(SocketControlTest, RegisteredControlConnectsSendsReceivesAndSeesThePeerClose) {
    ASSERT_TRUE(registration_.isOk()) << registration_.reason();
    const auto cls = com::findClass(kSocketProgId);
    ASSERT_TRUE(cls.has_value());
    std::string library = cls->library;
    // The class's library path is compared without letter case.
    for (char& ch : library) ch = kit::lowerChar(ch);
    EXPECT_NE(library.find("dartsock"), std::string::npos) << cls->library;
    ASSERT_TRUE(created_.isOk()) << created_.reason();
    ASSERT_GT(server_.port(), 0);

    EXPECT_NE(callLong("Connect", "127.0.0.1", int32_t{server_.port()}), 0);
    // The Connect event is raised during the Connect call itself, before any DeliverEvents.
    EXPECT_EQ(seen_, std::vector<std::string>{"Connect"});
    EXPECT_EQ(callLong("State"), 1);
    ASSERT_GE(server_.accept(), 0);

    // Binary bytes both ways, larger than one socket read.
    std::string out(100000, '\0');
    // i * 7 wraps into a char, so the data includes zero bytes and every other byte value.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(i * 7);
    EXPECT_EQ(callLong("Send", out), 100000);
    EXPECT_EQ(server_.readExactly(out.size()), out);

    server_.write("hello\r\n");
    // "hello\r\n" is 7 bytes, so DataArrival reports 7.
    ASSERT_TRUE(deliverUntil([&] { return saw("DataArrival 7"); }));
    EXPECT_EQ(receive(), "hello\r\n");
    // A second Receive returns nothing, because the first one took every byte.
    EXPECT_EQ(receive(), "");

    server_.write("bye");
    server_.hangUp();
    // The peer writes and closes before any delivery, so the data and the end of the stream arrive
    // together.
    ASSERT_TRUE(deliverUntil([&] { return saw("Close"); }));
    EXPECT_EQ(receive(), "bye") << "bytes that arrived before the close stay readable";
    EXPECT_EQ(callLong("State"), 0);
    // Sending after the close fails with -1 and raises kSockErrorNotConnected.
    EXPECT_EQ(callLong("Send", "x"), -1);
    EXPECT_TRUE(saw("Error " + std::to_string(kSockErrorNotConnected)));
}

// A peer that sends far more than the receive buffer holds before the host reads anything:
// each call reads a bounded step, the buffer stops at its cap while TCP holds the peer back,
// and Receive then hands over every byte in order.
TEST_F(SocketControlTest, AFloodingPeerIsReadInBoundedStepsUpToTheCapAndNothingIsLost) {
    ASSERT_TRUE(created_.isOk()) << created_.reason();
    ASSERT_NE(callLong("Connect", "127.0.0.1", int32_t{server_.port()}), 0);
    ASSERT_GE(server_.accept(), 0);
    std::string flood(3 * kMaxPendingBytes, '\0');
    // Byte i is (i * 131) ^ (i >> 12); the shift makes byte 4096 differ from byte 0, so data that
    // was shifted by whole 256-byte blocks would fail the final comparison.
    for (size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<char>((i * 131) ^ (i >> 12));
    size_t sent = server_.sendWhatFits(flood, 0);
    // What the system buffers take at once must exceed one read, or the bounded step cannot show.
    ASSERT_GT(sent, kMaxReadPerCall) << "the system's buffers hold more than one call reads";

    int64_t reported = 0, largest = 0, largestStep = 0;
    events_->on("DataArrival", [&](std::span<com::Value> a) {
        // The argument is the running total waiting in the buffer, so the difference from the
        // previous total is what one call read.
        const int64_t total = a[0].variant().longOr(-1);
        largestStep = std::max(largestStep, total - reported);
        largest = std::max(largest, total);
        reported = total;
    });
    // The host delivers events while the peer keeps sending whatever the connection takes.
    ASSERT_TRUE(deliverUntil([&] {
        sent = server_.sendWhatFits(flood, sent);
        // At most 65536 bytes a call, so reaching the 1048576-byte cap takes at least 16
        // DeliverEvents calls.
        return reported >= static_cast<int64_t>(kMaxPendingBytes);
    }));
    // With the buffer full, further calls still return at once and take nothing more.
    for (int i = 0; i < 4; ++i) {
        sent = server_.sendWhatFits(flood, sent);
        ASSERT_TRUE(com::callName(*sock_, "DeliverEvents", nullptr).isOk());
    }
    // Four more calls at the cap must leave the total at the cap exactly.
    EXPECT_EQ(largest, static_cast<int64_t>(kMaxPendingBytes)) << "the buffer fills up to its cap and no further";
    EXPECT_LE(largestStep, static_cast<int64_t>(kMaxReadPerCall));
    // More than the cap is on the connection, so the rest sits in the system's buffers, to be read
    // once Receive makes room.
    EXPECT_GT(sent, kMaxPendingBytes) << "the peer got more than the cap onto the connection";
    EXPECT_EQ(callLong("State"), 1) << "a full buffer keeps the connection";

    std::string got;
    size_t largestReceive = 0;
    ASSERT_TRUE(yx::testing::eventually([&] {
        sent = server_.sendWhatFits(flood, sent);
        const std::string part = receive();
        largestReceive = std::max(largestReceive, part.size());
        got += part;
        // Ends after all 3 × 1048576 = 3145728 bytes; the peer keeps sending as room appears.
        return got.size() >= flood.size();
    }));
    EXPECT_LE(largestReceive, kMaxPendingBytes);
    EXPECT_TRUE(got == flood) << "every byte arrives once, in order";
}

TEST_F(SocketControlTest, BadAddressesAndARefusedConnectionRaiseErrorAndLeaveItClosed) {
    ASSERT_TRUE(created_.isOk()) << created_.reason();
    // A port nobody listens on: the listener's, after it is gone.
    int freePort = 0;
    {
        Listener gone;
        // The listener closes when the block ends, so a connect to its port is refused.
        freePort = gone.port();
    }
    struct Case {
        std::string host;
        int32_t port;
    };
    // An empty host, two ports outside 1..65535, and a refused connection.
    for (const Case& c : {Case{"", 80}, Case{"127.0.0.1", 0}, Case{"127.0.0.1", 70000}, Case{"127.0.0.1", freePort}}) {
        seen_.clear();
        EXPECT_EQ(callLong("Connect", c.host, c.port), 0) << c.host << ":" << c.port;
        ASSERT_EQ(seen_.size(), 1u) << c.port;
        // Each case raises exactly one event, an Error.
        EXPECT_EQ(seen_[0].rfind("Error ", 0), 0u) << seen_[0];
        EXPECT_EQ(callLong("State"), 0);
    }
    // seen_ is cleared at the start of each case, so this checks the refused connection, the last
    // case.
    EXPECT_TRUE(saw("Error " + std::to_string(ECONNREFUSED)));
}

}  // namespace
}  // namespace yx::dartsock
