// The catalogue's download, count and rotation, seen through the displays.
#include <gtest/gtest.h>

#include "PromoWorld.h"
#include "platform/net/PromoHosts.h"
#include "promo/CatalogueReader.h"

namespace furrow::testing {
namespace {

// The tests read the class-wide pickGame counters and expect the first pick to be 1, so each test
// relies on a world whose counters start at 0.
class Catalogue : public ::testing::Test, public PromoWorld {
 protected:
  // Taps the banner and waits until its next fetch has picked.
  void tap_banner(double expect_pick) {
    // A fatal assertion in a helper returns from the helper only. The test that called it runs on,
    // so one failed tap can bring further failures after it.
    ASSERT_TRUE(f.press("Banner")) << "the banner's button";
    EXPECT_EQ(alpha("Banner"), 0.0f) << "a tap hides the promotion at once";
    // This waits for the counter, not for the display. The new picture may still be on its way
    // when the helper returns, so callers that need a visible banner follow it with banner_shows.
    ASSERT_TRUE(until([&] { return PromoBanner::pickGame == expect_pick; }));
  }
  nlohmann::json tappable_banner(const std::string& name = "Banner") {
    nlohmann::json b = banner(name);
    // The click finds its target by object name, so the button must carry the same name as the
    // banner it is added to.
    b["components"].push_back({{"class", "Button"}, {"on_click", {{{"target", name}, {"operation", "goPromoGame"}}}}});
    return b;
  }
  bool banner_shows(const std::string& title) {
    // Both conditions must hold in the same check. After a tap the banner is hidden until the next
    // picture is in, and the text alone would not tell whether the promotion can be seen.
    return until([&] { return alpha("Banner") == 1.0f && text("Banner/Text") == title; });
  }
};

TEST_F(Catalogue, AFreshRunPicksOneTwoThreeOneWhileEachClassCountsOnItsOwn) {
  serve_catalogue("3", {game(1), game(2), game(3)});
  load({tappable_banner(), icon(), panel()});
  ASSERT_TRUE(banner_shows("Game 1"));
  // The icon and the panel also start at game 1 although the banner has already picked, which
  // shows that the three classes do not share one counter.
  ASSERT_TRUE(until([&] { return text("Icon/Text") == "Game 1" && text("PromoCanvas/Promo/_t8t_title") == "Game 1"; }));
  EXPECT_EQ(picture_width("Banner/Picture"), 4);
  // With a count of 3 the first pick is 1, the taps give 2 and 3, and the third tap wraps round to
  // 1.
  for (int expected : {2, 3, 1}) {
    tap_banner(expected);
    ASSERT_TRUE(banner_shows("Game " + std::to_string(expected)));
    // Each game's picture has its own width, 4 pixels times its number, so a width of 8 proves
    // that game 2's picture is shown and not one left from game 1.
    EXPECT_EQ(picture_width("Banner/Picture"), expected * 4);
  }
  EXPECT_EQ(PromoIcon::pickGame, 1);
  EXPECT_EQ(CrossPromo::pickGame, 1);
  EXPECT_EQ(text("Icon/Text"), "Game 1");
  // A tap opens the game on show at that moment, not the one picked next: the taps that led to 2,
  // 3 and 1 opened 1, 2 and 3.
  EXPECT_EQ(opened, (std::vector<std::string>{game(1).link, game(2).link, game(3).link}));
  // Three displays fetch once on loading and the three taps fetch once each, so 3 + 3 = 6. A pick
  // downloads the catalogue anew.
  EXPECT_EQ(server.hits(kCatalogue), 6);

  // A banner of a screen loaded later goes on where the first one is.
  load({banner("LaterBanner")});
  // The banners share PromoBanner::pickGame, which the taps left at 1, so the new banner's first
  // fetch picks 2.
  ASSERT_TRUE(until([&] { return text("LaterBanner/Text") == "Game 2"; }));
}

TEST_F(Catalogue, ACountOfFiveWithEntriesOneToThreeShowsNothingOnFetchesFourAndFive) {
  // The count alone sets where the rotation wraps, whatever entries the file holds. Here picks 4
  // and 5 are valid numbers that no entry carries.
  serve_catalogue("5", {game(1), game(2), game(3)});
  load({tappable_banner()});
  ASSERT_TRUE(banner_shows("Game 1"));
  tap_banner(2);
  tap_banner(3);
  ASSERT_TRUE(banner_shows("Game 3"));
  for (double pick : {4, 5}) {
    tap_banner(pick);
    // A pick without an entry gives no event to wait for, so the world is given time in which a
    // promotion shown by mistake would appear.
    settle();
    EXPECT_EQ(alpha("Banner"), 0.0f) << "pick " << pick;
  }
  // Game 1's picture was fetched for the first pick only; the next four picks did not ask for it.
  EXPECT_EQ(server.hits("/thumbs/1.png"), 1);
  tap_banner(1);
  ASSERT_TRUE(banner_shows("Game 1"));
  // Coming back to game 1 downloads its picture a second time, so a picture is not kept from one
  // round to the next.
  EXPECT_EQ(server.hits("/thumbs/1.png"), 2);
}

TEST_F(Catalogue, WithoutACountTheRotationKeepsTheCountItHad) {
  // Entry 4 is there to show that the number of entries does not stand in for a missing count: the
  // picks go 1, 2, 3, 1 and never reach it.
  serve_catalogue(std::nullopt, {game(1), game(2), game(3), game(4)});
  load({tappable_banner()});
  ASSERT_TRUE(banner_shows("Game 1"));
  for (double pick : {2, 3, 1}) tap_banner(pick);  // 3 until a file says otherwise
  serve_catalogue("2", {game(1), game(2), game(3), game(4)});
  tap_banner(2);
  // From pick 2 the next is 1 under a count of 2 but would be 3 under the starting count of 3, so
  // the next tap tells which count is in force.
  serve_catalogue(std::nullopt, {game(1), game(2), game(3), game(4)});
  tap_banner(1);  // still 2 from the last file that had a count
  ASSERT_TRUE(banner_shows("Game 1"));
}

TEST_F(Catalogue, TheRunningGamesOwnEntryIsSkippedByFetchingAgain) {
  Entry self = game(1);
  self.link = std::string("market://details?id=") + kThisGame;
  Entry longer = game(2);  // a game whose identifier merely starts with ours is another game
  longer.link = std::string("https://play.example/store/apps/details?id=") + kThisGame + ".pro&hl=en";
  serve_catalogue("3", {self, longer, game(3)});
  load({banner()});
  ASSERT_TRUE(banner_shows("Game 2"));
  // The first fetch picks 1 and finds this game, the second picks 2 and finds the longer
  // identifier, which is accepted. That makes two downloads and one log line about a match.
  EXPECT_EQ(server.hits(kCatalogue), 2);
  EXPECT_EQ(f.log().count("kindra icon name matched"), 1);
  // The match is found before the picture is requested, so the skipped entry costs no picture
  // download.
  EXPECT_EQ(server.hits("/thumbs/1.png"), 0);
  EXPECT_FALSE(f.log().contains("starting thumb setting : " + server.url("/thumbs/1.png")));
}

TEST(CatalogueText, ATextPastWhatAScreenLineShowsIsCutAtACharacterWithAnEllipsis) {
  // One character of two bytes. It tells a limit in characters from one in bytes: 120 of them are
  // 240 bytes and must still pass uncut.
  std::string e_acute = "\xc3\xa9";
  auto times = [](const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string text;
    std::string shown;
    bool cut;
  };
  // Up to 120 characters stay whole. A longer text keeps 117 and gets three dots, 120 in all. In
  // the last case 116 letters and one three-byte sign make the 117, so the cut falls between two
  // signs and not inside one.
  for (const Case& c : std::vector<Case>{
           {"", "", false},
           {times("a", 120), times("a", 120), false},
           {times("a", 121), times("a", 117) + "...", true},
           {times(e_acute, 120), times(e_acute, 120), false},
           {times(e_acute, 121), times(e_acute, 117) + "...", true},
           {times("a", 116) + "\xe2\x82\xac\xe2\x82\xac" + times("b", 10), times("a", 116) + "\xe2\x82\xac...", true},
       }) {
    // cut_for_screen changes its argument in place and returns whether it cut, so it is given a
    // copy of the constant case.
    std::string t = c.text;
    EXPECT_EQ(cut_for_screen(t), c.cut) << c.text.size() << " bytes";
    EXPECT_EQ(t, c.shown);
  }
}

TEST(CatalogueSelf, AStoreLinkIsThisGameOnlyWhenItsStoreIdIsOursExactly) {
  const std::string self = kThisGame;
  struct Case {
    std::string link;
    bool ours;
  };
  // The identifier counts as a whole id parameter, wherever it stands in the query and whether &
  // or # ends it, or as the last part of the path. A longer identifier, a prefix before it or a
  // parameter such as uid that merely ends in id must not match.
  for (const Case& c : std::vector<Case>{
           {"market://details?id=" + self, true},
           {"https://play.example/store/apps/details?id=" + self + "&hl=en", true},
           {"https://play.example/store/apps/details?hl=en&id=" + self, true},
           {"https://play.example/store/apps/details?id=" + self + "#reviews", true},
           {"https://apps.example/games/" + self, true},
           {"https://apps.example/games/" + self + "/", true},
           {"market://details?id=" + self + ".pro", false},
           {"market://details?id=com.furrow.tractor", false},
           {"market://details?id=x" + self, false},
           {"https://apps.example/games/" + self + ".pro", false},
           {"https://apps.example/?uid=" + self, false},
           {"market://details?id=", false},
           {"", false},
       }) {
    EXPECT_EQ(is_this_game(c.link, self), c.ours) << c.link;
  }
  // The link's id is empty too, so a plain comparison would find the two equal. An empty
  // identifier has to be ruled out first.
  EXPECT_FALSE(is_this_game("market://details?id=", "")) << "a build without an identifier is no game's";
}

TEST_F(Catalogue, RefetchingStopsAfterOnePassWhenEveryReachableEntryIsThisGame) {
  Entry a = game(1), b = game(2);
  a.link = b.link = std::string("market://details?id=") + kThisGame;
  serve_catalogue("2", {a, b});
  load({tappable_banner()});
  const std::string warning = "every game the rotation reaches is this game itself; nothing else to promote";
  ASSERT_TRUE(until([&] { return f.log().contains_text(warning); }));
  // The warning alone does not prove that the fetching has stopped; the extra time lets a third
  // fetch show up in the counts below.
  settle();
  // The count of 2 bounds the pass: pick 1 and pick 2 each cost one fetch and one matched line,
  // and then the routine gives up instead of going round for ever.
  EXPECT_EQ(server.hits(kCatalogue), 2);
  EXPECT_EQ(f.log().count("kindra icon name matched"), 2);
  EXPECT_EQ(alpha("Banner"), 0.0f);
  // A tap starts one more pass.
  f.log().clear();
  // The hidden banner's button still takes a press, and the new pass has its own allowance of two
  // fetches, which brings the total to 4.
  ASSERT_TRUE(f.press("Banner"));
  ASSERT_TRUE(until([&] { return f.log().contains_text(warning); }));
  settle();
  EXPECT_EQ(server.hits(kCatalogue), 4);
}

TEST_F(Catalogue, TwoEntriesWithTheSameIdAreBothTakenAndTheSecondWins) {
  // Both entries keep id 1, so the first pick matches both. Only the text and the picture address
  // tell them apart.
  Entry first = game(1), second = game(1);
  second.text = "Second game 1";
  second.thumb = "/thumbs/second.png";
  serve_catalogue("3", {first, second, game(2)});
  load({banner()});
  ASSERT_TRUE(until([&] { return server.hits("/thumbs/1.png") == 1 && server.hits("/thumbs/second.png") == 1; }));
  EXPECT_TRUE(f.log().contains("starting thumb setting : " + server.url("/thumbs/1.png")));
  EXPECT_TRUE(f.log().contains("starting thumb setting : " + server.url("/thumbs/second.png")));
  ASSERT_TRUE(banner_shows("Second game 1"));
  // The two pictures may finish in either order. Waiting until both are done shows that the one
  // finishing last does not bring back the first entry's text.
  settle();
  EXPECT_EQ(text("Banner/Text"), "Second game 1") << "both pictures write the text of the last entry taken";
}

TEST_F(Catalogue, AnIdWithBlanksSignAndLeadingZerosIsANumber) {
  Entry padded = game(1);
  // The pick is compared with the parsed number and not with the text: \" +001 \" reads as 1 and
  // so matches the first pick.
  padded.id = " +001 ";
  serve_catalogue("+3", {padded, game(2)});
  load({banner()});
  ASSERT_TRUE(banner_shows("Game 1"));
}

TEST_F(Catalogue, TheAddressFollowsThePlatform) {
  struct Case {
    PlatformKind platform;
    const char* path;
  };
  for (const Case& c : {Case{PlatformKind::Android, "/android.xml"}, Case{PlatformKind::IOS, "/ios.xml"},
                        Case{PlatformKind::Other, "/web.xml"}}) {
    // A new world for each platform keeps the request counts and the counter apart; with an old
    // counter the wait for pickGame to be 1 could pass at once or never.
    PromoWorld w;
    w.f.app().settings().platform = c.platform;
    for (const char* p : {"/android.xml", "/ios.xml", "/web.xml"}) w.serve_catalogue("3", {game(1)}, p);
    nlohmann::json b = w.banner();
    b["components"][1]["crossPromoXMLUrlAndroid"] = w.server.url("/android.xml");
    b["components"][1]["crossPromoXMLUrlIOS"] = w.server.url("/ios.xml");
    b["components"][1]["crossPromoXMLUrlWeb"] = w.server.url("/web.xml");
    w.load({b});
    ASSERT_TRUE(w.until([&] { return PromoBanner::pickGame == 1; })) << c.path;
    // All three paths are checked, so a display that asked its own address and also another
    // platform's would fail here.
    for (const char* p : {"/android.xml", "/ios.xml", "/web.xml"})
      EXPECT_EQ(w.server.hits(p), std::string(p) == c.path ? 1 : 0) << c.path << " asked " << p;
  }
}

TEST_F(Catalogue, TheDefaultAddressesUseTheBuildServersAndARunMayPointThemElsewhere) {
  PromoHosts build = build_promo_hosts();
  // Built without a scene, so its addresses are the defaults of the class itself.
  PromoBanner defaults;
  EXPECT_EQ(defaults.crossPromoXMLUrlAndroid, build.promotion + "/Int_Tovalo_Google.xml");
  EXPECT_EQ(defaults.crossPromoXMLUrlWeb, build.promotion + "/Int_Tovalo_Google.xml");
  EXPECT_EQ(defaults.crossPromoXMLUrlIOS, build.promotion + "/Int_Tovalo_Apple.xml");
  MerrowServerAds ads;
  for (const std::string* a : {&ads.crossPromoXMLUrlAndroid, &ads.crossPromoXMLUrlWeb, &ads.crossPromoXMLUrlIOS})
    EXPECT_EQ(*a, build.ads_switch + "/Ads_iOS.xml");

  // The run's servers keep each address's path.
  PromoHosts run{server.origin(), server.origin()};
  f.world().set_service<PromoHosts>(&run);
  // The file is served under the name in the iOS default, so a hit means the server was replaced
  // while the path stayed.
  serve_catalogue("3", {game(1)}, "/Int_Tovalo_Apple.xml");
  f.app().settings().platform = PlatformKind::IOS;
  nlohmann::json b = banner();
  b["components"][1].erase("crossPromoXMLUrlWeb");
  load({b});
  ASSERT_TRUE(banner_shows("Game 1"));
  EXPECT_EQ(server.hits("/Int_Tovalo_Apple.xml"), 1);
}

TEST(CatalogueIds, ASigned16BitDecimalWithBlanksAndASign) {
  struct Case {
    const char* text;
    std::optional<std::int16_t> value;
  };
  // An empty value means the text is refused. Blanks are allowed around the number but not after
  // the sign or between digits. 32767 is the largest value; 32768 must be refused and not wrap
  // round to -32768.
  for (const Case& c : std::vector<Case>{{"7", 7},           {"007", 7},          {" 7 ", 7},
                                         {"+7", 7},          {"\t-12\n", -12},    {"32767", 32767},
                                         {"-32768", -32768}, {"-0", 0},           {"0000000000001", 1},
                                         {"7.0", {}},        {"seven", {}},       {"32768", {}},
                                         {"-32769", {}},     {"99999999999", {}}, {"", {}},
                                         {" ", {}},          {"+", {}},           {"+-7", {}},
                                         {"7 7", {}},        {"0x7", {}},         {"+ 7", {}},
                                         {"1e2", {}}})
    EXPECT_EQ(parse_short(c.text), c.value) << "'" << c.text << "'";
}

}  // namespace
}  // namespace furrow::testing

