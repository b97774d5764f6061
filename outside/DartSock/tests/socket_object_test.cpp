// The socket control registered from the program folder and created by its ProgID, as the
// program's component installation leaves it, talking to a listening socket of the test
// on the loopback address.
#include <arpa/inet.h>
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
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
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
        peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return peer_;
    }
    std::string readExactly(size_t n) {
        std::string out;
        char buf[4096];
        while (out.size() < n) {
            const ssize_t r = ::recv(peer_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (r <= 0) break;
            out.append(buf, static_cast<size_t>(r));
        }
        return out;
    }
    void write(const std::string& s) { ASSERT_EQ(::send(peer_, s.data(), s.size(), MSG_NOSIGNAL), static_cast<ssize_t>(s.size())); }
    void hangUp() {
        ::close(peer_);
        peer_ = -1;
    }

  private:
    int fd_ = -1, peer_ = -1, port_ = 0;
};

class SocketControlTest : public sys::testing::TestRootFixture {
  protected:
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
            events_ = com::makeRef<com::EventSink>(sock_->typeInfo() ? &sock_->typeInfo()->events : nullptr);
            for (const char* name : {"Connect", "Close"})
                events_->on(name, [this, name](std::span<com::Value>) { seen_.push_back(name); });
            events_->on("DataArrival", [this](std::span<com::Value> a) {
                seen_.push_back("DataArrival " + std::to_string(a[0].variant().longOr(-1)));
            });
            events_->on("Error", [this](std::span<com::Value> a) {
                seen_.push_back("Error " + std::to_string(a[0].variant().longOr(-1)));
            });
            sock_->connectionPoint()->advise(events_);
        }
    }
    int32_t callLong(const char* name, auto&&... args) {
        com::Value r;
        EXPECT_TRUE(com::callName(*sock_, name, &r, args...).isOk()) << name;
        return r.variant().longOr(-99);
    }
    std::string receive() {
        com::Value r;
        EXPECT_TRUE(com::callName(*sock_, "Receive", &r).isOk());
        return r.variant().stringRef();
    }
    // Delivers events until the condition holds.
    bool deliverUntil(const std::function<bool()>& done) {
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
    for (char& ch : library) ch = kit::lowerChar(ch);
    EXPECT_NE(library.find("dartsock"), std::string::npos) << cls->library;
    ASSERT_TRUE(created_.isOk()) << created_.reason();
    ASSERT_GT(server_.port(), 0);

    EXPECT_NE(callLong("Connect", "127.0.0.1", int32_t{server_.port()}), 0);
    EXPECT_EQ(seen_, std::vector<std::string>{"Connect"});
    EXPECT_EQ(callLong("State"), 1);
    ASSERT_GE(server_.accept(), 0);

    // Binary bytes both ways, larger than one socket read.
    std::string out(100000, '\0');
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(i * 7);
    EXPECT_EQ(callLong("Send", out), 100000);
    EXPECT_EQ(server_.readExactly(out.size()), out);

    server_.write("hello\r\n");
    ASSERT_TRUE(deliverUntil([&] { return saw("DataArrival 7"); }));
    EXPECT_EQ(receive(), "hello\r\n");
    EXPECT_EQ(receive(), "");

    server_.write("bye");
    server_.hangUp();
    ASSERT_TRUE(deliverUntil([&] { return saw("Close"); }));
    EXPECT_EQ(receive(), "bye") << "bytes that arrived before the close stay readable";
    EXPECT_EQ(callLong("State"), 0);
    EXPECT_EQ(callLong("Send", "x"), -1);
    EXPECT_TRUE(saw("Error " + std::to_string(kSockErrorNotConnected)));
}

TEST_F(SocketControlTest, BadAddressesAndARefusedConnectionRaiseErrorAndLeaveItClosed) {
    ASSERT_TRUE(created_.isOk()) << created_.reason();
    // A port nobody listens on: the listener's, after it is gone.
    int freePort = 0;
    {
        Listener gone;
        freePort = gone.port();
    }
    struct Case {
        std::string host;
        int32_t port;
    };
    for (const Case& c : {Case{"", 80}, Case{"127.0.0.1", 0}, Case{"127.0.0.1", 70000}, Case{"127.0.0.1", freePort}}) {
        seen_.clear();
        EXPECT_EQ(callLong("Connect", c.host, c.port), 0) << c.host << ":" << c.port;
        ASSERT_EQ(seen_.size(), 1u) << c.port;
        EXPECT_EQ(seen_[0].rfind("Error ", 0), 0u) << seen_[0];
        EXPECT_EQ(callLong("State"), 0);
    }
    EXPECT_TRUE(saw("Error " + std::to_string(ECONNREFUSED)));
}

}  // namespace
}  // namespace yx::dartsock
