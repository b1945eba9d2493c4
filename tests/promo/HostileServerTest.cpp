// What a catalogue server, or someone between it and the player, can make of
// the promotions: hostile files, addresses, links and pictures. Each case ends
// in a logged error or a harmless result, within its time, with the frame loop
// running, nothing read or written on disk and nothing run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "PromoWorld.h"
#include "RawTestServer.h"

namespace furrow::testing {
namespace {

using namespace std::chrono_literals;

std::string with_thumb(const std::string& id, const std::string& text, const std::string& thumb,
                       const std::string& link) {
  // Nothing is escaped, so a caller can put entity references, nested elements or CDATA into any
  // field.
  return "<game id=\"" + id + "\"><promoText>" + text + "</promoText><thumbURL>" + thumb + "</thumbURL><Link>" + link +
         "</Link></game>";
}

// Ten entities, each ten of the one before: "&l9;" would be 10^9 "lol"s.
std::string billion_laughs() {
  std::string dtd = "<!DOCTYPE games [<!ENTITY l0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    dtd += "<!ENTITY l" + std::to_string(i) + " \"";
    // l1 is ten times l0, l2 ten times l1, and so on to l9. The declaration stays under a
    // kilobyte, while its full expansion would take about three billion bytes.
    for (int k = 0; k < 10; ++k) dtd += "&l" + std::to_string(i - 1) + ";";
    dtd += "\">";
  }
  return dtd + "]>";
}

// A file that must not appear: shell text in the cases names it.
struct Canary {
  // The process id keeps test runs side by side apart. A file left by an earlier run with the same
  // id is removed, or it would look like a fresh one.
  Canary() : path(std::filesystem::temp_directory_path() / ("furrow-canary-" + std::to_string(::getpid()))) {
    std::filesystem::remove(path);
  }
  ~Canary() { std::filesystem::remove(path); }
  bool exists() const { return std::filesystem::exists(path); }
  std::filesystem::path path;
};

// Every log line is one line of bounded length, whatever the server sent.
void expect_tidy_log(const LogCapture& log) {
  for (const std::string& line : log.lines()) {
    // A line break inside an entry would let text from the server pass for a log line of its own.
    // The failure message prints only the first 100 bytes, since the line may be huge.
    EXPECT_EQ(line.find('\n'), std::string::npos) << line.substr(0, 100);
    EXPECT_EQ(line.find('\r'), std::string::npos) << line.substr(0, 100);
    EXPECT_LT(line.size(), 4200u) << line.substr(0, 100);
  }
}

TEST(HostileCatalogue, ADrippingServerTimesOutWhileTheFramesKeepTheirPace) {
  PromoWorld w;
  RawTestServer drip([](RawTestServer::Connection& c) {
    // The head promises 4000 bytes but only seven follow at once. At one blank a second the body
    // would take over an hour.
    c.send(response_head("200 OK", {"Content-Type: text/xml", "Content-Length: 4000"}) + "<games>");
    // The connection is never quiet for longer than a second, so a limit on silence might not end
    // it; the limit on the total time does. The loop stops as soon as a send or a pause returns
    // false.
    while (c.send(" ") && c.pause(1000ms)) {
    }
  });
  w.f.net().limits().total_timeout_ms = 1200;
  nlohmann::json b = w.banner();
  b["components"][1]["crossPromoXMLUrlWeb"] = drip.url(kCatalogue);
  w.load({b});
  // Frames are run and timed until the error is logged, for 5 seconds at most.
  Pace pace = paced_until(
      w.f, [&] { return w.f.log().contains_text("Kindra icon ERROR: "); }, 5);
  EXPECT_TRUE(w.f.log().contains_text("Kindra icon ERROR: Operation timed out")) << pace.seconds << " s";
  // The limit is 1.2 seconds, so 3 leaves room for a slow machine but not for a second attempt of
  // much length.
  EXPECT_LT(pace.seconds, 3.0);
  EXPECT_GT(pace.frames, 100) << "frames ran while the file dripped";
  // The slowest frame matters as well as their number: one frame that waited for the download
  // would take about 1.2 seconds and still leave time for many quick ones.
  EXPECT_LT(pace.slowest_frame, 0.25);
  EXPECT_EQ(w.alpha("Banner"), 0.0f);
}

// The body is made from the world because the picture's address is known only once that world's
// server runs. A case may set both the logged line and the text, when a file is reported and shown
// all the same.
struct ContentCase {
  const char* name;
  std::function<std::string(PromoWorld&)> body;
  const char* logged;      // a line holding this is logged; nullptr: no error
  const char* shown_text;  // the banner shows this text; nullptr: it stays hidden
};

TEST(HostileCatalogue, HostileFilesAreReadSafelyOrRefusedWithAReason) {
  auto thumb = [](PromoWorld& w) { return w.server.url("/thumbs/1.png"); };
  auto one_game = [=](const std::string& text) {
    // The inner function holds its own copies of the text and of the address helper, so it does
    // not depend on the caller's string still being there.
    return [=](PromoWorld& w) {
      return "<games><count id=\"3\"/>" + with_thumb("1", text, thumb(w), "https://x.test/1") + "</games>";
    };
  };
  auto nested = [](int depth, const std::string& inner) {
    std::string open, close;
    // Built in a loop, so that only the reader under test has to cope with the depth. Half a
    // million levels make a file of about 3.5 million bytes.
    for (int i = 0; i < depth; ++i) open += "<a>", close += "</a>";
    return open + inner + close;
  };
  const std::vector<ContentCase> cases = {
      {"entities that expand a billion times", [&](PromoWorld& w) { return billion_laughs() + one_game("&l9;")(w); },
       "not an XML document: line 1, column 1: a document type declaration (<!DOCTYPE ...>) is not accepted", nullptr},
      {"an external entity naming a local file",
       [&](PromoWorld& w) {
         return "<!DOCTYPE games [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + one_game("&x;")(w);
       },
       "a document type declaration (<!DOCTYPE ...>) is not accepted", nullptr},
      {"an internal entity as a game's title",
       [&](PromoWorld& w) { return "<!DOCTYPE games [<!ENTITY d \"Dairy Valley\">]>" + one_game("&d;")(w); },
       "a document type declaration (<!DOCTYPE ...>) is not accepted", nullptr},
      {"text nested half a million elements deep", [&](PromoWorld& w) { return one_game(nested(500000, "Deep"))(w); },
       nullptr, "Deep"},
      {"a document nested half a million elements deep",
       [&](PromoWorld& w) {
         // The deep part stands before the game, so the reader has to get through all of it to
         // reach the entry that is shown.
         return "<games>" + nested(500000, "") + with_thumb("1", "Game 1", thumb(w), "https://x.test/1") + "</games>";
       },
       nullptr, "Game 1"},
      {"100,000 entries, none with the number",
       [](PromoWorld&) {
         // The first pick is 1 and each entry here has number 2, so the whole list is walked
         // without a match. That is no error, only a hidden banner.
         std::string xml = "<games>";
         for (int i = 0; i < 100000; ++i) xml += "<game id=\"2\"/>";
         return xml + "</games>";
       },
       nullptr, nullptr},
      {"30,000 games all numbered 1 (each would start a picture download)",
       [&](PromoWorld& w) {
         // Without a cap each of these entries would start a download. The first eight are taken,
         // the ninth is reported, and the banner still shows game 1.
         std::string xml = "<games>";
         for (int i = 0; i < 30000; ++i) xml += with_thumb("1", "Game 1", thumb(w), "https://x.test/1");
         return xml + "</games>";
       },
       "more than 8 games carry number 1; game element 9 and later ones are not taken", "Game 1"},
      {"an attribute of three megabytes",
       [&](PromoWorld& w) {
         // 3 << 20 is 3145728 bytes of an attribute the promotion does not use. It must neither
         // fail the file nor get into the log.
         return "<games><game id=\"1\" junk=\"" + std::string(3u << 20, 'j') + "\">" +
                "<promoText>Game 1</promoText><thumbURL>" + thumb(w) + "</thumbURL><Link>l</Link></game></games>";
       },
       nullptr, "Game 1"},
      {"a text of three megabytes", [&](PromoWorld& w) { return one_game(std::string(3u << 20, 't'))(w); },
       "game element 1: its promoText of 3145728 bytes is cut to 120 characters", "ttt"},
      {"a NUL byte inside the file", [&](PromoWorld& w) { return one_game("Ga" + std::string(1, '\0') + "me")(w); },
       "not an XML document", nullptr},
      {"text that is not UTF-8", [&](PromoWorld& w) { return one_game("\xff\xfe\xc3(\x80")(w); }, nullptr,
       "\xff\xfe\xc3(\x80"},
      {"line breaks and terminal controls in the text",
       [&](PromoWorld& w) { return one_game("Game 1\n\x1b[2J&#13;FAKE: line")(w); }, nullptr,
       "Game 1\n\x1b[2J\rFAKE: line"},
      {"a count of -32768 (every pick is 1)",
       [&](PromoWorld& w) {
         // The rotation has to yield 1 for a count below 1 as well, so the entry numbered 1 is
         // still found.
         return "<games><count id=\"-32768\"/>" + with_thumb("1", "Game 1", thumb(w), "l") + "</games>";
       },
       nullptr, "Game 1"},
      {"a count of NaN", [](PromoWorld&) { return std::string("<games><count id=\"NaN\"/></games>"); },
       "count element 1: id 'NaN' is not a whole number", nullptr},
      {"an id of 1e308", [](PromoWorld&) { return std::string("<games><game id=\"1e308\"/></games>"); },
       "game element 1: id '1e308' is not a whole number", nullptr},
      {"an id that overflows 64 bits",
       [](PromoWorld&) { return std::string("<games><game id=\"-99999999999999999999999\"/></games>"); },
       "game element 1: id '-9999999999999999999999", nullptr},
  };
  for (const ContentCase& c : cases) {
    SCOPED_TRACE(c.name);
    PromoWorld w;
    w.server.serve(kCatalogue, c.body(w));
    w.server.serve("/thumbs/1.png", png_picture(4, 4), "image/png");
    w.load({w.banner()});
    // The clock starts after the file has been built and the scene loaded, so it measures the
    // reading and showing and not the making of a huge body.
    auto start = std::chrono::steady_clock::now();
    if (c.shown_text) {
      ASSERT_TRUE(w.until([&] { return w.alpha("Banner") == 1.0f; }, 5));
      // rfind with position 0 tests for a prefix only. The three-megabyte text is shown cut, so
      // its case can name just the beginning.
      EXPECT_EQ(w.text("Banner/Text").rfind(c.shown_text, 0), 0u) << w.text("Banner/Text").substr(0, 40);
    }
    if (c.logged) {
      ASSERT_TRUE(w.until([&] { return w.f.log().contains_text(c.logged); }, 5));
    }
    // Hidden is also the state before the answer arrives. The case waits for the request and then
    // lets the world run on, so that the check means the file has been dealt with.
    if (!c.shown_text) {
      ASSERT_TRUE(w.until([&] { return w.server.hits(kCatalogue) == 1; }, 5));
      w.settle();
      EXPECT_EQ(w.alpha("Banner"), 0.0f);
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 4.0);
    // This holds for each case, shown or hidden: one pick never asks for more pictures than the
    // cap on entries with the same number.
    EXPECT_LE(w.server.hits("/thumbs/1.png"), PromoDisplay::kMaxEntriesPerNumber);
    if (!c.logged) {
      EXPECT_FALSE(w.f.log().contains_text("PROMO: ")) << "no error for a file that reads";
    }
    expect_tidy_log(w.f.log());
  }
}

TEST(HostileCatalogue, PictureAddressesOtherThanTheWebAreNeverFetchedAndSayWhy) {
  Canary canary;
  // A shell would expand ${IFS} to a blank. Written this way the text holds no blank itself and is
  // not refused for having one, so it gets as far as the request. Both forms of command
  // substitution are tried.
  const std::string shell = "$(touch${IFS}" + canary.path.string() + ")`touch${IFS}" + canary.path.string() + "`";
  struct Case {
    std::string thumb;
    const char* why;
  };
  // Three separate rules are covered: the scheme must be http or https, no blanks or control
  // characters may occur, and the length may not pass 4096. An address without a scheme falls
  // under the first and is not resolved against the catalogue's own.
  const std::vector<Case> cases = {
      {"file:///etc/passwd", "only http and https addresses are downloaded"},
      {"javascript:alert(document.cookie)", "only http and https"},
      {"data:image/png;base64,iVBORw0KGgo=", "only http and https"},
      {"gopher://127.0.0.1:70/1", "only http and https"},
      {"../../../etc/passwd", "only http and https"},
      {"/etc/passwd", "only http and https"},
      {"http://127.0.0.1:1/a.png\nFAKE: injected line", "blanks or control characters"},
      {"http://127.0.0.1:1/a b.png", "blanks or control characters"},
      {"http://127.0.0.1:1/" + std::string(10000, 'a') + ".png", "longer than 4096 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thumb.substr(0, 60));
    PromoWorld w;
    w.server.serve(kCatalogue, "<games>" + with_thumb("1", "Game 1", c.thumb, "l") + "</games>");
    w.load({w.banner()});
    ASSERT_TRUE(w.until([&] { return w.f.log().contains_text("PROMO: PromoBanner on 'Banner': picture '"); }, 5));
    EXPECT_TRUE(w.f.log().contains_text(c.why));
    EXPECT_EQ(w.alpha("Banner"), 0.0f);
    // The address contains a line break, which written out raw would put this text on a line of
    // its own.
    EXPECT_FALSE(w.f.log().contains("FAKE: injected line"));
    expect_tidy_log(w.f.log());
  }
  // Shell text in a web address is only part of the path the server is asked for.
  PromoWorld w;
  // The shell text is placed in the query, so the request still counts under the plain path.
  // Nothing is served there, and the 404 proves that the address was accepted and asked for.
  std::string thumb = w.server.url("/thumbs/x.png?q=;" + shell + "|'\"");
  w.server.serve(kCatalogue, "<games>" + with_thumb("1", "Game 1", thumb, "l") + "</games>");
  w.load({w.banner()});
  ASSERT_TRUE(w.until([&] { return w.f.log().contains_text("not shown: HTTP error 404"); }, 5));
  EXPECT_EQ(w.server.hits("/thumbs/x.png"), 1);
  EXPECT_FALSE(canary.exists()) << "nothing ran the shell text";
}

TEST(HostileCatalogue, StoreLinksAreOpenedVerbatimOnlyWhenTheyAreWebOrStoreAddresses) {
  Canary canary;
  const std::string shell = "$(touch${IFS}" + canary.path.string() + ")";
  struct Case {
    std::string link;
    bool opened;
  };
  // Only web and market addresses may be opened. The one with a leading blank is refused and not
  // trimmed, because a link is either passed on exactly as it came or not at all.
  const std::vector<Case> cases = {
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"vbscript:msgbox", false},
      {"ssh://attacker.test", false},
      {"/usr/bin/xterm", false},
      {"https://x.test/a b", false},
      {"https://x.test/\n--new-window", false},
      {" https://x.test/", false},
      {"https://x.test/?q=" + shell + "';`id`\"&x", true},
      {"market://details?id=com.a;" + shell, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    PromoWorld w;
    w.server.serve("/thumbs/1.png", png_picture(4, 4), "image/png");
    std::string xml =
        "<games>" + with_thumb("1", "Game 1", w.server.url("/thumbs/1.png"), "<![CDATA[" + c.link + "]]>") + "</games>";
    w.server.serve(kCatalogue, xml);
    w.load({w.banner()});
    // The promotion appears even with a link that will be refused; the link is judged only when
    // the player taps.
    ASSERT_TRUE(w.until([&] { return w.alpha("Banner") == 1.0f; }, 5));
    w.f.get<PromoBanner>("Banner").goPromoGame();
    if (c.opened) {
      // Comparing the whole list proves both that the link was opened once and that no character
      // was quoted, escaped or dropped.
      EXPECT_EQ(w.opened, std::vector<std::string>{c.link});
    } else {
      EXPECT_TRUE(w.opened.empty());
      EXPECT_TRUE(w.f.log().contains_text("APP: refused to open '"));
    }
    expect_tidy_log(w.f.log());
  }
  // Checked after the loop, so it covers the links that were opened as well as those refused.
  EXPECT_FALSE(canary.exists());
}

TEST(HostileCatalogue, PicturesThatAreBombsDamagedOrNotPicturesStayHiddenWithAReason) {
  std::string png = png_picture(64, 64);
  struct Case {
    const char* name;
    std::string body;
    std::string type;
    const char* why;  // nullptr: shown
  };
  // The size has to be judged from the header, before memory is set aside for the pixels. The
  // product must not overflow either: 2147483647 squared is about 4.6 * 10^18, far past 32 bits.
  // The last case shows that the bytes decide what is a picture, not the type the server states.
  const std::vector<Case> cases = {
      {"a PNG claiming 3000 x 3000 pixels", png_claiming(3000, 3000), "image/png",
       "3000x3000 pixels is larger than allowed"},
      {"a PNG claiming 2049 x 2048 pixels", png_claiming(2049, 2048), "image/png",
       "2049x2048 pixels is larger than allowed"},
      // Sizes the decoder itself would call corrupt are still named as too large.
      {"a PNG claiming 60000 x 60000 pixels", png_claiming(60000, 60000), "image/png",
       "60000x60000 pixels is larger than allowed"},
      {"a PNG claiming 2^31 x 2^31 pixels", png_claiming(0x7fffffff, 0x7fffffff), "image/png",
       "2147483647x2147483647 pixels is larger than allowed"},
      {"a JPEG claiming 65535 x 65535 pixels", jpeg_claiming(65535, 65535), "image/jpeg",
       "65535x65535 pixels is larger than allowed"},
      {"a PNG cut in half", png.substr(0, png.size() / 2), "image/png", "damaged picture"},
      {"bytes that are no picture", std::string(5000, '\x89'), "image/png", "not a PNG or JPEG picture"},
      {"an HTML page", "<html><script>alert(1)</script></html>", "text/html", "not a PNG or JPEG picture"},
      {"a real PNG sent as text", png_picture(4, 4), "text/plain", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PromoWorld w;
    w.serve_catalogue("3", {game(1)});
    w.server.serve("/thumbs/1.png", c.body, c.type);
    w.load({w.icon(), w.panel()});
    // The wait ends on either outcome, the icon shown or the picture's failure logged, so a wrong
    // outcome fails in the checks below and not by running out of time.
    Pace pace = paced_until(
        w.f,
        [&] { return w.alpha("Icon") == 1.0f || w.f.log().contains_text("NET: '" + w.server.url("/thumbs/1.png")); },
        5);
    // Decoding or refusing a picture may not hold up a frame for half a second.
    EXPECT_LT(pace.slowest_frame, 0.5);
    if (c.why) {
      EXPECT_TRUE(w.f.log().contains_text(c.why));
      EXPECT_EQ(w.alpha("Icon"), 0.0f);
      EXPECT_EQ(w.picture("Icon/Picture"), nullptr);
    } else {
      EXPECT_EQ(w.alpha("Icon"), 1.0f);
    }
    // The interstitial shows only a game whose picture it can show.
    CrossPromo& promo = w.f.get<CrossPromo>("PromoCanvas/Promo");
    if (c.why) {
      // The icon and the panel fetch the picture separately, and the wait above may have ended on
      // the first of them. The panel's own attempt needs time to finish too.
      w.settle();
      EXPECT_FALSE(promo.show_if_ready());
      EXPECT_EQ(w.alpha("PromoCanvas/Promo"), 0.0f);
    } else {
      // The call is repeated because the panel's picture may come later than the icon's; it
      // returns true once the panel is up.
      ASSERT_TRUE(w.until([&] { return promo.show_if_ready(); }, 5));
      EXPECT_EQ(w.alpha("PromoCanvas/Promo"), 1.0f);
      EXPECT_NE(w.picture("PromoCanvas/Promo/_promo512"), nullptr);
    }
  }
}

TEST(HostileCatalogue, APictureRedirectedToALocalAdminPortGetsOneHarmlessGetAndShowsNothing) {
  PromoWorld w;
  HttpTestServer admin;
  // The answer is valid JSON but no picture, and it holds a marker text that can be searched for
  // in the log.
  admin.serve("/admin/shutdown", "{\"ok\": true, \"secret\": \"s3cr3t\"}", "application/json");
  w.serve_catalogue("3", {game(1)});
  // The catalogue names an ordinary address; only the answer to it points to the second server, so
  // the redirect is followed after the address itself has been accepted.
  w.server.set("/thumbs/1.png", HttpTestServer::Reply::redirect(admin.url("/admin/shutdown")));
  w.load({w.banner()});
  ASSERT_TRUE(w.until([&] { return w.f.log().contains_text("is no picture we show"); }, 5));
  EXPECT_EQ(admin.hits("/admin/shutdown"), 1) << "one GET, never retried";
  EXPECT_EQ(w.alpha("Banner"), 0.0f);
  // The text stays empty as well: the title is not written for a banner whose picture failed.
  EXPECT_EQ(w.text("Banner/Text"), "");
  EXPECT_FALSE(w.f.log().contains_text("s3cr3t")) << "the answer is not echoed anywhere";
}

TEST(HostileCatalogue, AnAdsSwitchListOf100000EntriesIsWalkedInBoundedTime) {
  PromoWorld w;
  std::string xml = "<games><count id=\"3\"/>";
  // The entries have no bundleId, so none of them names the running game, and the whole list has
  // to be walked.
  for (int i = 0; i < 100000; ++i) xml += "<game id=\"7\"/>";
  w.server.serve("/Ads_iOS.xml", xml + "</games>");
  w.load({{{"name", "Switch"},
           {"components", {{{"class", "MerrowServerAds"}, {"crossPromoXMLUrlWeb", w.server.url("/Ads_iOS.xml")}}}}}});
  Pace pace = paced_until(
      w.f, [&] { return w.f.log().count("id : 3") == 100000 - 2; }, 10);
  EXPECT_EQ(w.f.log().count("id : 3"), 100000 - 2);
  EXPECT_LT(pace.seconds, 5.0);
  // No entry was about this game, so the switch stays on; only a matching entry may turn the ads
  // off.
  EXPECT_TRUE(MerrowServerAds::Instance()->adsEnabling);
}

}  // namespace
}  // namespace furrow::testing
