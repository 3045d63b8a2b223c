// The few socket calls the loopback server needs, on POSIX sockets and on
// Winsock, so that the server itself has one code path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessholm::test {

#ifdef _WIN32
using NativeSocket = std::uintptr_t;  // SOCKET
#else
using NativeSocket = int;
#endif

// A TCP socket that child processes do not inherit; throws std::runtime_error when none can be made.
NativeSocket open_tcp_socket();
// Binds to 127.0.0.host at the port (0: an ephemeral one) and returns the port bound; throws on failure.
std::uint16_t bind_loopback(NativeSocket socket, std::uint16_t port = 0, std::uint8_t host = 1);
void listen_for_connections(NativeSocket socket);
// The next connection (not inherited by child processes), or nothing when accepting failed.
bool accept_connection(NativeSocket listener, NativeSocket& client);
// Connects to 127.0.0.host at the port; false when nobody listens there.
bool connect_loopback(NativeSocket socket, std::uint16_t port, std::uint8_t host = 1);
void set_send_and_receive_timeout(NativeSocket socket, int seconds);
// Bytes received, 0 at the end of the stream or on an error.
std::size_t receive_bytes(NativeSocket socket, char* buffer, std::size_t size);
// Bytes sent, 0 on an error; never raises SIGPIPE.
std::size_t send_bytes(NativeSocket socket, const char* data, std::size_t size);
// Whether data (or the end of the stream) arrives within the time.
bool wait_readable(NativeSocket socket, int milliseconds);
void shutdown_sending(NativeSocket socket);
void shutdown_both(NativeSocket socket);
void close_socket(NativeSocket socket);
// The description of the last socket error, for exceptions.
std::string last_socket_error();

}  // namespace tessholm::test
