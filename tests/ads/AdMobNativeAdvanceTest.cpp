/*
 * Checks the native ad component by loading a small scene, stepping frames until the ad client has
 * answered, and reading back the log and the scene's Image. The component asks for its ad by
 * itself once the scene runs, so the inventory or fill mode is set before the load. Taps go
 * through the scene's Button, which is wired to AdClicked.
 */
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "ads/AdMobNativeAdvance.h"
#include "platform/adclients/AdMobClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Widgets.h"

namespace furrow::testing {
namespace {

// The placeholder file name on the Image is what the tests compare later to see that the scene's
// own setting was left alone.
constexpr const char* kScene = R"({"objects": [
  {"name": "Native", "components": [{"class": "AdMobNativeAdvance", "imgMain": "Native/Image",
     "AdMobAppId": "ca-app-pub-3940256099942544~3347511713", "AdUnitId": "/6499/example/native"}],
   "children": [
     {"name": "Image", "components": [{"class": "Image", "picture_file": "pictures/placeholder.png"}]},
     {"name": "Tap", "components": [{"class": "Button", "on_click": [{"target": "Native", "operation": "AdClicked"}]}]}
   ]}
]})";

class NativeAdTest : public AdsTest {
 protected:
  Image& image() { return f.get<Image>("Native/Image"); }
  AdMobNativeAdvance& native() { return f.get<AdMobNativeAdvance>("Native"); }
};

TEST(NativeAdTemplates, TheTwoKnownTemplatesDrawImage2AndOthersDrawNothing) {
  struct Case {
    const char* template_id;
    const char* displayed;  // nullptr: nothing drawn
  };
  const Case cases[] = {
      {"10063170", "template 1 displayed"}, {"10085730", "template 2 displayed"}, {"11111111", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.template_id);
    AdsWorld w;
    // A reference into the client's own inventory, so the edits below are what the component's
    // request receives.
    NativeAdContent& ad = w.f.ad_clients().admob().native_inventory;
    ad.template_id = c.template_id;
    // Two pixels by one at four bytes each make the 8 bytes. Keeping the pointer lets the check
    // below compare identity: the Image must hold this very picture.
    auto image2 = std::make_shared<Picture>(Picture{2, 1, {1, 2, 3, 255, 4, 5, 6, 255}});
    // Image2 is the one asset with a picture, so a drawn Image can't have got it from another
    // asset.
    ad.assets = {{"Headline", "Plough faster", nullptr}, {"Image2", "", image2}, {"MainImage", "", nullptr}};
    w.f.load(kScene);
    w.f.step();
    // Of "/6499/example/native" just the last four characters, "tive", stay readable.
    EXPECT_TRUE(w.f.log().contains("Ad ID : ****tive"));  // the unit is masked
    w.settle();
    Image& img = w.f.get<Image>("Native/Image");
    EXPECT_TRUE(w.f.log().contains(std::string("temlate id : ") + c.template_id));
    for (const char* name : {"Headline", "Image2", "MainImage"})
      EXPECT_TRUE(w.f.log().contains(std::string("available assets name : ") + name));
    if (c.displayed) {
      EXPECT_TRUE(w.f.log().contains(c.displayed));
      EXPECT_EQ(img.picture, image2);
    } else {
      EXPECT_FALSE(w.f.log().contains_text("displayed"));
      EXPECT_EQ(img.picture, nullptr);
    }
    // Drawing an ad sets the picture and leaves the file name as it was, for known and unknown
    // templates alike.
    EXPECT_EQ(img.picture_file, "pictures/placeholder.png");
  }
}

TEST_F(NativeAdTest, ATapBeforeAnAdArrivedDoesNothing) {
  f.load(kScene);
  f.step();
  // The press itself succeeds, which shows that the silence below comes from AdClicked and not
  // from a dead button.
  EXPECT_TRUE(f.press("Native/Tap"));
  EXPECT_FALSE(f.log().contains_text("Clicking on native"));
  EXPECT_FALSE(f.log().contains_text("ADS: AdMob native ad"));
}

TEST_F(NativeAdTest, TheImpressionIsRecordedOnlyWhenThePlayerTaps) {
  f.load(kScene);
  settle();
  f.step();
  ASSERT_TRUE(f.log().contains("template 2 displayed"));
  EXPECT_FALSE(f.log().contains("ADS: AdMob native ad impression"));
  f.log().clear();
  EXPECT_TRUE(f.press("Native/Tap"));
  // The whole log is compared, so order counts: the click is recorded first, then the impression,
  // then the component's own line.
  EXPECT_EQ(f.log().lines(),
            (std::vector<std::string>{"ADS: AdMob native ad click on 'MainImage'", "ADS: AdMob native ad impression",
                                      "Clicking on native MainImage"}));
  EXPECT_EQ(f.ad_clients().admob().loads().back().unit, "/6499/example/native");
  EXPECT_TRUE(f.ad_clients().admob().initialized());
}

TEST_F(NativeAdTest, AFailedLoadLeavesTheImageAsTheSceneSetIt) {
  f.ad_clients().fill().admob = AdFillMode::None;
  f.load(kScene);
  settle();
  f.step();
  EXPECT_TRUE(f.log().contains("Ad Loader fail event received with message: No fill"));
  EXPECT_EQ(image().picture, nullptr);
  EXPECT_EQ(image().picture_file, "pictures/placeholder.png");
  EXPECT_FALSE(f.log().contains_text("temlate id"));
  // Called directly, past the button: with no ad held, the operation must return without a line.
  native().AdClicked();
  EXPECT_FALSE(f.log().contains_text("Clicking on native"));
}

}  // namespace
}  // namespace furrow::testing
