/*
 * Serves canned HTTP answers to client code under test. The constructor opens the listener and
 * starts an accepting thread, which hands each connection to a thread running serve(): it reads
 * the request header, records the path, asks the handler and writes the answer. The waiting loops
 * watch stopping_, which the destructor sets before joining the threads, and mutex_ guards
 * connections_ and paths_, which several threads touch.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace nolta::testing {

// A small HTTP/1.1 server on 127.0.0.1 and a free port, one thread per connection, every answer with
// "Connection: close". The handler maps a request path to an answer.
class LoopbackHttpServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        bool chunked = false;  // no Content-Length; the body in chunks
        bool trickle = false;  // after the header, one byte a second until the client leaves
    };
    using Handler = std::function<Answer(const std::string& path)>;

    // The handler runs on the connection threads without a lock, so whatever it captures must
    // outlive the server and bear concurrent calls.
    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free one; getsockname below reads back which.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started in the body, not the initialiser list: mutex_, connections_ and paths_ are
        // declared after acceptor_ and must exist before the loop uses them.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackHttpServer()
    {
        // The order matters: once the acceptor is joined, no connection can be added. The threads
        // are then joined outside the lock, because serve() takes mutex_ to record its path and
        // would otherwise deadlock with this join.
        stopping_ = true;
        acceptor_.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard lock(mutex_);
            connections.swap(connections_);
        }
        for (auto& c : connections) {
            c.join();
        }
        ::close(listener_);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    std::vector<std::string> paths() const
    {
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    void acceptLoop()
    {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            // A blocking accept would never notice stopping_; this wakes at least every 50 ms to
            // look.
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, fd] {
                serve(fd);
                ::close(fd);
            });
        }
    }

    bool sendAll(int fd, std::string_view data)
    {
        while (!data.empty()) {
            // Without MSG_NOSIGNAL, a client that has hung up would end the whole test program
            // with SIGPIPE. send may take only part of the data, hence the loop.
            const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    void serve(int fd)
    {
        std::string request;
        char buffer[4096];
        // The header may arrive in several pieces, so it is gathered until its blank line.
        while (request.find("\r\n\r\n") == std::string::npos && !stopping_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the path is the 6 characters
        // from 4, query included.
        const auto start = request.find(' ');
        const auto end = request.find(' ', start + 1);
        if (start == std::string::npos || end == std::string::npos) {
            return;
        }
        const std::string path = request.substr(start + 1, end - start - 1);
        {
            // Recorded before the handler runs, so paths() also lists requests whose answer is
            // still under way or breaks off. The lock is released first, so a slow handler holds
            // up nobody else.
            std::lock_guard lock(mutex_);
            paths_.push_back(path);
        }
        const Answer answer = handler_(path);
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " Status\r\nConnection: close\r\n";
        for (const auto& [name, value] : answer.headers) {
            head += name + ": " + value + "\r\n";
        }
        if (answer.chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        } else if (!answer.trickle) {
            // A trickled answer announces no length, so the client cannot tell when it is complete
            // and keeps waiting.
            head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        }
        head += "\r\n";
        if (!sendAll(fd, head)) {
            return;
        }
        if (answer.trickle) {
            for (int second = 0; !stopping_; ++second) {
                if (!sendAll(fd, "x")) {
                    return;
                }
                // The second is slept in tenths, so that the destructor waits about 100 ms at
                // most.
                for (int i = 0; i < 10 && !stopping_; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
            return;
        }
        if (answer.chunked) {
            // A body of 150,000 bytes goes out as chunks of 65,536, 65,536 and 18,928, announced
            // in hex as 10000, 10000 and 49f0. An empty body skips the loop and sends just the
            // closing zero chunk.
            constexpr std::size_t chunk = 64 * 1024;
            for (std::size_t at = 0; at < answer.body.size(); at += chunk) {
                const auto part = std::string_view(answer.body).substr(at, chunk);
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", part.size());
                if (!sendAll(fd, size) || !sendAll(fd, part) || !sendAll(fd, "\r\n")) {
                    return;
                }
            }
            sendAll(fd, "0\r\n\r\n");
            return;
        }
        sendAll(fd, answer.body);
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    // Mutable, so that the const paths() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<std::string> paths_;
};

}  // namespace nolta::testing
