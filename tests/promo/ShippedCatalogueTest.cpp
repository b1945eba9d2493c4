// The demo files of content/promo, served as tools/promo_server.py serves them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PromoWorld.h"

namespace furrow::testing {
namespace {

// Binary mode keeps the picture bytes unchanged. A file that cannot be opened gives an empty
// string, which the constructor checks for in the XML files.
std::string read_file(const std::string& relative) {
  std::ifstream in(std::string(FURROW_CONTENT_SOURCE_DIR) + "/promo/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ShippedCatalogue : public ::testing::Test, public PromoWorld {
 protected:
  // EXPECT is used because a fatal gtest assertion cannot stand in a constructor.
  ShippedCatalogue() {
    for (const char* xml : {"Int_Tovalo_Google.xml", "Int_Tovalo_Apple.xml", "Ads_iOS.xml"}) {
      std::string text = read_file(xml);
      EXPECT_FALSE(text.empty()) << xml;
      // The server's port is known only at run time, so the address is filled in here. 10 is the
      // length of the placeholder, and the loop ends because the origin does not contain it.
      for (std::size_t p; (p = text.find("{{SERVER}}")) != std::string::npos;) text.replace(p, 10, server.origin());
      server.serve(std::string("/") + xml, text);
    }
    for (const char* png : {"orchard_rush", "harvest_haulers", "dairy_valley", "furrow"})
      server.serve(std::string("/pictures/") + png + ".png", read_file(std::string("pictures/") + png + ".png"),
                   "image/png");
  }
};

TEST_F(ShippedCatalogue, TheDemoRotationShowsTheOtherGamesAndSkipsThisOne) {
  nlohmann::json b = banner();
  // The button calls goPromoGame on the banner itself, so a press takes the same path as a
  // player's tap.
  b["components"].push_back(
      {{"class", "Button"}, {"on_click", {{{"target", "Banner"}, {"operation", "goPromoGame"}}}}});
  load({b});
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      ASSERT_TRUE(f.press("Banner"));
    }
    // The condition is tested before any frame runs. If a press left alpha at 1, the wait would
    // end at once and the old title would be recorded again.
    ASSERT_TRUE(until([&] { return alpha("Banner") == 1.0f; }));
    shown.push_back(text("Banner/Text"));
    EXPECT_EQ(picture_width("Banner/Picture"), 512);
  }
  EXPECT_EQ(shown,
            (std::vector<std::string>{
                "Orchard Rush: pick, pack and race the sunset", "Harvest Haulers: the biggest trailers in the valley",
                "Dairy Valley: a farm of your own", "Orchard Rush: pick, pack and race the sunset"}));
  // Four titles are shown, the fourth being the first again, so the rotation passed this game's
  // own entry exactly once.
  EXPECT_EQ(f.log().count("kindra icon name matched"), 1);
}

TEST_F(ShippedCatalogue, TheDemoAdsSwitchLeavesThisGamesAdsOn) {
  load({{{"name", "Switch"},
         {"components", {{{"class", "MerrowServerAds"}, {"crossPromoXMLUrlWeb", server.url("/Ads_iOS.xml")}}}}}});
  // Ads also stay on when nothing matches, so the flag proves something only once the match is in
  // the log.
  ASSERT_TRUE(until([&] { return f.log().contains("Bundle Identifier matched"); }));
  EXPECT_TRUE(f.get<MerrowServerAds>("Switch").adsEnabling);
}

TEST_F(ShippedCatalogue, TheAppleCatalogueServesIos) {
  f.app().settings().platform = PlatformKind::IOS;
  nlohmann::json p = panel();
  // Child 0 is the promo object and its component 1 is CrossPromo, after the canvas group; a
  // change to panel() must keep these positions. The platform and this address are both set before
  // the load.
  p["children"][0]["components"][1]["crossPromoXMLUrlIOS"] = server.url("/Int_Tovalo_Apple.xml");
  load({p});
  ASSERT_TRUE(until([&] {
    // Asking inside the condition repeats the call before each frame, since a call made before the
    // picture is complete does not show the panel.
    f.get<CrossPromo>("PromoCanvas/Promo").showKindraAds();
    return alpha("PromoCanvas/Promo") == 1.0f;
  }));
  EXPECT_EQ(text("PromoCanvas/Promo/_t8t_title"), "Orchard Rush: pick, pack and race the sunset");
  EXPECT_EQ(picture_width("PromoCanvas/Promo/_promo512"), 512);
}

}  // namespace
}  // namespace furrow::testing

namespace furrow::testing {
namespace {

TEST_F(ShippedCatalogue, ThePanelTemplateShowsTapsThroughAndCloses) {
  ContentLibrary library(FURROW_CONTENT_SOURCE_DIR);
  TemplateRef panel_template{"promo/CrossPromoPanel.json", library.document("promo/CrossPromoPanel.json")};
  ASSERT_TRUE(panel_template);
  SceneObject& owner = f.world().create_object("Manager");
  SceneObject* copy = instantiate(f.world(), panel_template, {}, {}, &owner, &library);
  ASSERT_NE(copy, nullptr);
  auto* promo = copy->get_component_in_children<CrossPromo>();
  ASSERT_NE(promo, nullptr);
  // The address is replaced before the first step, so that the download goes to the test server.
  promo->crossPromoXMLUrlWeb = server.url("/Int_Tovalo_Google.xml");
  f.step();
  ASSERT_TRUE(until([&] {
    promo->showKindraAds();
    return alpha("Manager/PromoCanvas/CrossPromo") == 1.0f;
  }));
  EXPECT_TRUE(f.get<Canvas>("Manager/PromoCanvas").enabled());
  EXPECT_EQ(text("Manager/PromoCanvas/CrossPromo/_t8t_title"), "Orchard Rush: pick, pack and race the sunset");
  ASSERT_TRUE(f.press("Manager/PromoCanvas/CrossPromo/_promo512"));
  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.furrow.demo.orchard"});
  // A tap opens the link and hides the promo through its alpha, whereas Close below disables the
  // whole canvas.
  EXPECT_EQ(alpha("Manager/PromoCanvas/CrossPromo"), 0.0f);
  // The counter started at 0 and must reach 2 after the tap and 3 after Close, so both ways of
  // leaving move the rotation on. It changes over later frames, hence the waits.
  ASSERT_TRUE(until([&] { return CrossPromo::pickGame == 2; }));
  ASSERT_TRUE(f.press("Manager/PromoCanvas/CrossPromo/Close"));
  EXPECT_FALSE(f.get<Canvas>("Manager/PromoCanvas").enabled());
  ASSERT_TRUE(until([&] { return CrossPromo::pickGame == 3; }));
}

}  // namespace
}  // namespace furrow::testing
