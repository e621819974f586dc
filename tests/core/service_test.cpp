#include <gtest/gtest.h>

#include <string>

#include "core/protocol.h"
#include "core/service.h"
#include "support/core/json_read_errors.h"

namespace {

std::string errorOf(const nlohmann::json& json)
{
    return testsupport::fromJsonError<Service>(json);
}

}  // namespace

TEST(Protocol, TextFormsRoundTrip)
{
    const struct {
        Protocol protocol;
        const char* text;
    } cases[] = {{Protocol::ICMP, "ICMP"}, {Protocol::TCP, "TCP"}, {Protocol::UDP, "UDP"},
                 {Protocol::HTTP, "HTTP"}, {Protocol::HTTPS, "HTTPS"}};
    for (const auto& c : cases) {
        EXPECT_EQ(protocolToString(c.protocol), c.text);
        EXPECT_EQ(protocolFromString(c.text), c.protocol);
    }
    EXPECT_EQ(protocolToString(static_cast<Protocol>(7)), "Unknown");
}

TEST(Protocol, UnknownTextThrowsInvalidArgument)
{
    for (const char* text : {"icmp", "", "Unknown", "TCP "}) {
        try {
            (void)protocolFromString(text);
            ADD_FAILURE() << "no exception for '" << text << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid protocol string: ") + text);
        }
    }
}

TEST(Protocol, ValidPorts)
{
    EXPECT_FALSE(isValidPort(0));
    EXPECT_TRUE(isValidPort(1));
    EXPECT_TRUE(isValidPort(65535));
}

TEST(Service, ConstructorDropsPortForIcmp)
{
    const Service ping("ICMP Ping", Protocol::ICMP, 7, true);
    EXPECT_EQ(ping.port, 0);
    EXPECT_TRUE(ping.isDefault);
    EXPECT_EQ(ping.httpExpectedStatus, 200);

    const Service ssh("SSH", Protocol::TCP, 22, false);
    EXPECT_EQ(ssh.port, 22);
}

TEST(Service, IdentityIsProtocolAndPort)
{
    Service a("SSH", Protocol::TCP, 22, false);
    Service b("Secure shell", Protocol::TCP, 22, true);
    b.httpExpectedStatus = 404;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);

    EXPECT_NE(Service("Web", Protocol::TCP, 80, false), Service("Web", Protocol::TCP, 8080, false));
    EXPECT_NE(Service("Web", Protocol::TCP, 80, false), Service("Web", Protocol::UDP, 80, false));
}

TEST(Service, LabelsAndEndpoints)
{
    const struct {
        Service service;
        const char* label;
        const char* endpoint;
    } cases[] = {
        {Service("SSH", Protocol::TCP, 22, false), "SSH (TCP:22)", "TCP:22"},
        {Service("ICMP Ping", Protocol::ICMP, 0, true), "ICMP Ping (ICMP)", "ICMP"},
        {makeHttpsService("HTTPS Probe", 443, 200), "HTTPS Probe (HTTPS:443)", "HTTPS:443"},
        {Service("DNS", Protocol::UDP, 53, false), "DNS (UDP:53)", "UDP:53"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.service.label(), c.label);
        EXPECT_EQ(serviceLabel(c.service).utf8_string(), c.label);
        EXPECT_EQ(serviceEndpoint(c.service).utf8_string(), c.endpoint);
    }
    // Names are UTF-8 and stay intact through the toolkit string.
    EXPECT_EQ(serviceLabel(Service("Zażółć", Protocol::TCP, 1, false)).utf8_string(), "Zażółć (TCP:1)");
}

TEST(Service, HttpFactories)
{
    const Service http = makeHttpService("Web", 8080, 301);
    EXPECT_EQ(http.protocol, Protocol::HTTP);
    EXPECT_EQ(http.port, 8080);
    EXPECT_FALSE(http.isDefault);
    EXPECT_EQ(http.httpExpectedStatus, 301);
    EXPECT_EQ(makeHttpsService("S", 443, 204).protocol, Protocol::HTTPS);
}

TEST(ServiceJson, WritesEveryKeyAndReadsBack)
{
    Service original = makeHttpsService("Portal", 8443, 302);
    original.isDefault = true;
    const nlohmann::json json = original.toJson();
    EXPECT_EQ(json.dump(),
              R"({"httpExpectedStatus":302,"isDefault":true,"name":"Portal","port":8443,"protocol":"HTTPS"})");
    EXPECT_TRUE(json["port"].is_number_unsigned());

    Service read;
    read.fromJson(json);
    EXPECT_EQ(read.name, "Portal");
    EXPECT_EQ(read.protocol, Protocol::HTTPS);
    EXPECT_EQ(read.port, 8443);
    EXPECT_TRUE(read.isDefault);
    EXPECT_EQ(read.httpExpectedStatus, 302);
}

TEST(ServiceJson, OptionalKeysDefault)
{
    Service read;
    read.isDefault = true;
    read.httpExpectedStatus = 5;
    read.fromJson({{"name", "SSH"}, {"protocol", "TCP"}, {"port", 22}});
    EXPECT_FALSE(read.isDefault);
    EXPECT_EQ(read.httpExpectedStatus, 200);
}