namespace furrow::testing {
namespace {

struct FailureCase {
  const char* name;
  // It runs before the scene is loaded, because the address it returns is written into the
  // banner's settings.
  std::function<std::string(PromoWorld&)> setup;  // serves the case, returns the catalogue address
  std::string error;                              // the logged line holds this
  double pick_after;                              // the rotation has moved on only if the walk began
};

TEST(CatalogueFailures, AFailedFetchOrReadLogsWhyAndShowsNothing) {
  // The picture is served as well, so that zero requests for it later mean the banner never asked,
  // not that there was nothing to ask for.
  auto serve = [](const char* body) {
    return [body](PromoWorld& w) {
      w.server.serve(kCatalogue, body);
      w.server.serve("/thumbs/1.png", png_picture(4, 4), "image/png");
      return w.server.url(kCatalogue);
    };
  };
  const std::vector<FailureCase> cases = {
      {"missing file", [](PromoWorld& w) { return w.server.url("/none.xml"); }, "Kindra icon ERROR: HTTP error 404", 0},
      {"refused connection",
       [](PromoWorld&) { return "http://127.0.0.1:" + std::to_string(refused_port()) + kCatalogue; },
       "Kindra icon ERROR: Failed to connect", 0},
      {"stalled server",
       [](PromoWorld& w) {
         w.server.set(kCatalogue, HttpTestServer::Reply::stalled());
         // The limit is shortened to 300 ms so that the stalled request fails within the time the
         // test waits.
         w.f.net().limits().total_timeout_ms = 300;
         return w.server.url(kCatalogue);
       },
       "Kindra icon ERROR: Operation timed out", 0},
      {"file over the size cap",
       [](PromoWorld& w) {
         // A well-formed file of 7 + 3000 + 8 = 3015 bytes, so only the cap of 2048 can make it
         // fail.
         w.server.serve(kCatalogue, "<games>" + std::string(3000, ' ') + "</games>");
         w.f.net().limits().max_body_bytes = 2048;
         return w.server.url(kCatalogue);
       },
       "Kindra icon ERROR: the body is larger than the limit of 2048 bytes", 0},
      {"malformed XML", serve("<games><count id=\"3\"><game id=\"1\"></games>"), "not an XML document: line 1", 0},
      {"count without a number", serve("<games><count id=\"three\"/></games>"),
       "count element 1: id 'three' is not a whole number from -32768 to 32767", 0},
      {"count without an id", serve("<games><count/></games>"), "count element 1 has no id", 0},
      {"game id 7.0", serve("<games><count id=\"3\"/><game id=\"7.0\"/></games>"),
       "game element 1: id '7.0' is not a whole number", 1},
      {"game id past 16 bits", serve("<games><game id=\"32768\"/></games>"), "game element 1: id '32768' is not", 1},
      {"picked game without its picture",
       serve("<games><game id=\"1\"><promoText>Game 1</promoText><Link>l</Link></game></games>"),
       "game element 1 has no thumbURL", 1},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    PromoWorld w;
    nlohmann::json b = w.banner();
    b["components"][1]["crossPromoXMLUrlWeb"] = c.setup(w);
    w.load({b});
    ASSERT_TRUE(w.until([&] { return w.f.log().contains_text(c.error); }));
    w.settle();
    EXPECT_EQ(w.alpha("Banner"), 0.0f);
    EXPECT_EQ(w.text("Banner/Text"), "");
    EXPECT_EQ(w.server.hits("/thumbs/1.png"), 0);
    // A failed download, broken XML or a bad count ends the routine before the rotation moves,
    // which leaves 0. A bad game entry is met after the move, which leaves 1.
    EXPECT_EQ(PromoBanner::pickGame, c.pick_after);
  }
}

// Work done before a failure stands: the count read before a bad entry is kept.
TEST(CatalogueFailures, TheCountReadBeforeABadEntryStays) {
  PromoWorld w;
  w.server.serve(kCatalogue, "<games><count id=\"2\"/><game id=\"bad\"/></games>");
  nlohmann::json b = w.banner();
  b["components"].push_back(
      {{"class", "Button"}, {"on_click", {{{"target", "Banner"}, {"operation", "goPromoGame"}}}}});
  w.load({b});
  ASSERT_TRUE(w.until([&] { return w.f.log().contains_text("game element 1: id 'bad'"); }));
  EXPECT_EQ(PromoBanner::pickGame, 1);
  // This file has no count, so the wrap has to come from the failed one. Picks 1, 2, 1 show a
  // count of 2; the starting count of 3 would give 1, 2, 3.
  w.serve_catalogue(std::nullopt, {game(1), game(2), game(3)});
  ASSERT_TRUE(w.f.press("Banner"));
  ASSERT_TRUE(w.until([&] { return PromoBanner::pickGame == 2; }));
  ASSERT_TRUE(w.f.press("Banner"));
  ASSERT_TRUE(w.until([&] { return PromoBanner::pickGame == 1; })) << "the rotation wraps at the count of 2";
}

}  // namespace
}  // namespace furrow::testing
