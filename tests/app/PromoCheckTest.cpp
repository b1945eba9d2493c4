// furrow promo check: what the studio learns about a catalogue or an ads-switch
// list before publishing it, from a file or from a real server on 127.0.0.1.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Host.h"
#include "HttpTestServer.h"
#include "PromoCheck.h"
#include "SceneFixture.h"
#include "TestPictures.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"
#include "promo/CatalogueReader.h"
#include "promo/MerrowServerAds.h"
#include "promo/PromoBanner.h"

namespace furrow::testing {
namespace {

// The fixture's host runs under this identifier, so an entry whose link names it counts as the
// game promoting itself.
constexpr const char* kThisGame = "com.furrow.tractor.farming";
constexpr const char* kCatalogue = "/Int_Tovalo_Google.xml";

// One <game> element of a catalogue. The fields go into the XML as they stand, with no escaping,
// so a test that wants well-formed XML keeps & and < out of them.
struct Game {
  std::string id;
  std::string text;
  std::string thumb;  // an address, or a path on the test server ("/...")
  std::string link;
};

// The id sits in the link's id parameter, which is where link_store_id() looks for it first.
std::string store_link(const std::string& id) { return "market://details?id=" + id; }

// Game n of another maker's id, its picture at /thumbs/n.png.
Game game(int n) {
  std::string s = std::to_string(n);
  return {s, "Game " + s, "/thumbs/" + s + ".png", store_link("com.maker.game" + s)};
}

// Builds the XML of a catalogue. An empty count leaves the count element out altogether, and a
// null server leaves every picture address as it is written in the entry.
std::string catalogue(const std::string& count, const std::vector<Game>& games, const HttpTestServer* server) {
  std::string xml = "<?xml version=\"1.0\"?>\n<games>";
  if (!count.empty()) xml += "<count id=\"" + count + "\"/>";
  for (const Game& g : games) {
    // rfind with position 0 tests for a leading "/". Only such paths get the server's address in
    // front, so full addresses and deliberately bad ones pass through unchanged.
    std::string thumb = server && g.thumb.rfind("/", 0) == 0 ? server->url(g.thumb) : g.thumb;
    xml += "<game id=\"" + g.id + "\"><promoText>" + g.text + "</promoText><thumbURL>" + thumb + "</thumbURL><Link>" +
           g.link + "</Link></game>";
  }
  return xml + "</games>";
}

// The ads-switch counterpart of catalogue(): each entry is its id, bundleId and adsEnabled text,
// in that order. adsEnabled is a string so that a test can write values such as 'False'.
std::string switch_list(const std::string& count, const std::vector<std::array<std::string, 3>>& entries) {
  std::string xml = "<games><count id=\"" + count + "\"/>";
  for (const auto& [id, bundle, enabled] : entries)
    xml += "<game id=\"" + id + "\"><bundleId>" + bundle + "</bundleId><adsEnabled>" + enabled + "</adsEnabled></game>";
  return xml + "</games>";
}

struct PromoCheck : ::testing::Test {
  // The preferences live in memory, so tests leave no store behind and do not see each other's
  // values. The identifier has to be in the options before the Host is built from them.
  PromoCheck() {
    set_log_echo(false);
    HostOptions o;
    o.prefs_file = ":memory:";
    o.app.app_id = kThisGame;
    host = std::make_unique<Host>(o);
  }

  // Hands the text straight to check_promo_list(), past the reading and printing that
  // run_promo_check() adds. No file is written here; the source is just a name for the options. By
  // default nothing is fetched and no turns are asked for.
  PromoCheckReport check(const std::string& text, bool offline = true, int turns = 0) {
    PromoCheckOptions o;
    o.source = "catalogue.xml";
    o.offline = offline;
    o.turns = turns;
    return check_promo_list(*host, text, o);
  }

  // The problems that hold `fragment`.
  static std::vector<std::string> problems_with(const PromoCheckReport& r, const std::string& fragment) {
    // Matching by fragment lets a test pin the wording it cares about; an empty result means that
    // no problem mentions it.
    std::vector<std::string> out;
    for (const std::string& p : r.problems)
      if (p.find(fragment) != std::string::npos) out.push_back(p);
    return out;
  }
  static std::string all(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
  }

