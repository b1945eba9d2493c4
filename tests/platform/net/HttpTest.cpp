/*
 * Runs downloads against a small local server and checks what the game sees of them: body,
 * progress, error text, decoded picture and log line. A transfer runs in the background, and its
 * result reaches the Download object only when a frame is stepped, so most tests ask for an
 * address and then step until is_done. Limits belong to the fixture's net system and are set
 * before the download they are meant for. Pictures count against a shared budget as long as
 * somebody holds them, which makes the lifetime of the shared pointers part of several tests. The
 * last two tests cover a net system that goes away early and a world that has none.
 */
#include <gtest/gtest.h>

#include <functional>

#include "HttpTestServer.h"
#include "SceneFixture.h"
#include "TestPictures.h"
#include "platform/core/Reflect.h"
#include "platform/net/Http.h"

namespace furrow {

// Waits in a routine for one download, like the game's classes do.
class DownloadWaiter : public Behaviour {
  FURROW_BEHAVIOUR(DownloadWaiter)

 public:
  // Has to be set before begin, which reads it at once.
  std::string url;
  bool first_stage_ran = false;
  bool resumed = false;
  std::string body;

  // Runs fetch up to its co_await before returning, so first_stage_ran is already true when the
  // caller goes on.
  void begin() { start_routine(fetch()); }

