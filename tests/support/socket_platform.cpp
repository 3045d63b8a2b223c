/*
 * Wraps the socket calls of Winsock and POSIX behind one set of functions, with the platform
 * differences gathered in constants, aliases and small helpers at the top. A listener goes through
 * open_tcp_socket, bind_loopback and listen_for_connections before accept_connection; a client
 * opens a socket and calls connect_loopback. Making or binding a socket and starting to listen
 * throw on failure, while accepting, connecting and moving bytes report it in their return value.
 * Sockets are plain handles, so the caller closes them with close_socket.
 */
#include "socket_platform.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace tessholm::test {

namespace {

#ifdef _WIN32
constexpr NativeSocket NO_SOCKET = INVALID_SOCKET;
using AddressLength = int;
using PollEntry = WSAPOLLFD;
constexpr int SEND_FLAGS = 0;
constexpr int SHUTDOWN_SENDING = SD_SEND;
constexpr int SHUTDOWN_BOTH = SD_BOTH;
// Winsock counts bytes in int.
constexpr std::size_t MOST_BYTES_AT_ONCE = 1 << 20;

void start_sockets_once() {
    static std::once_flag once;
    // If the start throws, call_once leaves the flag unset, and the next socket opened tries
    // again.
    std::call_once(once, [] {
        WSADATA data{};
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            throw std::runtime_error("loopback server: Winsock could not be started");
        }
    });
}

void keep_from_children(NativeSocket socket) {
    SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
}

int poll_sockets(PollEntry* entries, unsigned long count, int milliseconds) {
    return WSAPoll(entries, count, milliseconds);
}
#else
constexpr NativeSocket NO_SOCKET = -1;
using AddressLength = socklen_t;
using PollEntry = pollfd;
// Without this flag, sending to a peer that has closed the connection would raise SIGPIPE, which
// ends the process by default.
constexpr int SEND_FLAGS = MSG_NOSIGNAL;
constexpr int SHUTDOWN_SENDING = SHUT_WR;
constexpr int SHUTDOWN_BOTH = SHUT_RDWR;
constexpr std::size_t MOST_BYTES_AT_ONCE = 1 << 20;

void start_sockets_once() {}

void keep_from_children(NativeSocket) {}  // made with SOCK_CLOEXEC

int poll_sockets(PollEntry* entries, nfds_t count, int milliseconds) { return ::poll(entries, count, milliseconds); }
#endif

// 127.0.0.host: every address of 127/8 is loopback.
sockaddr_in loopback_address(std::uint16_t port, std::uint8_t host) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl((INADDR_LOOPBACK & 0xFFFFFF00u) | host);
    address.sin_port = htons(port);
    return address;
}

}  // namespace

NativeSocket open_tcp_socket() {
    start_sockets_once();
#ifdef _WIN32
    const NativeSocket socket = ::socket(AF_INET, SOCK_STREAM, 0);
#else
    // Setting the flag in the call itself leaves no moment in which another thread could start a
    // child that inherits the socket.
    const NativeSocket socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
#endif
    if (socket == NO_SOCKET) {
        throw std::runtime_error("loopback server: " + last_socket_error());
    }
    keep_from_children(socket);
    return socket;
}

std::uint16_t bind_loopback(NativeSocket socket, std::uint16_t port, std::uint8_t host) {
    sockaddr_in address = loopback_address(port, host);
    AddressLength length = sizeof address;
    // getsockname overwrites address with what was really bound. With port 0 that is how the port
    // chosen by the system gets into the return value.
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("loopback server: " + last_socket_error());
    }
    return ntohs(address.sin_port);
}

void listen_for_connections(NativeSocket socket) {
    if (::listen(socket, SOMAXCONN) != 0) {
        throw std::runtime_error("loopback server: " + last_socket_error());
    }
}

bool accept_connection(NativeSocket listener, NativeSocket& client) {
#ifdef _WIN32
    client = ::accept(listener, nullptr, nullptr);
#else
    client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
#endif
    // On failure client holds NO_SOCKET, so there is nothing to close.
    if (client == NO_SOCKET) {
        return false;
    }
    keep_from_children(client);
    return true;
}

bool connect_loopback(NativeSocket socket, std::uint16_t port, std::uint8_t host) {
    const sockaddr_in address = loopback_address(port, host);
    return ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

void set_send_and_receive_timeout(NativeSocket socket, int seconds) {
#ifdef _WIN32
    // Winsock takes the limit as milliseconds in a DWORD, POSIX as a timeval: 5 seconds are 5000
    // here and {5, 0} below.
    const DWORD limit = static_cast<DWORD>(seconds) * 1000;
#else
    const timeval limit{seconds, 0};
#endif
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
}

std::size_t receive_bytes(NativeSocket socket, char* buffer, std::size_t size) {
    // At most 1 MiB is asked for at a time, which fits the int of Winsock. One call may return
    // less than size, so a caller that needs an exact amount has to loop.
    const auto count = ::recv(socket, buffer, static_cast<int>(std::min(size, MOST_BYTES_AT_ONCE)), 0);
    // A timeout gives 0 as well, so the caller cannot tell it from the end of the stream.
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::size_t send_bytes(NativeSocket socket, const char* data, std::size_t size) {
    // A part of the data may be sent, for example at most 1048576 bytes out of 3 MiB. The caller
    // goes on from the returned count.
    const auto count = ::send(socket, data, static_cast<int>(std::min(size, MOST_BYTES_AT_ONCE)), SEND_FLAGS);
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool wait_readable(NativeSocket socket, int milliseconds) {
    PollEntry waiting{};
    waiting.fd = socket;
    waiting.events = POLLIN;
    // 0 means the time ran out and a negative result means the poll failed; both count as not
    // readable.
    return poll_sockets(&waiting, 1, milliseconds) > 0;
}

void shutdown_sending(NativeSocket socket) { ::shutdown(socket, SHUTDOWN_SENDING); }

void shutdown_both(NativeSocket socket) { ::shutdown(socket, SHUTDOWN_BOTH); }

void close_socket(NativeSocket socket) {
#ifdef _WIN32
    ::closesocket(socket);
#else
    ::close(socket);
#endif
}

// Call this straight after the failed call, since a further system call may replace the stored
// error.
std::string last_socket_error() {
#ifdef _WIN32
    return "Winsock error " + std::to_string(WSAGetLastError());
#else
    return std::strerror(errno);
#endif
}

}  // namespace tessholm::test
