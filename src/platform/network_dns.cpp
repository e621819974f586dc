// Name servers from the resolver's configuration.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "platform/network_files.h"
#include "platform/text_fields.h"

namespace {

// The address without a "%scope" suffix, as inet_pton wants it.
std::string withoutScope(std::string_view text)
{
    return std::string(text.substr(0, text.find('%')));
}

bool isAddress(std::string_view text)
{
    const std::string bare = withoutScope(text);
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, bare.c_str(), &v4) == 1 || inet_pton(AF_INET6, bare.c_str(), &v6) == 1;
}

bool isLoopback(const std::string& text)
{
    const std::string bare = withoutScope(text);
    in_addr v4{};
    if (inet_pton(AF_INET, bare.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, bare.c_str(), &v6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    if (IN6_IS_ADDR_V4MAPPED(&v6))
        return v6.s6_addr[12] == 127;
    return false;
}

std::vector<std::string> nameserversOf(const std::filesystem::path& file)
{
    auto text = readSmallFile(file);
    return text ? parseNameservers(*text) : std::vector<std::string>{};
}

}  // namespace

std::vector<std::string> parseNameservers(std::string_view text)
{
    std::vector<std::string> servers;
    for (std::string_view line : splitLines(text)) {
        auto fields = splitFields(line);
        if (fields.size() < 2 || fields[0] != "nameserver")
            continue;  // comments start with '#' or ';' and never match
        if (isAddress(fields[1]))
            servers.emplace_back(fields[1]);
    }
    return servers;
}

bool onlyLocalResolvers(const std::vector<std::string>& servers)
{
    if (servers.empty())
        return false;
    for (const auto& server : servers)
        if (!isLoopback(server))
            return false;
    return true;
}

std::vector<std::string> readDnsServers(const std::filesystem::path& root)
{
    auto servers = nameserversOf(root / "etc/resolv.conf");
    if (!onlyLocalResolvers(servers))
        return servers;
    // systemd-resolved's stub answers on loopback; the servers it forwards
    // to are what the user wants to see.
    auto upstream = nameserversOf(root / "run/systemd/resolve/resolv.conf");
    return upstream.empty() ? servers : upstream;
}