 private:
  Routine fetch() {
    // The routine's own frame holds this pointer, and nothing else here does. When the routine
    // ends with its owner, the download is let go of too.
    std::shared_ptr<Download> d = http_get(world(), url);
    first_stage_ran = true;
    co_await d->done();
    // There is no wait between this line and the next, so a test that sees resumed set after a
    // step can read body as well.
    resumed = true;
    body = d->text();
  }
};
// Nothing is registered: the tests set the fields directly and never load this class from a scene.
void DownloadWaiter::reflect(Reflector<DownloadWaiter>&) {}
FURROW_IMPLEMENT(DownloadWaiter)

namespace {

using testing::HttpTestServer;
using testing::SceneFixture;
using testing::step_until;

class HttpTest : public ::testing::Test {
 protected:
  // Asks for the address and steps frames until the download is done. It uses EXPECT because
  // ASSERT cannot be used in a function that returns a value; after a timeout the caller gets the
  // unfinished download.
  std::shared_ptr<Download> fetch(const std::string& url, Body body = Body::Text) {
    std::shared_ptr<Download> d = f.net().get(url, body);
    EXPECT_TRUE(step_until(f, [&] { return d->is_done(); })) << url;
    return d;
  }
  SceneFixture f;
  HttpTestServer server;
};

TEST_F(HttpTest, ABodyArrivesOnlyBetweenFramesWithProgressExactlyOne) {
  server.serve("/Int_Tovalo_Google.xml", "<games><count id=\"3\"/></games>");
  std::shared_ptr<Download> d = f.net().get(server.url("/Int_Tovalo_Google.xml"));
  // No frame has run since the request, so nothing can have been delivered, however fast the
  // server is.
  EXPECT_FALSE(d->is_done());
  EXPECT_EQ(d->progress(), 0.0f);
  // The transfer finishes in the background, but the game sees it only in a frame's deliver stage.
  ASSERT_TRUE(step_until(
      f, [&] { return server.hits("/Int_Tovalo_Google.xml") == 1; }, 5));
  // Gives the transfer time to finish while no frame runs. The checks after it show that finishing
  // alone changes nothing for the game, and the single step below relies on the body being there
  // by then.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(d->is_done());
  EXPECT_TRUE(d->text().empty());
  f.step();
  ASSERT_TRUE(d->is_done());
  EXPECT_FALSE(d->failed());
  // An exact comparison on purpose: callers may test for 1.0 to see that a download is complete,
  // and failed ones stay below it.
  EXPECT_EQ(d->progress(), 1.0f);
  EXPECT_EQ(d->status(), 200);
  EXPECT_EQ(d->text(), "<games><count id=\"3\"/></games>");
  EXPECT_EQ(f.net().pending(), 0u);
}

TEST_F(HttpTest, ARoutineRunsUpToItsWaitAtOnceAndResumesWithTheBody) {
  server.serve("/list.xml", "hello");
  auto& w = f.world().create_object("Waiter").add_component<DownloadWaiter>();
  w.url = server.url("/list.xml");
  w.begin();
  // Checked before any frame is stepped: the part ahead of the wait ran inside begin, the part
  // after it did not.
  EXPECT_TRUE(w.first_stage_ran);
  EXPECT_FALSE(w.resumed);
  ASSERT_TRUE(step_until(f, [&] { return w.resumed; }));
  EXPECT_EQ(w.body, "hello");
}

TEST_F(HttpTest, ARedirectWithinTheLimitIsFollowed) {
  server.serve("/new.xml", "moved here");
  server.set("/old.xml", HttpTestServer::Reply::redirect(server.url("/new.xml")));
  std::shared_ptr<Download> d = fetch(server.url("/old.xml"));
  EXPECT_FALSE(d->failed()) << d->error();
  EXPECT_EQ(d->text(), "moved here");
}

TEST_F(HttpTest, PngAndJpegBodiesDecodeAsPictures) {
  server.serve("/a.png", testing::png_picture(8, 4), "image/png");
  server.serve("/b.jpg", testing::jpeg_picture(16, 16), "image/jpeg");
  // Each row gives the path and the size the decoded picture must have. Checking both formats in
  // one loop shows that they end in the same layout.
  for (auto [path, w, h] : {std::tuple{"/a.png", 8, 4}, std::tuple{"/b.jpg", 16, 16}}) {
    std::shared_ptr<Download> d = fetch(server.url(path), Body::Picture);
    std::shared_ptr<const Picture> p = d->picture();
    ASSERT_TRUE(p) << path;
    EXPECT_EQ(p->width, w);
    EXPECT_EQ(p->height, h);
    // Four bytes a pixel without padding between rows: 8 x 4 gives 128 bytes, 16 x 16 gives 1024.
    EXPECT_EQ(p->rgba.size(), static_cast<std::size_t>(w * h * 4));
    // Compares pointers, not pixels: a second call has to return the same object.
    EXPECT_EQ(d->picture(), p) << "decoded once";
  }
  // The same address without Body::Picture: the kind asked for decides whether the body is
  // decoded, not what the server sends.
  EXPECT_EQ(fetch(server.url("/a.png"))->picture(), nullptr) << "a text download is not decoded";
}

TEST_F(HttpTest, APictureIsDecodedOnTheWorkerAndAFrameOnlyHandsItOver) {
  server.serve("/big.png", testing::png_picture(1024, 512), "image/png");
  // The counter belongs to the calling thread, which is also the one that steps the frames. If it
  // is unchanged afterwards, the decoding took place on another thread.
  const std::size_t decoded_before = pictures_decoded_on_this_thread();
  std::shared_ptr<Download> d = fetch(server.url("/big.png"), Body::Picture);
  std::shared_ptr<const Picture> p = d->picture();
  ASSERT_TRUE(p) << d->error();
  // The longer side is brought from 1024 down to 512 and the shorter one follows in proportion,
  // from 512 to 256.
  EXPECT_EQ(p->width, 512) << "scaled down to the largest widget, on the worker too";
  EXPECT_EQ(p->height, 256);
  EXPECT_EQ(pictures_decoded_on_this_thread(), decoded_before) << "no frame decoded it";
  EXPECT_TRUE(d->text().empty()) << "the encoded body is not kept beside the picture";
  // The budget counts the scaled pixels, 524288 bytes, and not the 2 MiB the picture has at its
  // own size.
  EXPECT_EQ(f.net().picture_bytes_held(), 512u * 256u * 4u);
}

// A picture larger than any widget shows it arrives scaled down, looking as it did, and
// the budget counts the bytes kept: pictures whose own size would overrun it all fit.
TEST_F(HttpTest, APictureLargerThanTheBoundArrivesScaledDownAndTheBudgetCountsWhatIsKept) {
  // With a bound of 64 the 256x128 pictures shrink by 4 on both sides to 64x32, which takes 8192
  // bytes instead of 131072.
  f.net().limits().max_picture_side = 64;
  const std::size_t kept_bytes = 64 * 32 * 4;  // each 256x128 picture would take 16 times as much
  // Room for exactly three scaled pictures, 24576 bytes. Even one picture at its own size would be
  // over this, so the test fails if the budget is checked before scaling.
  f.net().limits().max_picture_bytes_held = 3 * kept_bytes;
  const std::vector<std::uint8_t> px = testing::checker_and_green(256, 128);
  for (const char* path : {"/1.png", "/2.png", "/3.png", "/4.png"})
    server.serve(path, testing::png_of(256, 128, px), "image/png");

  // Keeps the downloads, and with them their pictures, alive. Without it each picture would give
  // its bytes back at the end of its pass and the fourth would fit.
  std::vector<std::shared_ptr<Download>> held;
  for (const char* path : {"/1.png", "/2.png", "/3.png"}) {
    SCOPED_TRACE(path);
    held.push_back(fetch(server.url(path), Body::Picture));
    std::shared_ptr<const Picture> p = held.back()->picture();
    ASSERT_TRUE(p) << held.back()->error();
    EXPECT_EQ(p->width, 64);
    EXPECT_EQ(p->height, 32);
    // Pixels of the two sizes do not correspond one to one, so averages are compared, for each of
    // the four channels, with room for rounding.
    const auto before = testing::mean_colour(px, 256, 0, 256), after = testing::mean_colour(p->rgba, 64, 0, 64);
    for (std::size_t c = 0; c < 4; ++c) EXPECT_NEAR(after[c], before[c], 1.5) << "channel " << c;
  }
  EXPECT_EQ(f.net().picture_bytes_held(), 3 * kept_bytes);

  std::shared_ptr<Download> fourth = fetch(server.url("/4.png"), Body::Picture);
  EXPECT_EQ(fourth->picture(), nullptr);
  // The budget is full to the last byte, so the message has to show 24576 of 24576 in use, and
  // both the picture's own size and the size it would be kept at.
  EXPECT_TRUE(f.log().contains_text("the pictures held take " + std::to_string(3 * kept_bytes) + " bytes of the " +
                                    std::to_string(3 * kept_bytes) +
                                    " bytes allowed in all, and this 256x128 one, kept at 64x32, needs " +
                                    std::to_string(kept_bytes) + " bytes more"));
}

TEST_F(HttpTest, PicturesHeldShareOneBudgetAndAPicturePastItIsRefusedWithWhy) {
  const std::size_t one = 64 * 64 * 4;
  // Two and a half pictures: 40960 bytes where one takes 16384. Two leave 8192 free, so the third
  // is refused although the budget is not used up.
  f.net().limits().max_picture_bytes_held = 2 * one + one / 2;
  for (const char* path : {"/1.png", "/2.png", "/3.png"}) server.serve(path, testing::png_picture(64, 64), "image/png");
  std::shared_ptr<Download> first = fetch(server.url("/1.png"), Body::Picture);
  std::shared_ptr<Download> second = fetch(server.url("/2.png"), Body::Picture);
  ASSERT_TRUE(first->picture());
  ASSERT_TRUE(second->picture());
  EXPECT_EQ(f.net().picture_bytes_held(), 2 * one);

  std::shared_ptr<Download> third = fetch(server.url("/3.png"), Body::Picture);
  // The budget turns away the picture, not the transfer, so the caller finds no error but a null
  // picture, and the reason is in the log.
  EXPECT_FALSE(third->failed()) << "the download itself went well";
  EXPECT_EQ(third->picture(), nullptr);
  EXPECT_TRUE(
      f.log().contains_text("NET: '" + server.url("/3.png") + "' is no picture we show: the pictures held take " +
                            std::to_string(2 * one) + " bytes of the " + std::to_string(2 * one + one / 2) +
                            " bytes allowed in all, and this 64x64 one needs " + std::to_string(one) + " bytes more"));

  // A picture let go of gives its bytes back, even one that went to a widget and back.
  std::shared_ptr<const Picture> kept = first->picture();
  // Drops the download but not the picture. The bytes are tied to the picture itself, so they stay
  // counted until the last pointer to it goes.
  first.reset();
  EXPECT_EQ(f.net().picture_bytes_held(), 2 * one) << "still held by `kept`";
  kept.reset();
  EXPECT_EQ(f.net().picture_bytes_held(), one);
  // With one picture left, 16384 held and 16384 more make 32768, which fits in 40960. The address
  // is fetched anew; the refused download stays without a picture.
  EXPECT_TRUE(fetch(server.url("/3.png"), Body::Picture)->picture());
}

// The logged line names the address and what is wrong, for a damaged picture where it breaks.
TEST_F(HttpTest, ABodyThatIsNoPictureGivesNoneAndSaysWhy) {
  const std::string png = testing::png_picture(16, 16);
  const std::string jpeg = testing::jpeg_of(32, 32, testing::checker_and_green(32, 32));  // coded data to cut
  // 50 bytes short of the end, which leaves the headers whole and lets the decoder run out of data
  // inside the picture. The error has to name this same offset.
  const std::size_t cut = jpeg.size() - 50;
  struct Case {
    const char* path;
    std::string body;
    std::string why;
  };
  // The first four bytes of the page, "<htm", are 3C 68 74 6D in the message. The PNG cut at 60
  // bytes still has its signature and header chunk, 33 bytes together, so it is recognised as a
  // PNG and then found damaged.
  const Case cases[] = {
      {"/page.png", "<html>not found</html>", "not a PNG or JPEG picture (it starts with 3C 68 74 6D)"},
      {"/cut.png", png.substr(0, 60), "damaged picture (PNG at byte 60: the file ends before the picture does)"},
      {"/cut.jpg", jpeg.substr(0, cut),
       "damaged picture (JPEG at byte " + std::to_string(cut) + ": Premature end of JPEG file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // All three are sent as image/png, the cut JPEG too, yet its message speaks of a JPEG: the
    // format is read from the bytes and not from the content type.
    server.serve(c.path, c.body, "image/png");
    std::shared_ptr<Download> d = fetch(server.url(c.path), Body::Picture);
    // The transfer itself was complete, so progress reaches 1 even though there is no picture to
    // show.
    EXPECT_EQ(d->progress(), 1.0f);
    EXPECT_EQ(d->picture(), nullptr);
    EXPECT_TRUE(f.log().contains_text("NET: '" + server.url(c.path) + "' is no picture we show: " + c.why));
  }
}

// One way for a download to fail. setup prepares the server and changes the limits it needs before
// the request is made, and error_part must occur in the error text.
struct FailureCase {
  const char* name;
  std::function<std::string(HttpTestServer&, NetLimits&)> setup;  // returns the address
  const char* error_part;
};

TEST_F(HttpTest, EveryFailureAndRefusalEndsWithAnErrorTextAndNoBody) {
  const std::vector<FailureCase> cases = {
      {"missing file", [](HttpTestServer& s, NetLimits&) { return s.url("/nothing.xml"); }, "HTTP error 404"},
      {"server error",
       [](HttpTestServer& s, NetLimits&) {
         s.set("/broken.xml", HttpTestServer::Reply::with_status(500));
         return s.url("/broken.xml");
       },
       "HTTP error 500"},
      {"refused connection",
       [](HttpTestServer&, NetLimits&) {
         // A port where nothing accepts connections, so the failure comes before any HTTP is
         // spoken.
         return "http://127.0.0.1:" + std::to_string(testing::refused_port()) + "/x.xml";
       },
       "onnect"},
      {"server stalls past the timeout",
       [](HttpTestServer& s, NetLimits& l) {
         s.set("/slow.xml", HttpTestServer::Reply::stalled());
         l.total_timeout_ms = 300;
         return s.url("/slow.xml");
       },
       "timed out"},
      {"body over the cap",
       [](HttpTestServer& s, NetLimits& l) {
         s.serve("/big.xml", std::string(5000, 'x'));
         // The body of 5000 bytes is five times the cap.
         l.max_body_bytes = 1000;
         return s.url("/big.xml");
       },
       "larger than the limit of 1000 bytes"},
      {"endless body without a length",
       [](HttpTestServer& s, NetLimits& l) {
         // No length is announced and the body never ends, so only counting the bytes as they
         // arrive can stop it.
         s.set("/stream.xml", HttpTestServer::Reply::endless());
         l.max_body_bytes = 100000;
         return s.url("/stream.xml");
       },
       "larger than the limit of 100000 bytes"},
      {"redirect loop",
       [](HttpTestServer& s, NetLimits& l) {
         s.set("/loop.xml", HttpTestServer::Reply::redirect(s.url("/loop.xml")));
         l.max_redirects = 2;
         return s.url("/loop.xml");
       },
       "edirect"},
      {"redirect to a local file",
       [](HttpTestServer& s, NetLimits&) {
         s.set("/to-file.xml", HttpTestServer::Reply::redirect("file:///etc/passwd"));
         return s.url("/to-file.xml");
       },
       "file"},
      {"file address", [](HttpTestServer&, NetLimits&) { return std::string("file:///etc/passwd"); },
       "only http and https"},
      {"ftp address", [](HttpTestServer&, NetLimits&) { return std::string("ftp://127.0.0.1/x.xml"); },
       "only http and https"},
      {"no address", [](HttpTestServer&, NetLimits&) { return std::string(); }, "no address"},
      {"blank inside", [](HttpTestServer& s, NetLimits&) { return s.url("/a b.xml"); }, "blanks"},
      {"overlong address",
       [](HttpTestServer& s, NetLimits& l) {
         // The path alone is longer than the 64 characters allowed, whatever the server's own part
         // of the address adds.
         l.max_url_length = 64;
         return s.url("/" + std::string(100, 'a'));
       },
       "longer than 64"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is shared by all cases, so the limits go back to their defaults before each
    // setup. Otherwise the 300 ms timeout or the 1000 byte cap of one case would decide how later
    // ones end.
    f.net().limits() = NetLimits{};
    std::string url = c.setup(server, f.net().limits());
    // Asked for as a picture, so that the null picture below is a result of the failure; a text
    // download would have none in any case.
    std::shared_ptr<Download> d = f.net().get(url, Body::Picture);
    // Even an address refused without a connection is reported through a frame, so a caller can
    // attach its wait first and treat both kinds of failure alike.
    EXPECT_FALSE(d->is_done()) << "results arrive in a frame, refusals too";
    ASSERT_TRUE(step_until(f, [&] { return d->is_done(); }));
    EXPECT_TRUE(d->failed());
    EXPECT_NE(d->error().find(c.error_part), std::string::npos) << d->error();
    EXPECT_LT(d->progress(), 1.0f);
    EXPECT_TRUE(d->text().empty());
    EXPECT_EQ(d->picture(), nullptr);
  }
  EXPECT_EQ(server.hits("/etc/passwd"), 0);
}

TEST_F(HttpTest, ADownloadWhoseOwnerIsDestroyedMidTransferIsDropped) {
  server.set("/slow.xml", HttpTestServer::Reply::stalled());
  SceneObject& obj = f.world().create_object("Waiter");
  auto& w = obj.add_component<DownloadWaiter>();
  w.url = server.url("/slow.xml");
  w.begin();
  // Waits until the server has seen the request, so that the owner is destroyed during the
  // transfer and not before it began.
  ASSERT_TRUE(step_until(f, [&] { return server.hits("/slow.xml") == 1; }));
  EXPECT_EQ(f.net().pending(), 1u);
  f.world().destroy(obj);
  // Frames have to run before the count is checked, and the stalled server never answers, so
  // pending can only drop because the download was let go of.
  f.step(3);
  EXPECT_EQ(f.net().pending(), 0u) << "the routine ended with its owner and let go of the download";
  // The system goes on serving others.
  server.serve("/after.xml", "still here");
  EXPECT_EQ(fetch(server.url("/after.xml"))->text(), "still here");
}

TEST_F(HttpTest, ANetSystemGoesWithTransfersStillRunning) {
  server.set("/slow.xml", HttpTestServer::Reply::stalled());
  std::shared_ptr<Download> d;
  {
    // The net system is declared after the world and so is destroyed before it. That is why it is
    // removed from the world by hand at the end of the block.
    World w;
    NetSystem net;
    net.install(w);
    d = net.get(server.url("/slow.xml"));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits on the server's count without stepping the world, so the request has to go out without
    // the help of a frame.
    while (server.hits("/slow.xml") == 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    w.remove_system(&net);
  }
  EXPECT_FALSE(d->is_done()) << "a download kept past its system never completes";
}

// Nothing here could deliver a result in a later frame, so the download comes back already
// finished, unlike refusals by a net system, which wait for the next frame.
TEST(HttpWithoutNet, AWorldWithoutTheNetSystemFailsDownloadsAtOnce) {
  World w;
  std::shared_ptr<Download> d = http_get(w, "http://127.0.0.1:1/x.xml");
  EXPECT_TRUE(d->is_done());
  EXPECT_EQ(d->error(), "downloads are not available in this world");
}

}  // namespace
}  // namespace furrow
