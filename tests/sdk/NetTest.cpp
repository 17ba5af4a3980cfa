#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sdk/net/Http.h"
#include "support/HttpServer.h"

namespace net = sdk::net;

// What a host sends back cannot cost the game more than the use allows, an upload goes to
// one place once, and a download that starts secure stays secure.
TEST(NetTest, RepliesAreHeldToTheirSizeAndUploadsAreSentOnceToOnePlace) {
    HttpServer elsewhere([](const HttpServer::Request&) { return HttpServer::Reply{200, "moved here"}; });
    HttpServer host([&](const HttpServer::Request& r) {
        HttpServer::Reply reply{200, "{}"};
        if (r.path == "/endless") reply.endless = true;
        if (r.path == "/big") reply.body = std::string(100 << 10, 'x');
        if (r.path == "/moved") {
            reply.status = 307;
            reply.headers = {{"Location", elsewhere.Url("/target")}};
        }
        return reply;
    });
    struct Case {
        const char* name;
        std::function<net::Response()> call;
        long status;
        std::string error;  // "" for a transfer that went through
        std::string body;
    };
    const size_t kLimit = 64 << 10;
    const Case cases[] = {
        {"a body that never ends", [&] { return net::Get(host.Url("/endless"), 20, nullptr, kLimit); }, 0,
         "the reply is larger than 65536 bytes", ""},
        {"a body larger than the use takes", [&] { return net::Get(host.Url("/big"), 20, nullptr, kLimit); }, 0,
         "the reply is larger than 65536 bytes", ""},
        {"a file that never ends", [&] { return net::Get("file:///dev/zero", 20, nullptr, kLimit); }, 0,
         "the reply is larger than 65536 bytes", ""},
        {"a download that is moved", [&] { return net::Get(host.Url("/moved"), 20, nullptr, kLimit); }, 200, "",
         "moved here"},
        {"an upload that is moved",
         [&] { return net::Post(host.Url("/moved"), "line\n", "text/plain", 20, nullptr, kLimit); }, 307, "HTTP 307",
         "{}"},
        {"an upload to a file",
         [&] { return net::Post("file:///tmp/collector", "line\n", "text/plain", 20, nullptr, kLimit); }, 0,
         "unsupported URL scheme", ""},
    };
    for (const Case& c : cases) {
        const net::Response r = c.call();
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.body, c.body) << c.name;
    }
    // The moved upload went nowhere else: the one request the other host saw is the GET's.
    ASSERT_EQ(elsewhere.requests().size(), 1u);
    EXPECT_EQ(elsewhere.requests()[0].method, "GET");
    EXPECT_STREQ(net::RedirectSchemes("https://config.example/doc.json"), "https");
    EXPECT_STREQ(net::RedirectSchemes("http://config.example/doc.json"), "http,https");
}
