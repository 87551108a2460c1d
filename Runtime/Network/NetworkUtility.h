#pragma once
// Small network helpers of the player connection and the scripts: local addresses, the host
// name and the parsing of "address:port" texts. Any thread.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

struct sockaddr_in;

constexpr int kMaxLocalIPs = 10;
constexpr int kLocalIPLength = 16;
typedef char LocalIPTable[kMaxLocalIPs][kLocalIPLength];

// Nothing to set up on this platform; the stack is ready from the start.
bool NetworkInitialize();
void NetworkCleanup();
bool GetNetworkStackReady();

// The IPv4 address of the interface that outgoing traffic would take, "0.0.0.0" when none.
core::string GetLocalIP();
// The dotted IPv4 addresses of the interfaces that are up, without 127.0.0.1, at most 10; the
// entries after the count are empty. Returns the count.
int GetIPs(LocalIPTable& ips);
// The system's host name (at most 128 characters), or the local address when it has none.
core::string GetHostName();

// "ip", "ip:port" or ":port"; empty text changes nothing. Any other form is logged as an error
// and taken as the ip. False, with nothing changed, when the port is not a whole number from 0 to
// 65535: the caller knows which setting the text came from and reports it.
[[nodiscard]] bool GetIPAndPort(core::string_ref text, core::string& ip, uint16_t& port);

core::string InAddrToIP(const sockaddr_in& address);
// An IPv4 socket address of a dotted address and a port; false when `ip` is none.
bool MakeIPv4Address(const char* ip, uint16_t port, sockaddr_in& address);
