// A small HTTP/1.1 server on 127.0.0.1 (a port of the system's choosing) for tests of
// code that talks to a collector or a configuration host. One connection at a time; every
// request gets the answer the test's handler gives, then the connection closes.
//
//     HttpServer server([](const HttpServer::Request& r) { return HttpServer::Reply{200, "{}"}; });
//     Fetch(server.Url("/config.json"));
//
// A handler may block (to play a slow host) until Release() is called; the destructor
// releases it too. A reply may be lost (the connection closes unanswered) or endless.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class HttpServer {
public:
    struct Request {
        std::string method, path, body;
    };
    struct Reply {
        Reply(int s = 200, std::string b = "", std::string type = "application/json")
            : status(s), body(std::move(b)), contentType(std::move(type)) {}
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers;  // e.g. {"Location", url}
        bool lost = false;     // close without any answer, as a reply lost on the way
        bool endless = false;  // a body that never ends, until the client hangs up
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit HttpServer(Handler handler) : handler_(std::move(handler)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose; getsockname below reads back the real one for Url.
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HttpServer() {
        // The order counts: with stop_ set first, a handler woken by Release finds that no reply
        // is wanted, and the socket is closed only after the thread that polls it has ended.
        stop_ = true;
        Release();
        thread_.join();
        ::close(fd_);
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    void SetHandler(Handler h) {
        std::lock_guard<std::mutex> lock(mutex_);
        handler_ = std::move(h);
    }
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // Blocks the calling handler until Release.
    void WaitForRelease() {
        std::unique_lock<std::mutex> lock(releaseMutex_);
        release_.wait(lock, [this] { return released_; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(releaseMutex_);
            released_ = true;
        }
        release_.notify_all();
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            Handle(c);
            ::close(c);
        }
    }
    void Handle(int c) {
        std::string data;
        char buf[4096];
        size_t headerEnd = std::string::npos;
        size_t want = 0;
        while (true) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            data.append(buf, size_t(n));
            if (headerEnd == std::string::npos) {
                headerEnd = data.find("\r\n\r\n");
                if (headerEnd == std::string::npos) continue;
                const std::string head = data.substr(0, headerEnd);
                for (auto key : {"Content-Length:", "content-length:"}) {
                    const size_t at = head.find(key);
                    if (at != std::string::npos) want = std::stoul(head.substr(at + 15));
                }
            }
            if (data.size() >= headerEnd + 4 + want) break;
        }
        Request r;
        const size_t sp1 = data.find(' '), sp2 = data.find(' ', sp1 + 1);
        r.method = data.substr(0, sp1);
        r.path = data.substr(sp1 + 1, sp2 - sp1 - 1);
        r.body = data.substr(headerEnd + 4, want);
        Handler h;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(r);
            h = handler_;
        }
        const Reply reply = h(r);
        if (stop_ || reply.lost) return;
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Type: " + reply.contentType;
        for (const auto& [name, value] : reply.headers) head += "\r\n" + name + ": " + value;
        if (reply.endless) {
            head += "\r\nConnection: close\r\n\r\n";
            if (::send(c, head.data(), head.size(), MSG_NOSIGNAL) < 0) return;
            const std::string chunk(64 << 10, 'x');
            while (!stop_ && ::send(c, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
            }
            return;
        }
        const std::string out = head + "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                                "\r\nConnection: close\r\n\r\n" + reply.body;
        ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
    }

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::mutex releaseMutex_;
    std::condition_variable release_;
    bool released_ = false;
    std::thread thread_;
};
