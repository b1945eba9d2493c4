/*
 * Each case fetches an XML list from the loopback server into a real MerrowServerAds object, then
 * checks the resulting adsEnabling flag and the log. The list has to be served before the scene
 * loads, and frames then run until the walk over its entries shows up in the log. AdsSwitch holds
 * these steps, and the tests build one locally per case, so hit counts and log lines start from
 * nothing. The last test compares the download error lines of all four promotion classes.
 */
#include <gtest/gtest.h>

#include "PromoWorld.h"

namespace furrow::testing {
namespace {

constexpr const char* kList = "/Ads_iOS.xml";

struct ListEntry {
  std::string id;
  std::string bundle;
  std::optional<std::string> ads = std::nullopt;  // nothing: an empty <adsEnabled/>
};

class AdsSwitch : public PromoWorld {
 public:
  // Without a count the <count> element is left out altogether, which is how the default limit
  // gets tested. Values go into the XML unescaped, so they must not contain markup characters.
  void serve_list(const std::optional<std::string>& count, const std::vector<ListEntry>& entries) {
    std::string xml = "<games>";
    if (count) xml += "<count id=\"" + *count + "\"/>";
    for (const ListEntry& e : entries)
      xml += "<game id=\"" + e.id + "\"><bundleId>" + e.bundle + "</bundleId>" +
             (e.ads ? "<adsEnabled>" + *e.ads + "</adsEnabled>" : std::string("<adsEnabled/>")) + "</game>";
    server.serve(kList, xml + "</games>");
  }
  // The address goes into the Web field because PromoWorld sets the platform to Other.
  nlohmann::json switch_object(const std::string& name = "Switch") const {
    return {{"name", name},
            {"components", {{{"class", "MerrowServerAds"}, {"crossPromoXMLUrlWeb", server.url(kList)}}}}};
  }
  MerrowServerAds& ads() { return f.get<MerrowServerAds>("Switch"); }
  // Loads the switch and waits until its list has been walked.
  void read_list() {
    load({switch_object()});
    // The first "id : " line only shows that the walk has begun, so settle() adds frames for the
    // rest. A list without entries would log no such line and run into the time limit.
    EXPECT_TRUE(until([&] { return server.hits(kList) == 1 && f.log().contains_text("id : "); }));
    settle();
  }
};

TEST(RemoteAdsSwitch, OnlyTheExactTextFalseSwitchesAdsOff) {
  struct Case {
    std::optional<std::string> value;
    bool enabled;
  };
  for (const Case& c : std::vector<Case>{{"false", false},
                                         {"False", true},
                                         {"true", true},
                                         {std::nullopt, true},
                                         {" false", true},
                                         {"false ", true},
                                         {"FALSE", true}}) {
    SCOPED_TRACE(c.value.value_or("(empty element)"));
    AdsSwitch w;
    // The other app's entry stands first and says "false", so taking the value from the wrong
    // entry would fail each case that expects ads on.
    w.serve_list("2", {{"1", "com.maker.other", "false"}, {"2", kThisGame, c.value}});
    w.read_list();
    EXPECT_TRUE(w.f.log().contains("Bundle Identifier matched"));
    EXPECT_EQ(w.ads().adsEnabling, c.enabled);
  }
}

// The number logged is the walk's own counter, not the entry's id: entries numbered 2, 1 still log
// 1, 2. An entry counts only if its id equals the counter and its bundle is this game. With count
// 2 the counter runs 1, 2, 2, so a third entry with id 3 is missed while one with id 2 is found.
// Without a count it stops at 3, which misses entry 4. A match ends the walk, hence the single
// line in the last case.
TEST(RemoteAdsSwitch, TheWalkComparesEachPlaceWithACounterThatStopsAtTheCount) {
  struct Case {
    const char* name;
    std::optional<std::string> count;
    std::vector<ListEntry> entries;
    bool enabled;
    std::vector<std::string> ids_logged;
  };
  const std::vector<Case> cases = {
      {"numbered in order",
       "3",
       {{"1", "a.b"}, {"2", "c.d"}, {"3", kThisGame, "false"}},
       false,
       {"id : 1", "id : 2", "id : 3"}},
      {"our entry numbered 2 stands first",
       "2",
       {{"2", kThisGame, "false"}, {"1", "a.b", "true"}},
       true,
       {"id : 1", "id : 2"}},
      {"count 2 with three entries",
       "2",
       {{"1", "a.b"}, {"2", "c.d"}, {"3", kThisGame, "false"}},
       true,
       {"id : 1", "id : 2", "id : 2"}},
      {"past the count, an entry numbered as the count",
       "2",
       {{"1", "a.b"}, {"2", "c.d"}, {"2", kThisGame, "false"}},
       false,
       {"id : 1", "id : 2", "id : 2"}},
      {"no count: 3",
       std::nullopt,
       {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", kThisGame, "false"}},
       true,
       {"id : 1", "id : 2", "id : 3", "id : 3"}},
      {"an application whose identifier begins with ours",
       "2",
       {{"1", std::string(kThisGame) + ".pro", "false"}, {"2", kThisGame, "true"}},
       true,
       {"id : 1", "id : 2"}},
      {"our identifier with blanks around it",
       "1",
       {{"1", "\n  " + std::string(kThisGame) + "\n", "false"}},
       false,
       {"id : 1"}},
      {"the first of two entries for this game",
       "3",
       {{"1", kThisGame, "true"}, {"2", kThisGame, "false"}},
       true,
       {"id : 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdsSwitch w;
    w.serve_list(c.count, c.entries);
    w.read_list();
    EXPECT_EQ(w.ads().adsEnabling, c.enabled);
    std::vector<std::string> ids;
    for (const std::string& l : w.f.log().lines())
      if (l.rfind("id : ", 0) == 0) ids.push_back(l);
    // Comparing the whole sequence also checks how many entries were visited, which the flag alone
    // would not show.
    EXPECT_EQ(ids, c.ids_logged);
  }
}

TEST(RemoteAdsSwitch, AnEntryOfAnotherAppLogsTheSearchAndKeepsAdsOn) {
  AdsSwitch w;
  // The id fits the counter here, so the bundle alone rules the entry out and its "false" must
  // have no effect.
  w.serve_list("1", {{"1", "com.maker.other", "false"}});
  w.read_list();
  EXPECT_TRUE(w.f.log().contains("finding next game id"));
  EXPECT_TRUE(w.f.log().contains("game not found so enablind default ads true"));
  EXPECT_TRUE(w.ads().adsEnabling);
}

TEST(RemoteAdsSwitch, OneSwitchLivesAcrossScenesAndASecondCopyRemovesItself) {
  AdsSwitch w;
  w.serve_list("1", {{"1", kThisGame, "false"}});
  w.load({w.switch_object("Switch")});
  // This pointer is used after the second load, which works only because the object is kept across
  // loads.
  MerrowServerAds* first = MerrowServerAds::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(w.f.at("Switch").kept_across_loads());
  w.load({w.switch_object("Copy")});
  // The flag turning false shows that the first switch finished its download despite the scene
  // change. The frames after it give the copy time to send a request, if it were going to.
  ASSERT_TRUE(w.until([&] { return !first->adsEnabling; }));
  w.settle();
  EXPECT_EQ(w.f.world().find("Copy"), nullptr);
  EXPECT_EQ(MerrowServerAds::Instance(), first);
  EXPECT_EQ(w.server.hits(kList), 1) << "the copy never fetched";
}

TEST(RemoteAdsSwitch, WithoutARecordedSwitchInstanceFindsNone) {
  AdsSwitch w;
  EXPECT_EQ(MerrowServerAds::Instance(), nullptr);
}

// The error line of a failed download is each class's own.
TEST(PromoErrors, EachClassLogsItsOwnPrefixBeforeTheDownloadError) {
  struct Case {
    const char* cls;
    const char* prefix;
  };
  for (const Case& c : {Case{"CrossPromo", "Kindra Interstitial ERROR: "}, Case{"PromoBanner", "Kindra icon ERROR: "},
                        Case{"PromoIcon", "ICON ERROR: "}, Case{"MerrowServerAds", "Kindra ads switch ERROR: "}}) {
    SCOPED_TRACE(c.cls);
    AdsSwitch w;  // nothing is served: every file is missing
    // The classes need different scene objects: the interstitial its panel, the switch a bare
    // object, and the two tiles the same layout with differently named text fields.
    nlohmann::json o = std::string(c.cls) == "CrossPromo" ? w.panel()
                       : std::string(c.cls) == "MerrowServerAds"
                           ? w.switch_object()
                           : w.tile("Tile", c.cls, std::string(c.cls) == "PromoBanner" ? "bannerText" : "gameName");
    w.load({o});
    ASSERT_TRUE(w.until([&] { return w.f.log().contains(std::string(c.prefix) + "HTTP error 404"); }));
  }
  // The banner and the switch down together: two different lines.
  AdsSwitch w;
  w.load({w.tile("Tile", "PromoBanner", "bannerText"), w.switch_object()});
  ASSERT_TRUE(w.until([&] { return w.f.log().contains_text("ads switch ERROR: HTTP error 404"); }));
  ASSERT_TRUE(w.until([&] { return w.f.log().contains("Kindra icon ERROR: HTTP error 404"); }));
  w.settle();
  // A count of one shows that the switch's failure did not add a second line under the banner's
  // prefix.
  EXPECT_EQ(w.f.log().count("Kindra icon ERROR: HTTP error 404"), 1);
}

}  // namespace
}  // namespace furrow::testing
