/*
 * Drives the full-screen promotion panel from its catalogue fetch to the tap or close that ends a
 * showing. Loading the scene starts a fetch that picks a game and writes its title, and the
 * picture follows in a download of its own. The panel may appear only once that picture is in, so
 * the tests hold, break or delay one step and then ask it to show. Closing or tapping hides it and
 * starts the next fetch, which moves the class-wide pick on. Most checks read the canvas, the
 * group's alpha and the log together.
 */
#include <gtest/gtest.h>

#include "PromoWorld.h"

namespace furrow::testing {
namespace {

constexpr const char* kPromo = "PromoCanvas/Promo";
// This object and the picture below carry the names the panel looks for when no widget is set, so
// most tests here run on that fallback.
constexpr const char* kTitle = "PromoCanvas/Promo/_t8t_title";
constexpr const char* kPicture = "PromoCanvas/Promo/_promo512";

class CrossPromoPanel : public ::testing::Test, public PromoWorld {
 protected:
  CrossPromo& promo() { return f.get<CrossPromo>(kPromo); }
  Canvas& canvas() { return f.get<Canvas>("PromoCanvas"); }
  // Canvas and alpha must agree. A panel with only one of them switched is neither hidden nor
  // shown, so these two checks are not each other's opposite.
  bool hidden() { return !canvas().enabled() && alpha(kPromo) == 0.0f; }
  bool shown() { return canvas().enabled() && alpha(kPromo) == 1.0f; }
  // Asks to show each frame, as the ad manager would, until the panel is up.
  bool show_when_ready() {
    // Each try that comes too early may log that there are no ads, so a test that goes on to check
    // for silence clears the log first.
    return until([&] {
      promo().showKindraAds();
      return shown();
    });
  }
};

TEST_F(CrossPromoPanel, ShowingBeforeTheFirstCatalogueDoesNothingAndLogsNothing) {
  server.set(kCatalogue, HttpTestServer::Reply::stalled());
  load({panel()});
  // The request has arrived but its answer never comes, which fixes the panel in the state before
  // its first catalogue.
  ASSERT_TRUE(until([&] { return server.hits(kCatalogue) == 1; }));
  f.step();
  f.log().clear();
  promo().showKindraAds();
  EXPECT_TRUE(f.log().lines().empty());
  EXPECT_TRUE(hidden());
}

TEST_F(CrossPromoPanel, AfterThePickButBeforeThePictureThereIsNoAd) {
  serve_catalogue("3", {game(1), game(2)});
  // The picture's answer is held back while the catalogue goes through, which keeps open the gap
  // between title and picture.
  server.set("/thumbs/1.png", HttpTestServer::Reply::held(png_picture(4, 4)));
  load({panel()});
  ASSERT_TRUE(until([&] { return text(kTitle) == "Game 1"; })) << "the title is written when the game is picked";
  promo().showKindraAds();
  // Once a catalogue has been read, a call that comes too early is logged; before that it is
  // silent.
  EXPECT_TRUE(f.log().contains("no ads available"));
  EXPECT_TRUE(hidden());
  EXPECT_EQ(picture(kPicture), nullptr);
  server.release_holds();
  ASSERT_TRUE(show_when_ready());
  EXPECT_EQ(picture_width(kPicture), 4);
}

TEST_F(CrossPromoPanel, ShowsThePickedGameAndClosingPreparesTheNext) {
  serve_catalogue("3", {game(1), game(2), game(3)});
  load({panel()});
  ASSERT_TRUE(show_when_ready());
  EXPECT_EQ(text(kTitle), "Game 1");
  EXPECT_EQ(picture_width(kPicture), 4);
  const Picture* first = picture(kPicture);
  f.log().clear();
  promo().showKindraAds();
  EXPECT_TRUE(shown());
  // The same picture object, not just an equal one, shows that a second call neither loads nor
  // replaces anything.
  EXPECT_EQ(picture(kPicture), first) << "showing again changes nothing";
  EXPECT_TRUE(f.log().lines().empty());

  promo().closePromoGame();
  EXPECT_TRUE(hidden());
  ASSERT_TRUE(until([&] { return CrossPromo::pickGame == 2; }));
  // The panel shows again only when game 2's picture, 8 pixels wide, is in. The title alone would
  // come earlier.
  ASSERT_TRUE(until([&] {
    promo().showKindraAds();
    return shown() && picture_width(kPicture) == 8;
  }));
  EXPECT_EQ(text(kTitle), "Game 2");
}

TEST_F(CrossPromoPanel, ATapOpensTheStorePageAndMovesOn) {
  serve_catalogue("3", {game(1), game(2)});
  load({panel()});
  ASSERT_TRUE(show_when_ready());
  promo().goPromoGame();
  // The link is game 1's, although the same tap also starts the fetch that picks game 2.
  EXPECT_EQ(opened, std::vector<std::string>{game(1).link});
  EXPECT_TRUE(hidden());
  ASSERT_TRUE(until([&] { return text(kTitle) == "Game 2"; }));
}

TEST_F(CrossPromoPanel, WhenTheFirstPickIsThisGameTheNextGameIsPrepared) {
  Entry self = game(1);
  self.link = std::string("market://details?id=") + kThisGame;
  serve_catalogue("3", {self, game(2)});
  load({panel()});
  ASSERT_TRUE(until([&] { return f.log().contains("name matched intersitial"); }));
  // The refetch cannot have been delivered within the same frame.
  promo().showKindraAds();
  EXPECT_TRUE(f.log().contains("no ads available")) << "read without failure, but no picture yet";
  ASSERT_TRUE(show_when_ready());
  EXPECT_EQ(text(kTitle), "Game 2");
  // One fetch picked this game and one picked game 2; the refetch needed no call from outside.
  EXPECT_EQ(server.hits(kCatalogue), 2);
}

TEST_F(CrossPromoPanel, APanelAboveEveryCanvasOfTheScene) {
  serve_catalogue("3", {game(1)});
  auto canvas_object = [](const std::string& name, int order, bool active) {
    return nlohmann::json{
        {"name", name}, {"active", active}, {"components", {{{"class", "Canvas"}, {"sorting_order", order}}}}};
  };
  // The highest active canvas is at 10, so the panel moves from 3 to 11. The inactive one at 50 is
  // left out, or the result would be 51.
  load(
      {canvas_object("Menu", 5, true), panel(3), canvas_object("Popup", 10, true), canvas_object("Hidden", 50, false)});
  ASSERT_TRUE(until([&] { return server.hits(kCatalogue) == 1; }));
  EXPECT_EQ(canvas().sorting_order, 11);
  EXPECT_FALSE(canvas().enabled());
  // Every fetch puts it on top again.
  f.get<Canvas>("Popup").sorting_order = 20;
  promo().requestKindraAds();
  // No frame runs between the request and this check, so the order is set in the call itself: 20 +
  // 1 = 21.
  EXPECT_EQ(canvas().sorting_order, 21);
}

TEST_F(CrossPromoPanel, SetWidgetsAreUsedAndMissingOnesAreFoundByName) {
  serve_catalogue("3", {game(1)});
  nlohmann::json p = panel();
  p["children"][0]["children"].push_back({{"name", "Title"}, {"components", {{{"class", "Text"}}}}});
  // Only the title is set, by its path in the scene. The picture is left unset, so one panel uses
  // both ways of finding a widget.
  p["children"][0]["components"][1]["txtTitle"] = "PromoCanvas/Promo/Title";
  load({p});
  ASSERT_TRUE(show_when_ready());
  EXPECT_EQ(text("PromoCanvas/Promo/Title"), "Game 1");
  EXPECT_EQ(text(kTitle), "") << "the named one is only a fallback";
  EXPECT_EQ(picture_width(kPicture), 4) << "no picture widget set: the one named \"_promo512\"";
}

TEST_F(CrossPromoPanel, WithoutWidgetsTheRoutineStopsAndSaysWhatIsMissing) {
  serve_catalogue("3", {game(1)});
  nlohmann::json p = panel();
  p["children"][0]["children"].erase(1);  // no "_promo512"
  load({p});
  settle();
  EXPECT_TRUE(f.log().contains_text("no Image set, and no object named \"_promo512\" carries one"));
  // The widgets are looked up before the download, so a panel that could not show anything sends
  // no request.
  EXPECT_EQ(server.hits(kCatalogue), 0);
}

TEST_F(CrossPromoPanel, AFailedReadLeavesItSilent) {
  // One file parses but has a bad game id, the other breaks off inside a tag. Neither may count as
  // a catalogue that was read.
  for (const char* body : {"<games><count id=\"3\"/><game id=\"x\"/></games>", "<games><count"}) {
    SCOPED_TRACE(body);
    PromoWorld w;
    w.server.serve(kCatalogue, body);
    w.load({w.panel()});
    ASSERT_TRUE(w.until([&] { return w.f.log().contains_text("PROMO: CrossPromo"); }));
    // The failure itself was logged, so the log is emptied to test only what the call to show
    // adds.
    w.f.log().clear();
    w.f.get<CrossPromo>(kPromo).showKindraAds();
    EXPECT_TRUE(w.f.log().lines().empty()) << "a failed read does not make the panel ready";
  }
}

TEST_F(CrossPromoPanel, AGameWhosePictureFailedHasNothingToShow) {
  // The picture fails either by being missing or by arriving as something that is no picture; the
  // panel must treat both alike.
  for (bool as_page : {false, true}) {
    SCOPED_TRACE(as_page ? "not a picture" : "missing picture");
    PromoWorld w;
    w.serve_catalogue("3", {game(1)});
    w.break_first_picture(as_page);
    w.load({w.panel()});
    ASSERT_TRUE(w.until([&] { return w.server.hits("/thumbs/1.png") == 1; }));
    // A request is counted before its answer has been dealt with, so the world runs on until the
    // failed picture has had its effect.
    w.settle();
    CrossPromo& p = w.f.get<CrossPromo>(kPromo);
    EXPECT_EQ(w.text(kTitle), "Game 1");
    w.f.log().clear();
    // The title is already written at this point, so readiness has to depend on the picture and
    // not on the pick.
    EXPECT_FALSE(p.show_if_ready()) << "no white square counted as an ad";
    EXPECT_FALSE(p.ready());
    EXPECT_TRUE(w.f.log().contains("no ads available"));
    EXPECT_FALSE(w.f.get<Canvas>("PromoCanvas").enabled());
    EXPECT_EQ(w.alpha(kPromo), 0.0f);
  }
}

}  // namespace
}  // namespace furrow::testing
