// A scene with promotion objects and a loopback server serving their files.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "HttpTestServer.h"
#include "SceneFixture.h"
#include "TestPictures.h"
#include "platform/ui/Widgets.h"
#include "promo/CrossPromo.h"
#include "promo/MerrowServerAds.h"
#include "promo/PromoBanner.h"
#include "promo/PromoIcon.h"

namespace furrow::testing {

constexpr const char* kThisGame = "com.furrow.tractor.farming";
constexpr const char* kCatalogue = "/Int_Tovalo_Google.xml";

struct Entry {
  std::string id;
  std::string text;
  std::string thumb;  // a path on the test server
  std::string link;
};

// Entry n: "Game n", picture /thumbs/n.png, a store link of another game.
inline Entry game(int n) {
  std::string s = std::to_string(n);
  return {s, "Game " + s, "/thumbs/" + s + ".png", "market://details?id=com.maker.game" + s};
}

class PromoWorld {
 public:
  PromoWorld() {
    // The rotation counters last for the whole program run: every test starts a fresh run.
    CrossPromo::pickGame = 0;
    PromoBanner::pickGame = 0;
    PromoIcon::pickGame = 0;
    MerrowServerAds::pickGame = 0;
    CrossPromo::self_matches = PromoBanner::self_matches = PromoIcon::self_matches = 0;
    f.app().settings().app_id = kThisGame;
    f.app().settings().platform = PlatformKind::Other;
    f.app().set_url_opener([this](const std::string& url) { opened.push_back(url); });
  }

  // Serves a catalogue; each entry's picture is a PNG n*4 pixels wide.
  void serve_catalogue(std::optional<std::string> count, const std::vector<Entry>& entries,
                       const std::string& path = kCatalogue) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<games>\n";
    if (count) xml += "  <count id=\"" + *count + "\"/>\n";
    int n = 0;
    for (const Entry& e : entries) {
      ++n;
      xml += "  <game id=\"" + e.id + "\"><promoText>" + e.text + "</promoText><thumbURL>" + server.url(e.thumb) +
             "</thumbURL><Link>" + e.link + "</Link></game>\n";
      server.serve(e.thumb, png_picture(n * 4, 4), "image/png");
    }
    server.serve(path, xml + "</games>\n");
  }

  // Game 1's picture missing (404) or, with `as_page`, a page that is no picture.
  void break_first_picture(bool as_page) {
    if (as_page) server.serve("/thumbs/1.png", "<html>moved</html>", "text/html");
    else server.set("/thumbs/1.png", HttpTestServer::Reply::with_status(404));
  }

  // A banner or icon: the class, its text field, a text and a picture child.
  nlohmann::json tile(const std::string& name, const std::string& cls, const std::string& text_field) const {
    return {{"name", name},
            {"components",
             {{{"class", "CanvasGroup"}},
              {{"class", cls},
               {"crossPromoXMLUrlWeb", server.url(kCatalogue)},
               {text_field, name + "/Text"},
               {"promoImage", name + "/Picture"}}}},
            {"children",
             {{{"name", "Text"}, {"components", {{{"class", "Text"}}}}},
              {{"name", "Picture"}, {"components", {{{"class", "Image"}}}}}}}};
  }
  nlohmann::json banner(const std::string& name = "Banner") const { return tile(name, "PromoBanner", "bannerText"); }
  nlohmann::json icon(const std::string& name = "Icon") const { return tile(name, "PromoIcon", "gameName"); }
  // The interstitial panel: a canvas, the promo with its canvas group, the named widgets.
  nlohmann::json panel(int sorting_order = 0) const {
    return {
        {"name", "PromoCanvas"},
        {"components", {{{"class", "Canvas"}, {"sorting_order", sorting_order}}}},
        {"children",
         {{{"name", "Promo"},
           {"components",
            {{{"class", "CanvasGroup"}}, {{"class", "CrossPromo"}, {"crossPromoXMLUrlWeb", server.url(kCatalogue)}}}},
           {"children",
            {{{"name", "_t8t_title"}, {"components", {{{"class", "Text"}}}}},
             {{"name", "_promo512"}, {"components", {{{"class", "Image"}}}}}}}}}}};
  }

  // Loads the objects and runs their first frame (their routines start hidden).
  void load(const std::vector<nlohmann::json>& objects) {
    f.load(nlohmann::json{{"objects", objects}}.dump());
    f.step();
  }

  float alpha(const std::string& path) { return f.get<CanvasGroup>(path).alpha; }
  std::string text(const std::string& path) { return f.get<Text>(path).text; }
  const Picture* picture(const std::string& path) { return f.get<Image>(path).picture.get(); }
  // Width of the shown picture (entry n's is n*4), 0 for none.
  int picture_width(const std::string& path) {
    const Picture* p = picture(path);
    return p ? p->width : 0;
  }

  bool until(const std::function<bool()>& done, double seconds = 10) { return step_until(f, done, seconds); }
  // A few more frames, for things that must not happen.
  void settle() {
    for (int i = 0; i < 10; ++i) {
      f.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  }

  SceneFixture f;
  HttpTestServer server;
  std::vector<std::string> opened;
};

}  // namespace furrow::testing
