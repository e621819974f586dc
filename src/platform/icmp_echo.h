#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scan/probe_result.h"

// One ICMP echo exchange over IPv4. An ICMP datagram socket is used where the
// system allows it (ping_group_range), else a raw socket (root or
// CAP_NET_RAW). The echo request is built here, and only the reply that
// matches it is accepted.
class IcmpEcho {
public:
    // The 47 data bytes of every request.
    static constexpr char kPayload[] = "Tallowbrook0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::size_t kPayloadLength = sizeof kPayload - 1;

    enum class SocketKind { Automatic, Datagram, Raw };

    // What a received packet means for the request it is judged against.
    enum class Verdict {
        Unrelated,  // someone else's packet (or our own request seen on loopback)
        Reply,      // the echo reply to our request
        Failure,    // an ICMP error message that quotes our request
    };

    // What the request and its reply must carry.
    struct Expectation {
        std::uint16_t identifier = 0;
        std::uint16_t sequence = 0;
        // A datagram socket's identifier is chosen (and filtered) by the
        // system, so it is not compared there.
        bool matchIdentifier = true;
        const std::uint8_t* data = nullptr;
        std::size_t dataLength = 0;
    };

    enum class OutcomeKind { Reply, Timeout, Error };
    struct Outcome {
        OutcomeKind kind = OutcomeKind::Error;
        std::int64_t roundTripMs = -1;
        // An Error for want of this program's own resources (no socket).
        OwnLimit ownLimit = OwnLimit::None;
    };

    // An ICMP echo request (type 8, code 0) with its checksum filled in.
    static std::vector<std::uint8_t> buildRequest(std::uint16_t identifier, std::uint16_t sequence,
                                                  const std::uint8_t* data, std::size_t length);

    // Judges one packet as a raw socket (`includesIpHeader`, the IPv4 header
    // in front) or a datagram socket (the ICMP message alone) delivers it.
    // `fromTarget` tells whether the packet's source is the probed address;
    // only a reply from there counts, while an error may come from a router.
    static Verdict judge(const std::uint8_t* packet, std::size_t length, bool includesIpHeader,
                         const Expectation& expected, bool fromTarget);

    // Sends one request to `target` and waits up to `timeoutMs` for its reply.
    // Timeout: no answer by the deadline, or the send reported the host
    // unreachable. Error: no ICMP socket could be opened, another send or
    // receive failure, or an ICMP error that quotes the request.
    static Outcome exchange(in_addr target, int timeoutMs, SocketKind kind = SocketKind::Automatic);

private:
    static Outcome exchangeOn(int fd, bool raw, in_addr target, int timeoutMs);
};
