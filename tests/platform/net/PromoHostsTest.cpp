/*
 * Checks three rules for the promo servers' addresses: what counts as a bare origin, how an
 * override origin is joined to a configured URL, and that the built-in addresses are themselves
 * bare origins.
 */
#include <gtest/gtest.h>

#include "platform/net/PromoHosts.h"

namespace furrow {
namespace {

TEST(PromoHosts, AServerIsSchemeHostAndPortOnly) {
  for (const char* good :
       {"http://127.0.0.1:8642", "https://promo.example.org/", "HTTP://localhost", "http://[::1]:80"}) {
    std::string why;
    EXPECT_TRUE(is_server_origin(good, why)) << good << ": " << why;
  }
  for (const char* bad :
       {"127.0.0.1:8642", "ftp://host", "http://", "http://host/path", "http://host?x", "file:///etc"}) {
    std::string why;
    EXPECT_FALSE(is_server_origin(bad, why)) << bad;
    EXPECT_FALSE(why.empty());
  }
}

TEST(PromoHosts, AnOverrideReplacesTheServerAndKeepsThePath) {
  struct Case {
    const char* url;
    const char* origin;
    const char* expected;
  };
  for (const Case& c : std::vector<Case>{
           {"http://promo.example/Int_Tovalo_Google.xml", "http://127.0.0.1:9000",
            "http://127.0.0.1:9000/Int_Tovalo_Google.xml"},
           {"http://a.example:81/Ads_iOS.xml?v=2", "https://b.example/", "https://b.example/Ads_iOS.xml?v=2"},
           {"http://a.example", "http://b", "http://b"},
           {"Int_Tovalo_Apple.xml", "http://b", "http://b/Int_Tovalo_Apple.xml"},
       })
    EXPECT_EQ(with_origin(c.url, c.origin), c.expected) << c.url;
}

TEST(PromoHosts, TheBuildServersAreHttp) {
  PromoHosts h = build_promo_hosts();
  std::string why;
  // rfind from position 0 can match only at the start, so 0 means the prefix is there.
  EXPECT_EQ(h.promotion.rfind("http://", 0), 0u);
  EXPECT_TRUE(is_server_origin(h.promotion, why)) << why;
  EXPECT_TRUE(is_server_origin(h.ads_switch, why)) << why;
}

}  // namespace
}  // namespace furrow