TEST(ServiceJson, ValidationMessages)
{
    const struct {
        nlohmann::json json;
        const char* message;
    } cases[] = {
        {{{"name", ""}, {"protocol", "bogus"}, {"port", 1}}, "Service has an empty name."},
        {{{"name", "X"}, {"protocol", "TCP"}, {"port", 0}}, "Service 'X' has invalid port 0."},
        {{{"name", "P"}, {"protocol", "ICMP"}, {"port", 7}}, "ICMP service 'P' must have port 0."},
        // Numbers are never wrapped to 16 bits.
        {{{"name", "X"}, {"protocol", "TCP"}, {"port", 65617}}, "Service 'X' has invalid port 65617."},
        {{{"name", "X"}, {"protocol", "TCP"}, {"port", 65536}}, "Service 'X' has invalid port 65536."},
        {{{"name", "X"}, {"protocol", "UDP"}, {"port", -1}}, "Service 'X' has invalid port -1."},
        {{{"name", "X"}, {"protocol", "HTTP"}, {"port", 80.7}}, "Service 'X' has invalid port 80.7."},
        {{{"name", "X"}, {"protocol", "TCP"}, {"port", true}}, "Service 'X' has invalid port true."},
        {{{"name", "P"}, {"protocol", "ICMP"}, {"port", 65536}}, "ICMP service 'P' must have port 0."},
        {{{"name", "Zażółć"}, {"protocol", "TCP"}, {"port", 0}}, "Service 'Zażółć' has invalid port 0."},
        {{{"name", "W"}, {"protocol", "HTTP"}, {"port", 80}, {"httpExpectedStatus", 4294967496.0}},
         "Invalid value 4294967496.0 for 'httpExpectedStatus' of 'W': a whole number from -2147483648 to "
         "2147483647 is required."},
        {{{"name", "W"}, {"protocol", "HTTP"}, {"port", 80}, {"httpExpectedStatus", 2147483648LL}},
         "Invalid value 2147483648 for 'httpExpectedStatus' of 'W': a whole number from -2147483648 to "
         "2147483647 is required."},
        {{{"name", "W"}, {"protocol", "HTTP"}, {"port", 80}, {"httpExpectedStatus", 200.5}},
         "Invalid value 200.5 for 'httpExpectedStatus' of 'W': a whole number from -2147483648 to "
         "2147483647 is required."},
        {{{"name", "W"}, {"protocol", "HTTP"}, {"port", 80}, {"httpExpectedStatus", false}},
         "Invalid value false for 'httpExpectedStatus' of 'W': a whole number from -2147483648 to "
         "2147483647 is required."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.json), c.message) << c.json.dump();
}

TEST(ServiceJson, AcceptsWholeNumbersAtTheLimits)
{
    const struct {
        nlohmann::json port;
        std::uint16_t expected;
    } cases[] = {{1, 1}, {65535, 65535}, {80.0, 80}, {nlohmann::json(std::uint64_t{443}), 443}};
    for (const auto& c : cases) {
        Service read;
        read.fromJson({{"name", "S"}, {"protocol", "TCP"}, {"port", c.port}});
        EXPECT_EQ(read.port, c.expected) << c.port.dump();
    }
    Service read;
    read.fromJson({{"name", "S"}, {"protocol", "HTTP"}, {"port", 80}, {"httpExpectedStatus", -2147483648LL}});
    EXPECT_EQ(read.httpExpectedStatus, INT32_MIN);
    read.fromJson({{"name", "S"}, {"protocol", "ICMP"}, {"port", 0}});
    EXPECT_EQ(read.port, 0);
}

TEST(ServiceJson, LibraryErrorsForMissingKeysAndWrongTypes)
{
    Service s;
    EXPECT_THROW(s.fromJson({{"protocol", "TCP"}, {"port", 1}}), nlohmann::json::out_of_range);
    EXPECT_THROW(s.fromJson({{"name", "S"}, {"port", 1}}), nlohmann::json::out_of_range);
    EXPECT_THROW(s.fromJson({{"name", "S"}, {"protocol", "TCP"}}), nlohmann::json::out_of_range);
    EXPECT_THROW(s.fromJson({{"name", 5}, {"protocol", "TCP"}, {"port", 1}}), nlohmann::json::type_error);
    EXPECT_THROW(s.fromJson({{"name", "S"}, {"protocol", "TCP"}, {"port", "22"}}), nlohmann::json::type_error);
    EXPECT_THROW(s.fromJson({{"name", "S"}, {"protocol", "TCP"}, {"port", 22}, {"isDefault", 1}}),
                 nlohmann::json::type_error);
    EXPECT_THROW(s.fromJson(nlohmann::json::array()), nlohmann::json::type_error);
    EXPECT_THROW(s.fromJson({{"name", "S"}, {"protocol", "tcp"}, {"port", 1}}), std::invalid_argument);
}
