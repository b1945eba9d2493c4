// The promo banner and icon: hidden until their picture is complete.
#include <gtest/gtest.h>

#include "PromoWorld.h"

namespace furrow::testing {
namespace {

// The fixture is itself a world for single-scene tests. Tests that loop over cases make a local
// one instead, whose constructor sets the static rotation counters back to 0.
class PromoTiles : public ::testing::Test, public PromoWorld {};

TEST_F(PromoTiles, HiddenUntilThePictureIsCompleteThenTextAndPictureTogether) {
  for (const char* cls : {"PromoBanner", "PromoIcon"}) {
    SCOPED_TRACE(cls);
    PromoWorld w;
    w.serve_catalogue("3", {game(1)});
    // This must follow serve_catalogue, which serves the same path with an ordinary picture that
    // would arrive at once.
    w.server.set("/thumbs/1.png", HttpTestServer::Reply::held(png_picture(4, 4)));
    w.load({w.tile("Tile", cls, std::string(cls) == "PromoBanner" ? "bannerText" : "gameName")});
    ASSERT_TRUE(w.until([&] { return w.server.hits("/thumbs/1.png") == 1; }));
    // The request is known to be waiting at the server, so these frames run with the catalogue
    // read and the picture still missing.
    w.settle();
    EXPECT_EQ(w.alpha("Tile"), 0.0f);
    EXPECT_EQ(w.text("Tile/Text"), "") << "the text waits for the picture";
    EXPECT_EQ(w.picture("Tile/Picture"), nullptr);
    w.server.release_holds();
    ASSERT_TRUE(w.until([&] { return w.alpha("Tile") == 1.0f; }));
    EXPECT_EQ(w.text("Tile/Text"), "Game 1");
    EXPECT_EQ(w.picture_width("Tile/Picture"), 4);
  }
}

TEST_F(PromoTiles, APictureThatFailsLeavesItHidden) {
  for (bool as_page : {false, true}) {
    SCOPED_TRACE(as_page ? "not a picture" : "missing picture");
    PromoWorld w;
    w.serve_catalogue("3", {game(1)});
    // Called after serve_catalogue for the same reason: the later reply for a path replaces the
    // earlier one.
    w.break_first_picture(as_page);
    w.load({w.icon()});
    ASSERT_TRUE(w.until([&] { return w.server.hits("/thumbs/1.png") == 1; }));
    w.settle();
    EXPECT_EQ(w.alpha("Icon"), 0.0f);
    EXPECT_EQ(w.text("Icon/Text"), "");
  }
}

TEST_F(PromoTiles, TwoIconsInOneSceneShowDifferentGames) {
  serve_catalogue("3", {game(1), game(2), game(3)});
  load({icon("Left"), icon("Right"), banner()});
  ASSERT_TRUE(until([&] { return alpha("Left") == 1.0f && alpha("Right") == 1.0f && alpha("Banner") == 1.0f; }));
  // A set is compared because either icon may get either game. Both draw on PromoIcon::pickGame,
  // so they must differ, while the banner has its own counter and starts at game 1 again.
  std::set<std::string> shown{text("Left/Text"), text("Right/Text")};
  EXPECT_EQ(shown, (std::set<std::string>{"Game 1", "Game 2"}));
  EXPECT_EQ(text("Banner/Text"), "Game 1") << "the banner counts on its own";
}

TEST_F(PromoTiles, ATitleLongerThanAScreenLineIsCutWithAnEllipsisAndLogged) {
  Entry long_title = game(1);
  long_title.text = std::string(400000, 'x');
  serve_catalogue("3", {long_title});
  load({banner(), panel()});
  ASSERT_TRUE(until([&] { return alpha("Banner") == 1.0f && !text("PromoCanvas/Promo/_t8t_title").empty(); }));
  // The three dots count towards the limit: with 120 characters, 117 of the title remain.
  const std::string cut = std::string(kMaxShownCharacters - 3, 'x') + "...";
  EXPECT_EQ(text("Banner/Text"), cut);
  EXPECT_EQ(text("PromoCanvas/Promo/_t8t_title"), cut);
  for (const char* who : {"PromoBanner on 'Banner'", "CrossPromo on 'PromoCanvas/Promo'"})
    EXPECT_TRUE(f.log().contains_text(std::string("PROMO: warning: ") + who + ": " + server.url(kCatalogue) +
                                      ": game element 1: its promoText of 400000 bytes is cut to 120 characters"))
        << who;
}

TEST_F(PromoTiles, TwoIconsSkippingThisGameTakeTurnsOnOneRotation) {
  Entry self = game(1);
  // Linking entry 1 to this game's own id makes it one to skip, which leaves Game 2 as the only
  // choice for both icons. Each skip moves the counter they share, so this checks that neither
  // icon keeps landing on the skipped entry because of the other.
  self.link = std::string("market://details?id=") + kThisGame;
  serve_catalogue("2", {self, game(2)});
  load({icon("Left"), icon("Right")});
  ASSERT_TRUE(until([&] { return alpha("Left") == 1.0f && alpha("Right") == 1.0f; }))
      << "neither icon stays hidden for good";
  EXPECT_EQ(text("Left/Text"), "Game 2");
  EXPECT_EQ(text("Right/Text"), "Game 2");
  EXPECT_FALSE(f.log().contains_text("nothing else to promote"));
}

}  // namespace
}  // namespace furrow::testing
