/*
 * Checks the access functions on plain strings, with no server or socket. The address and Origin
 * tests run through tables, one row a case, and print the row's text when a check fails. Accepted
 * addresses go on from ParseListen into IsLoopback, so the two are tested on the same host text.
 */
#include "tools/doorkit/web/web_access.h"

#include <gtest/gtest.h>

namespace doorkit::web {
namespace {

TEST(WebAccess, ListenAddressesAndWhichStayOnThisMachine) {
  struct Case {
    std::string text;
    std::string host;  // empty: refused
    int port;
    bool loopback;
  } cases[] = {
      {"127.0.0.1:8023", "127.0.0.1", 8023, true},
      {"127.8.9.1:1", "127.8.9.1", 1, true},
      {"[::1]:8023", "::1", 8023, true},
      {"0.0.0.0:8023", "0.0.0.0", 8023, false},
      {"192.168.1.2:80", "192.168.1.2", 80, false},
      {"[::]:8023", "::", 8023, false},
      {"[::ffff:127.0.0.1]:8023", "::ffff:127.0.0.1", 8023, false},
      {"localhost:8023", "", 0, false},
      {"127.0.0.1", "", 0, false},
      {"127.0.0.1:0", "", 0, false},
      {"127.0.0.1:65536", "", 0, false},
      {"127.0.0.1:80x", "", 0, false},
      {":8023", "", 0, false},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<ListenAddress> a = ParseListen(c.text, error);
    // A refused row must also leave a message in `error`. The row's port and loopback mean nothing
    // then, so the rest is skipped.
    if (c.host.empty()) {
      EXPECT_FALSE(a) << c.text;
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    // ASSERT ends the test here, since the lines below dereference `a`.
    ASSERT_TRUE(a) << c.text << ": " << error;
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(IsLoopback(a->host), c.loopback) << c.text;
  }
}

TEST(WebAccess, TokenFromTheQueryOrTheCookieByExactName) {
  EXPECT_EQ(QueryValue("token=abc", "token"), "abc");
  // The token stands between two other items, and the last one, "x", has no '=' and must be passed
  // over.
  EXPECT_EQ(QueryValue("node=3&token=abc&x", "token"), "abc");
  EXPECT_EQ(QueryValue("mytoken=abc", "token"), "");
  EXPECT_EQ(QueryValue("", "token"), "");
  // The blank after each ';' has to be trimmed before the names are compared, and the cookie of
  // port 8023 must not answer for 8024.
  EXPECT_EQ(CookieValue("a=1; doorkit_web_8023=t1; doorkit_web_8024=t2", "doorkit_web_8024"), "t2");
  EXPECT_EQ(CookieValue("xdoorkit_web_8023=t1", "doorkit_web_8023"), "");
  EXPECT_EQ(TokenCookie(8023, "t", false), "doorkit_web_8023=t; Path=/; HttpOnly; SameSite=Lax");
  EXPECT_EQ(TokenCookie(443, "t", true),
            "doorkit_web_443=t; Path=/; HttpOnly; SameSite=Lax; Secure");
}

TEST(WebAccess, OnlyThePagesOwnOriginOpensTheWebSocket) {
  struct Case {
    const char* origin;
    const char* host;
    bool allowed;
  } cases[] = {
      {"http://127.0.0.1:8023", "127.0.0.1:8023", true},
      {"https://bbs.example.org", "bbs.example.org", true},
      {"HTTP://BBS.example.org", "bbs.example.org", true},
      {"http://127.0.0.1:8024", "127.0.0.1:8023", false},
      {"http://evil.example", "127.0.0.1:8023", false},
      {"http://127.0.0.1:8023.evil.example", "127.0.0.1:8023", false},
      {"null", "127.0.0.1:8023", false},
      {"", "127.0.0.1:8023", false},
      {"ftp://127.0.0.1:8023", "127.0.0.1:8023", false},
      {"http://", "", false},
  };
  // The rows cover a wrong port, a host with a longer tail, a foreign scheme, the "null" Origin
  // and an empty Host; letter case alone must not cause a refusal.
  for (const Case& c : cases)
    EXPECT_EQ(OriginAllowed(c.origin, c.host), c.allowed) << c.origin << " at " << c.host;
}

}  // namespace
}  // namespace doorkit::web