  HttpTestServer server;  // outlives the host, whose downloads talk to it
  // Members are destroyed in reverse order of declaration, so standing after the server makes the
  // host go first.
  std::unique_ptr<Host> host;
};

TEST_F(PromoCheck, ReadsACatalogueFromARealServerAndChecksEveryPictureAndLink) {
  // The seven entries each stand for one outcome. Indexes start at 0 and the report's element
  // numbers at 1, so games[4] is "game element 5".
  std::vector<Game> games = {game(1), game(2), game(3), game(4), game(5), game(6), game(7)};
  games[4].link = store_link(kThisGame);
  games[5].link = store_link(std::string(kThisGame) + ".pro");  // only begins with this game's id
  games[6].link = "javascript:alert(1)";
  server.serve("/thumbs/1.png", png_picture(8, 4), "image/png");
  // The name ends in .png but the bytes are a JPEG. The report is expected to say "JPEG 16x8", so
  // the format cannot come from the file name.
  server.serve("/thumbs/2.png", jpeg_picture(16, 8), "image/jpeg");
  server.set("/thumbs/3.png", HttpTestServer::Reply::with_status(404));
  // This one downloads well and is declared as a PNG, so it fails at decoding, unlike the 404
  // above, which fails at the download.
  server.serve("/thumbs/4.png", "these bytes are no picture", "image/png");
  server.serve("/thumbs/5.png", png_picture(4, 4), "image/png");
  server.serve("/thumbs/6.png", png_picture(4, 4), "image/png");
  // 2049 x 2048 comes to 4196352 pixels. The expected complaint is about the size, not about bytes
  // that do not decode.
  server.serve("/thumbs/7.png", png_claiming(2049, 2048), "image/png");  // more pixels than a picture may have
  server.serve(kCatalogue, catalogue("7", games, &server));

  PromoCheckOptions o;
  o.source = server.url(kCatalogue);
  std::ostringstream out, err;
  // Status 1 means the list was read and has problems; 0 is a list without problems and 2 a list
  // that could not be checked at all.
  EXPECT_EQ(run_promo_check(*host, o, out, err), 1) << out.str() << err.str();
  // The hits are counted before the second check below, which also runs online and may ask for the
  // pictures again.
  EXPECT_EQ(server.hits(kCatalogue), 1);
  EXPECT_EQ(server.hits("/thumbs/1.png"), 1);

  // The same file, checked again, for the entries as the report holds them.
  PromoCheckReport r = check(catalogue("7", games, &server), false);
  struct Row {
    const char* picture;
    bool picture_ok, link_opens, this_game;
  };
  // One row per entry, in catalogue order. Picture and link are judged apart: entries 3 and 4 keep
  // a link that opens although their pictures fail, and entry 5 is sound in both yet marked as
  // this game.
  const Row rows[] = {{"PNG 8x4", true, true, false}, {"JPEG 16x8", true, true, false}, {"fails", false, true, false},
                      {"fails", false, true, false},  {"PNG 4x4", true, true, true},    {"PNG 4x4", true, true, false},
                      {"fails", false, false, false}};
  // An ASSERT, because the loop below indexes the entries by row and would run past the end of a
  // shorter report.
  ASSERT_EQ(r.entries.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("game element " + std::to_string(i + 1));
    EXPECT_EQ(r.entries[i].picture, rows[i].picture);
    EXPECT_EQ(r.entries[i].picture_ok, rows[i].picture_ok);
    EXPECT_EQ(r.entries[i].link_opens, rows[i].link_opens);
    EXPECT_EQ(r.entries[i].this_game, rows[i].this_game);
  }
  // Each fragment is looked for on its own among all the problems, so "does not download" is not
  // tied to element 3 by this loop.
  for (const char* want :
       {"game element 3: picture", "does not download", "game element 4: picture",
        "does not decode: not a PNG or JPEG picture", "game element 5 is this game itself",
        "game element 7: link 'javascript:alert(1)' is refused", "game element 7: picture", "larger than allowed"})
    EXPECT_FALSE(problems_with(r, want).empty()) << want << all(r.problems);
  // Element 6 links to this game's id with ".pro" after it, so a comparison by prefix would
  // wrongly report it.
  EXPECT_TRUE(problems_with(r, "game element 6 is this game").empty()) << all(r.problems);
  // The printed report carries the same rows and ends with the number of problems.
  EXPECT_NE(out.str().find("JPEG 16x8"), std::string::npos) << out.str();
  // The count comes from the second check while the text comes from the first, so both runs must
  // find equally many problems.
  EXPECT_NE(out.str().find("furrow promo check: " + std::to_string(r.problems.size()) + " problems"), std::string::npos)
      << out.str();
}

TEST_F(PromoCheck, ExitStatusIsTwoWhenThereIsNothingToCheck) {
  server.set("/gone.xml", HttpTestServer::Reply::with_status(404));
  struct Case {
    std::string source;
    bool offline;
    const char* says;
  };
  // A missing file, a 404, a port that refuses, and an address given together with --offline. The
  // last path is not set up on the server in this test; the message expected is about the option,
  // not about a download.
  const Case cases[] = {
      {"/nonexistent/catalogue.xml", false, "/nonexistent/catalogue.xml"},
      {server.url("/gone.xml"), false, "does not download"},
      {"http://127.0.0.1:" + std::to_string(refused_port()) + "/x.xml", false, "does not download"},
      {server.url(kCatalogue), true, "--offline checks a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    PromoCheckOptions o;
    o.source = c.source;
    o.offline = c.offline;
    std::ostringstream out, err;
    EXPECT_EQ(run_promo_check(*host, o, out, err), 2);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    // The reason goes to the error stream alone, so a script that captures the report gets nothing
    // instead of half a report.
    EXPECT_EQ(out.str(), "");
  }
}

TEST_F(PromoCheck, ACleanCatalogueFileHasNoProblemAndExitsZero) {
  std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "clean_catalogue.xml";
  std::vector<Game> games = {game(1), game(2), game(3)};
  // Without a server, catalogue() would leave "/thumbs/1.png" as a bare path, which is no http or
  // https address, so the host is put in front here.
  for (Game& g : games) g.thumb = "https://cdn.example.org" + g.thumb;  // never fetched: offline
  std::ofstream(file) << catalogue("3", games, nullptr);
  PromoCheckOptions o;
  o.source = file.string();
  o.offline = true;
  std::ostringstream out, err;
  EXPECT_EQ(run_promo_check(*host, o, out, err), 0) << out.str() << err.str();
  EXPECT_NE(out.str().find("furrow promo check: 0 problems"), std::string::npos) << out.str();
  std::filesystem::remove(file);
}

TEST_F(PromoCheck, NamesEveryProblemACatalogueCanHave) {
  // Gives each entry an https picture address, so that the problem a case plants is not mixed with
  // a complaint about the picture.
  auto g = [](int n) {
    Game x = game(n);
    x.thumb = "https://cdn.example.org" + x.thumb;
    return x;
  };
  Game no_picture_address = g(2);
  // The placeholder is meant literally: it does not begin with "/" and no server is passed, so it
  // reaches the check unreplaced.
  no_picture_address.thumb = "{{SERVER}}/thumbs/2.png";
  Game twin = g(2);
  // The twin keeps its own number 2 but takes the link of number 1, so the clash is in the
  // promoted game and not in the numbering.
  twin.link = g(1).link;
  struct Case {
    const char* what;
    std::string xml;
    const char* problem;
  };
  // Each text is broken in one chosen way. With a count of 5 and games 1 to 3, for example,
  // numbers 4 and 5 are left over, hence "numbers 4 to 5 (2 numbers)".
  const Case cases[] = {
      {"a DTD",
       "<!DOCTYPE games [<!ENTITY d \"Dairy\">]>\n<games><count id=\"1\"/><game id=\"1\"><promoText>&d;"
       "</promoText><thumbURL>https://a.org/1.png</thumbURL><Link>market://details?id=a</Link></game></games>",
       "line 1: a document type declaration"},
      {"broken XML", "<games><game id=\"1\">", "not an XML document (line 1"},
      {"another root", "<catalogue><game id=\"1\"/></catalogue>", "the root element is not <games>"},
      {"a count that is no number", catalogue("three", {g(1)}, nullptr),
       "count element 1: id 'three' is not a whole number from -32768 to 32767: every fetch stops here"},
      {"an id that is no whole number",
       catalogue("3", {g(1), {"7.0", "x", "https://a.org/x.png", "market://a"}, g(3)}, nullptr),
       "game element 2: id '7.0' is not a whole number from -32768 to 32767: every fetch stops at this entry"},
      {"an entry without a link",
       "<games><game id=\"1\"><promoText>a</promoText><thumbURL>https://a.org/1.png"
       "</thumbURL></game></games>",
       "game element 1 has no Link: a fetch that picks it stops there"},
      {"a number past the count", catalogue("2", {g(1), g(2), g(3)}, nullptr),
       "game element 3: number 3 is outside the rotation 1 to 2: never shown"},
      {"two entries of one number", catalogue("2", {g(1), g(1), g(2)}, nullptr),
       "number 1 is carried by game elements 1 and 2"},
      {"numbers without a game", catalogue("5", {g(1), g(2), g(3)}, nullptr),
       "numbers 4 to 5 of the rotation (2 numbers) have no game: that turn shows nothing"},
      {"one game twice", catalogue("2", {g(1), twin}, nullptr),
       "game elements 1 and 2 promote the same game ('com.maker.game1')"},
      {"a picture address the game refuses", catalogue("2", {g(1), no_picture_address}, nullptr),
       "game element 2: picture '{{SERVER}}/thumbs/2.png' is refused: only http and https"},
      {"an empty link",
       "<games><game id=\"1\"><promoText>a</promoText><thumbURL>https://a.org/1.png</thumbURL>"
       "<Link></Link></game></games>",
       "game element 1: the link is empty: a tap on the promotion opens nothing"},
      {"a count below one", catalogue("0", {g(1)}, nullptr), "count 0 is below 1: every turn takes number 1"},
      {"two counts", "<games><count id=\"1\"/><count id=\"2\"/></games>",
       "2 count elements: the game takes the last one (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PromoCheckReport r = check(c.xml);
    // Only the named problem has to be there; a case may raise others as well, and they are
    // printed when the expected one is absent.
    EXPECT_FALSE(problems_with(r, c.problem).empty()) << "want: " << c.problem << all(r.problems);
  }
}

TEST_F(PromoCheck, TheRotationSaysWhatEachDisplayShowsTurnByTurn) {
  // Five numbers: 2's picture is refused, 4 is this game, 5 has no game.
  std::vector<Game> games = {game(1), game(2), game(3), game(4)};
  for (Game& g : games) g.thumb = "https://cdn.example.org" + g.thumb;
  games[1].thumb = "ftp://cdn.example.org/2.png";
  games[3].link = store_link(kThisGame);
  // Six turns over a count of 5: turn 4 uses up two numbers, 4 and 5, so turn 5 is back at number
  // 1 and turn 6 at number 2.
  PromoCheckReport r = check(catalogue("5", games, nullptr), true, 6);
  struct Turn {
    const char* numbers;
    const char* interstitial;
    const char* tile;
  };
  // The interstitial and the tile agree except on turn 4. There the tile has no game for number 5,
  // while the interstitial keeps the game it already held.
  const Turn want[] = {
      {"1", "#1 Game 1", "#1 Game 1"},
      {"2", "nothing (its picture fails)", "nothing (its picture fails)"},
      {"3", "#3 Game 3", "#3 Game 3"},
      // Number 4 fetches again; 5 picks nothing: the interstitial still holds game 3, the tiles hide.
      {"4 (this game), 5", "#3 Game 3 again", "nothing (no game has number 5)"},
      {"1", "#1 Game 1", "#1 Game 1"},
      {"2", "nothing (its picture fails)", "nothing (its picture fails)"},
  };
  ASSERT_EQ(r.turns.size(), std::size(want));
  for (std::size_t t = 0; t < std::size(want); ++t) {
    SCOPED_TRACE("turn " + std::to_string(t + 1));
    EXPECT_EQ(r.turns[t].numbers, want[t].numbers);
    EXPECT_EQ(r.turns[t].interstitial, want[t].interstitial);
    EXPECT_EQ(r.turns[t].tile, want[t].tile);
  }
}

TEST_F(PromoCheck, OfTwoGamesWithOneNumberTheTilesShowTheOneWhosePictureArrives) {
  // Both entries carry number 1, and the one with the refused picture comes second. The order
  // matters, because the interstitial is judged by the last match.
  Game first = game(1), second = game(1);
  first.thumb = "https://cdn.example.org/1.png";
  second.text = "Game 1b";
  second.thumb = "ftp://cdn.example.org/1b.png";  // refused
  // A link of its own makes this a different game, so the two entries share nothing but their
  // number.
  second.link = store_link("com.maker.game1b");
  PromoCheckReport r = check(catalogue("1", {first, second}, nullptr), true, 1);
  ASSERT_EQ(r.turns.size(), 1u);
  EXPECT_EQ(r.turns[0].tile, "#1 Game 1");
  // The interstitial holds the last game it took, whose picture failed.
  EXPECT_EQ(r.turns[0].interstitial, "nothing (its picture fails)");
}

TEST_F(PromoCheck, ABrokenEntryStopsEveryFetchAndTheRotationSaysSo) {
  // The id "two" is not a whole number. The broken entry stands last, after both good ones, so a
  // walk has already met numbers 1 and 2 when it stops.
  std::vector<Game> games = {game(1), game(2), {"two", "x", "https://a.org/x.png", "market://x"}};
  for (Game& g : games) g.thumb = "https://cdn.example.org" + g.thumb;
  PromoCheckReport r = check(catalogue("2", games, nullptr), true, 2);
  ASSERT_EQ(r.turns.size(), 2u);
  // The tiles show what the walk took before it stopped; the interstitial never completes a fetch.
  EXPECT_EQ(r.turns[0].tile, "#1 Game 1");
  EXPECT_EQ(r.turns[0].interstitial, "nothing");
  EXPECT_EQ(r.turns[1].tile, "#2 Game 2");
  // entries[2] is the broken element itself: it is still listed in the report, but marked as one
  // that no fetch gets to.
  EXPECT_FALSE(r.entries[2].reachable);
}

// The tool's turns against the game itself: a real banner on the same server,
// tapped once per turn, shows what the tool said the banner would show.
TEST_F(PromoCheck, TheBannerOfTheGameShowsWhatTheCheckPredicts) {
  // The four entries and a count of 5 cover each kind of turn: 1 and 3 are shown, 2 fails with
  // status 500, 4 is this game and 5 has no entry.
  std::vector<Game> games = {game(1), game(2), game(3), game(4)};
  games[3].link = store_link(kThisGame);
  for (int n : {1, 3, 4}) server.serve("/thumbs/" + std::to_string(n) + ".png", png_picture(n * 4, 4), "image/png");
  server.set("/thumbs/2.png", HttpTestServer::Reply::with_status(500));
  // The server and the check get the same string, so a difference between prediction and banner
  // cannot come from the data.
  const std::string xml = catalogue("5", games, &server);
  server.serve(kCatalogue, xml);
  PromoCheckReport r = check(xml, false, 6);
  ASSERT_EQ(r.turns.size(), 6u);

  // pickGame is static and outlives a banner, so a value left by an earlier test would shift every
  // turn. It is reset before the scene loads.
  PromoBanner::pickGame = 0;  // a fresh run of the game
  SceneFixture f;
  // Set before the load, so that the banner knows its own game from its first fetch and can pass
  // over number 4.
  f.app().settings().app_id = kThisGame;
  // The Text and Picture children match the paths given in bannerText and promoImage; renaming one
  // means changing both places.
  f.load(nlohmann::json{{"objects",
                         {{{"name", "Banner"},
                           {"components",
                            {{{"class", "CanvasGroup"}},
                             {{"class", "PromoBanner"},
                              {"crossPromoXMLUrlWeb", server.url(kCatalogue)},
                              {"bannerText", "Banner/Text"},
                              {"promoImage", "Banner/Picture"}}}},
                           {"children",
                            {{{"name", "Text"}, {"components", {{{"class", "Text"}}}}},
                             {{"name", "Picture"}, {"components", {{{"class", "Image"}}}}}}}}}}}
             .dump());
  auto settled = [&] {
    // Every fetch and picture of this turn has arrived, and a few frames have passed since.
    int quiet = 0;
    // The count goes back to 0 whenever something is pending, so it takes six quiet checks in a
    // row. One quiet moment is not enough, as a picture can be asked for only after the catalogue
    // has been read.
    return step_until(f, [&] { return f.net().pending() == 0 ? ++quiet > 5 : (quiet = 0, false); });
  };
  for (std::size_t t = 0; t < r.turns.size(); ++t) {
    SCOPED_TRACE("turn " + std::to_string(t + 1) + ", predicted: " + r.turns[t].tile);
    // The first turn comes from loading the scene, so there are only five taps for six turns.
    if (t > 0) f.get<PromoBanner>("Banner").goPromoGame();  // the player taps: the next game
    ASSERT_TRUE(settled());
    const std::string& tile = r.turns[t].tile;
    // A prediction that shows a game begins with "#", as in "#3 Game 3"; the others begin with
    // "nothing", and the banner must then be transparent.
    bool predicted_visible = tile.rfind("#", 0) == 0;
    EXPECT_EQ(f.get<CanvasGroup>("Banner").alpha, predicted_visible ? 1.0f : 0.0f);
    if (predicted_visible) {
      // The text after the first space is the promo text: "#3 Game 3" gives "Game 3".
      EXPECT_EQ(f.get<Text>("Banner/Text").text, tile.substr(tile.find(' ') + 1));
    }
  }
}

TEST_F(PromoCheck, TheAdsSwitchListSaysWhatTheSwitchDecidesForThisGame) {
  const std::string self = kThisGame;
  struct Case {
    const char* what;
    std::string xml;
    const char* result;
    const char* problem;  // or nullptr: no problem at all
  };
  // An entry's id must equal its position, capped at the count: an id 2 in first place is compared
  // with 1, and a third entry under a count of 2 is compared with 2. Of two entries naming this
  // game the first decides, and 'False' with a capital leaves the ads on.
  const Case cases[] = {
      {"this game off", switch_list("2", {{{"1", "com.other", "true"}}, {{"2", self, "false"}}}),
       "ads off (game element 2)", nullptr},
      {"this game on", switch_list("2", {{{"1", self, "true"}}, {{"2", "com.other", "false"}}}),
       "ads on (game element 1 says 'true')", nullptr},
      {"numbered 2 but first", switch_list("2", {{{"2", self, "false"}}, {{"1", "com.other", "true"}}}),
       "ads stay on (no entry for this game)", "game element 1 (id 2) is compared with 1: never found"},
      {"past the count", switch_list("2", {{{"1", "a", "true"}}, {{"2", "b", "true"}}, {{"3", self, "false"}}}),
       "ads stay on (no entry for this game)", "game element 3 (id 3) is compared with 2: never found"},
      {"not exactly false", switch_list("1", {{{"1", self, "False"}}}), "ads on (game element 1 says 'False')",
       "adsEnabled 'False' is neither true nor false"},
      {"named twice", switch_list("2", {{{"1", self, "true"}}, {{"2", self, "false"}}}),
       "ads on (game element 1 says 'true')", "game elements 1 and 2 both name"},
      {"a longer id that begins with this game's", switch_list("1", {{{"1", self + ".pro", "false"}}}),
       "ads stay on (no entry for this game)", nullptr},
      {"an entry without its bundleId before this game's",
       "<games><count id=\"2\"/><game id=\"1\"><adsEnabled>true</adsEnabled></game><game id=\"2\"><bundleId>" + self +
           "</bundleId><adsEnabled>false</adsEnabled></game></games>",
       "ads stay on (the walk stops on a broken entry)", "game element 1 has no bundleId: the walk stops there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PromoCheckReport r = check(c.xml);
    // check() does not say which kind of list it passes, so the kind has to be recognised from the
    // XML.
    EXPECT_EQ(r.kind, PromoListKind::AdsSwitch);
    EXPECT_EQ(r.switch_result, c.result);
    std::size_t entries = 0;
    // The space in "<game " keeps the root <games> out of the count, and ++at steps past each
    // match so that it is not found again.
    for (std::size_t at = 0; (at = c.xml.find("<game ", at)) != std::string::npos; ++at) ++entries;
    EXPECT_EQ(r.entries.size(), entries) << "every entry is listed";
    if (c.problem) EXPECT_FALSE(problems_with(r, c.problem).empty()) << "want: " << c.problem << all(r.problems);
    else EXPECT_TRUE(r.problems.empty()) << all(r.problems);
  }
}

TEST(PromoCheckText, AStoreIdIsTheLinksIdParameterElseItsLastPathSegment) {
  // The parameter must be called exactly id: with "pid=" the last path segment, "details", is
  // taken instead. A "#top" after the id and a slash at the end of the path do not become part of
  // the result.
  const std::pair<const char*, const char*> cases[] = {
      {"market://details?id=com.maker.game", "com.maker.game"},
      {"https://play.google.com/store/apps/details?hl=en&id=com.maker.game#top", "com.maker.game"},
      {"market://details?pid=com.maker.game", "details"},
      {"https://example.org/apps/com.maker.game/", "com.maker.game"},
      {"", ""},
  };
  for (const auto& [link, id] : cases) EXPECT_EQ(link_store_id(link), id) << link;
}

TEST(PromoCheckText, AnAdsSwitchEntryIsThisAppOnlyForItsWholeIdentifier) {
  // Blanks and line ends around the bundleId are ignored, but neither a longer identifier nor a
  // mere part of one matches. An empty app identifier does not match a real bundleId.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"com.furrow.tractor.farming", "com.furrow.tractor.farming", true},
      {"  com.furrow.tractor.farming\n", "com.furrow.tractor.farming", true},
      {"com.furrow.tractor.farming.pro", "com.furrow.tractor.farming", false},
      {"tractor", "com.furrow.tractor.farming", false},
      {"com.furrow.tractor.farming", "", false},
  };
  for (const auto& [bundle, app, same] : cases) EXPECT_EQ(is_this_app(bundle, app), same) << bundle;
}

TEST(PromoCheckText, OutsideTextReachesTheTerminalWithoutControlsAndCutToLength) {
  // Each control character or broken byte becomes one "?", and the two-byte C1 control also gives
  // just one. Length counts characters, not bytes: with a limit of 4, the three letters and the
  // space (6 bytes) stay and the ellipsis comes on top. A text of exactly the limit is not cut.
  // The C1 literal is split so that its hex escape does not swallow the digits 31.
  const std::tuple<std::string, std::size_t, std::string> cases[] = {
      {"Dairy Valley", 40, "Dairy Valley"},
      {"red\x1b[31m alert\r\n", 40, "red?[31m alert??"},
      {"C1 \xc2\x9b"
       "31m",
       40, "C1 ?31m"},
      {"broken \xff\xc3", 40, "broken ??"},
      {"\xc3\xa9t\xc3\xa9 long title", 4, "\xc3\xa9t\xc3\xa9 \xe2\x80\xa6"},
      {"exact", 5, "exact"},
  };
  for (const auto& [in, max, out] : cases) EXPECT_EQ(terminal_text(in, max), out) << in;
}

}  // namespace
}  // namespace furrow::testing
