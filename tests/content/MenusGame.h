// The game as shipped, for the menu walkthroughs: the real content and build
// order, a fresh in-memory store (or a data folder), and a loopback server that serves the demo
// promotion files of content/promo the way tools/promo_server.py does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Host.h"
#include "HttpTestServer.h"
#include "Script.h"
#include "platform/core/Log.h"
#include "promo/CrossPromo.h"
#include "promo/MerrowServerAds.h"
#include "promo/PromoBanner.h"
#include "promo/PromoIcon.h"

namespace furrow::testing {

inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::filesystem::path content_file(const std::string& relative) {
  return std::filesystem::path(FURROW_CONTENT_SOURCE_DIR) / relative;
}

class MenusGame {
 public:
  // A fresh in-memory store, or the store the game keeps in `data_dir`; the shipped content,
  // or a copy of it in `content_dir`.
  explicit MenusGame(const std::filesystem::path& data_dir = {},
                     const std::filesystem::path& content_dir = FURROW_CONTENT_SOURCE_DIR) {
    set_log_echo(false);
    // The promotion rotations last for one program run: each game here is a fresh run.
    CrossPromo::pickGame = 0;
    PromoBanner::pickGame = 0;
    PromoIcon::pickGame = 0;
    MerrowServerAds::pickGame = 0;
    for (const char* xml : {"Int_Tovalo_Google.xml", "Int_Tovalo_Apple.xml", "Ads_iOS.xml"}) {
      std::string text = read_text(content_file(std::string("promo/") + xml));
      for (std::size_t p; (p = text.find("{{SERVER}}")) != std::string::npos;) text.replace(p, 10, server.origin());
      server.serve(std::string("/") + xml, text);
    }
    for (const char* png : {"orchard_rush", "harvest_haulers", "dairy_valley", "furrow"})
      server.serve(std::string("/pictures/") + png + ".png",
                   read_text(content_file(std::string("promo/pictures/") + png + ".png")), "image/png");
    HostOptions o;
    o.content_dir = content_dir;
    o.data_dir = data_dir.empty() ? std::filesystem::path(::testing::TempDir()) : data_dir;
    if (data_dir.empty()) o.prefs_file = ":memory:";
    o.promo_servers = {server.origin(), server.origin()};
    host = std::make_unique<Host>(o);
    EXPECT_TRUE(host->start());
  }

  // Plays a walkthrough of content/walkthroughs with the given runner.
  static ScriptResult play(const std::string& script_text, ScriptRunner& runner) {
    std::string error;
    auto script = parse_script(script_text, error);
    if (!script) return {false, 0, "(parse)", error};
    return runner.run(*script);
  }

  HttpTestServer server;  // outlives the host, whose downloads talk to it
  std::unique_ptr<Host> host;
};

// The error lines of the engine and the game's behaviours (their tags).
inline bool is_error_line(const std::string& line) {
  for (const char* tag : {"SCENE:", "GAME:", "UI:", "CALL:", "ROUTINE:", "TWEEN:", "PROMO:", "SCREEN:", "RENDER:",
                          "NET:", "APP: refused"})
    if (line.rfind(tag, 0) == 0) return true;
  return line.rfind("ADS:", 0) == 0 &&
         (line.find("can't") != std::string::npos || line.find("no ad clients") != std::string::npos ||
          line.find("template") != std::string::npos);
}

}  // namespace furrow::testing
