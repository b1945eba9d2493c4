// A world with the desktop ad clients, keyboard input and the ads test content
// (a promo template, a manager template, two scenes), with the manager's
// class-wide instance cleared before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HttpTestServer.h"
#include "SceneFixture.h"
#include "TestPictures.h"
#include "ads/TovaloSdk.h"
#include "platform/adclients/AdClients.h"
#include "platform/input/Input.h"
#include "platform/net/PromoHosts.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneRegistry.h"
#include "promo/CrossPromo.h"

namespace furrow::testing {

class AdsWorld {
 public:
  AdsWorld() : library(FURROW_TEST_SOURCE_DIR "/ads/data") {
    TovaloSdk::_instance = {};
    set_default_content_library(&library);
    input.attach(f.world());
    f.ad_clients().fill().auto_close_frames = 30;
  }
  ~AdsWorld() {
    TovaloSdk::_instance = {};
    set_default_content_library(nullptr);
  }
  AdsWorld(const AdsWorld&) = delete;
  AdsWorld& operator=(const AdsWorld&) = delete;

  // Scene switching between the test scenes: "MainMenu" (scenes/menu.json) and "gameplay" (scenes/level.json).
  void use_scenes() {
    registry = std::make_unique<SceneRegistry>(library);
    registry->add_scene("scenes/menu.json", {"MainMenu"});
    registry->add_scene("scenes/level.json", {"gameplay"});
    registry->attach(f.world());
  }

  // A scene with one manager: `sequences` is the adSequences array, `extra` more fields (",\"k\": v").
  TovaloSdk& load_manager(const std::string& sequences, const std::string& extra = "") {
    f.load(R"({"objects": [{"name": "Ads", "components": [{"class": "TovaloSdk", "adSequences": )" + sequences +
           R"(, "CrossPromo": "templates/CrossPromoTest.json",
               "gpAdmobInterstitialID": "ca-app-pub-1111111111111111/2222222222",
               "gpAdmobRewardedID": "ca-app-pub-1111111111111111/3333333333",
               "gpAdmobBannerID": "ca-app-pub-1111111111111111/4444444444",
               "gpApplovinSdkKey": "applovin-key-0123456789abcdef",
               "gpVideoAdsID": "1234567",
               "gpStartAppApplicationID": "208734561")" +
           extra + "}]}]}");
    return f.get<TovaloSdk>("Ads");
  }
  // A loopback promotion server with one game and its picture, for the promo
  // interstitial of managers loaded from now on.
  void serve_promo() {
    promo_server = std::make_unique<HttpTestServer>();
    promo_server->serve("/thumbs/1.png", png_picture(4, 4), "image/png");
    promo_server->serve("/Int_Tovalo_Google.xml",
                        "<games><count id=\"1\"/><game id=\"1\"><promoText>Game 1</promoText><thumbURL>" +
                            promo_server->url("/thumbs/1.png") +
                            "</thumbURL><Link>market://details?id=com.maker.game1</Link></game></games>");
    promo_hosts = PromoHosts{promo_server->origin(), promo_server->origin()};
    f.world().set_service<PromoHosts>(&promo_hosts);
    CrossPromo::pickGame = 0;
  }
  // Frames until the manager's promo interstitial has its game and picture.
  bool promo_ready(const TovaloSdk& sdk) {
    return step_until(f, [&] { return sdk.crossPromo && sdk.crossPromo->ready(); });
  }
  // Frames for every pending load to answer.
  void settle() { f.step(f.ad_clients().fill().latency_frames); }
  // Log lines written from now on by `action`.
  template <class F>
  std::vector<std::string> lines_of(F&& action) {
    std::size_t from = f.log().lines().size();
    action();
    return {f.log().lines().begin() + static_cast<std::ptrdiff_t>(from), f.log().lines().end()};
  }

  // Declared before the fixture: they outlive its world.
  Input input;
  ContentLibrary library;
  std::unique_ptr<SceneRegistry> registry;
  std::unique_ptr<HttpTestServer> promo_server;
  PromoHosts promo_hosts;
  SceneFixture f;
};

class AdsTest : public ::testing::Test, public AdsWorld {};

}  // namespace furrow::testing
