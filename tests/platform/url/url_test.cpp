#include "platform/url/url.h"

#include <gtest/gtest.h>

#include "platform/url/private_network.h"
#include "platform/url/url_session.h"

namespace platform {
namespace {

TEST(URL, ATextIsAnAddressByTheStrictRule) {
    const struct {
        std::string_view text;
        bool isAddress;
    } cases[] = {
        {"", false},
        {" ", false},
        {"http://host/a b", false},
        {" http://host/", false},
        {"http://host/\n", false},
        {"http://host/100%", false},
        {"http://host/%zz", false},
        {"http://host/%2", false},
        {"http://host/%20", true},
        {"http://host/{id}", false},
        {"http://host/a|b", false},
        {"http://host/\"a\"", false},
        {"http://host/<a>", false},
        {"http://host/a\\b", false},
        {"http://host/\xe0\xa4\x95", false},
        {"http://host:80:80/", false},
        {"http://host:80x/", false},
        {"http://[::1/", false},
        {"http://host/#one#two", false},
        {"http://host/?asset_ids=in;SEN-II,in;NSX-II,in;nbx-II", true},
        {"http://host/?a=b&c=d?e:f@g'h(i)!$*+j;k,l/m", true},
        {"brightledgerwidget://stock/?id=in;SEN-II&title=NIFTYBANK&positionSelected=1", true},
        {"brightledgerwidget://news/?url=https://host/story&articleType=&storyId=&isArticle=1", true},
        {"brightledgerwidget://openPortfolio", true},
        {"http://[::1]:8080/", true},
        {"http://user:secret@host/", true},
        {"news/?a=b", true},
        {"mailto:someone", true},
        {std::string_view("http://host/\0tail", 17), false},
    };
    for (const auto& [text, isAddress] : cases) {
        EXPECT_EQ(URL::parse(text).has_value(), isAddress) << text;
    }
}

TEST(URL, KeepsItsTextAndKnowsSchemeAndHost) {
    const auto url = URL::parse("HTTP://Service.EXAMPLE:80/Path?Query#Part");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->text(), "HTTP://Service.EXAMPLE:80/Path?Query#Part");
    EXPECT_EQ(url->scheme(), "http");
    EXPECT_EQ(url->host(), "service.example");
    EXPECT_EQ(URL::parse("https://[FE80::1]/")->host(), "fe80::1");
    EXPECT_EQ(URL::parse("/news/?a=b")->scheme(), "");
    EXPECT_EQ(URL::parse("/news/?a=b")->host(), "");
}

TEST(PrivateHosts, AreKnownByTheirAddress) {
    const struct {
        std::string_view address;
        bool isPrivate;
    } cases[] = {
        {"127.0.0.1", true},
        {"0.0.0.0", true},
        {"10.1.2.3", true},
        {"100.64.0.1", true},
        {"100.128.0.1", false},
        {"169.254.169.254", true},
        {"172.15.255.255", false},
        {"172.16.0.1", true},
        {"172.31.255.255", true},
        {"172.32.0.0", false},
        {"192.168.0.1", true},
        {"198.19.0.1", true},
        {"224.0.0.1", true},
        {"255.255.255.255", true},
        {"8.8.8.8", false},
        {"::1", true},
        {"::", true},
        {"::ffff:127.0.0.1", true},
        {"::ffff:8.8.8.8", false},
        {"64:ff9b::10.0.0.1", true},
        {"2002:7f00:1::", true},
        {"fe80::1", true},
        {"fd00::1", true},
        {"ff02::1", true},
        {"2001:4860:4860::8888", false},
        {"service.example", false},
        {"10.example", false},
    };
    for (const auto& [address, isPrivate] : cases)
        EXPECT_EQ(isPrivateNumericAddress(address), isPrivate) << address;
}

}  // namespace
}  // namespace platform
