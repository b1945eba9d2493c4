// HTTP downloads: a GET runs in the background, and its completion is handed to
// the game between frames (the "deliver" stage), where it resumes the routine
// that waits for it:
//
//   std::shared_ptr<Download> dl = http_get(world(), url);
//   co_await dl->done();
//   if (dl->failed()) log_line("ERROR: " + dl->error());
//   else use(dl->text());
//
// NOTE: one worker thread drives every transfer through a curl multi handle.
// The game thread never waits on the network; the two threads meet only in two
// short hand-over queues and a per-transfer progress value. Everything a
// Download shows (done, progress, error, body) changes only in the deliver
// stage, so a frame sees one consistent state.
//
// Limits (NetLimits): connect and total timeouts, body and header size caps, a redirect
// limit, and only http:// and https:// addresses, redirects included. Every
// refusal arrives as an error text in the deliver stage, like a failed transfer.
//
// Pictures: a download asked for as a picture (Body::Picture) is decoded on the
// worker, scaled down there to NetLimits::max_picture_side, and the decoded
// picture is handed over in the deliver stage with the rest, so no frame
// decodes and none uploads a texture larger than a widget shows. The pictures
// held from downloads share one budget of the decoded bytes they keep
// (NetLimits::max_picture_bytes_held); a picture past it is refused with why,
// and a picture's bytes return to the budget when the last holder lets go of it.
//
// Lifetime: downloads are shared handles. When the last handle goes (its owner
// was destroyed, and with it the routine that waited), the transfer is
// cancelled and its result dropped.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/picture/Picture.h"

namespace furrow {

struct NetLimits {
  long connect_timeout_ms = 10'000;
  long total_timeout_ms = 30'000;  // the whole transfer, redirects included
  std::size_t max_body_bytes = 4u << 20;
  std::size_t max_header_bytes = 64u << 10;  // all response heads of a transfer together
  long max_redirects = 5;
  std::size_t max_picture_pixels = 2048u * 2048u;
  // A picture from a download is kept at most this many pixels wide and high:
  // a larger one is scaled down on the worker (its shape kept), so a frame never
  // uploads more than the screen shows. The largest widget that shows one is the
  // promo interstitial's, 512 x 512 screen pixels at every window size (its canvas
  // does not scale); the banner's 88 x 88 design units reach 264 pixels in a
  // 3840 x 2160 window.
  int max_picture_side = 512;
  // Decoded bytes (4 per pixel, as kept after scaling down) of every picture
  // from downloads held at once.
  std::size_t max_picture_bytes_held = 64u << 20;
  std::size_t max_url_length = 4096;
};

namespace net_detail {
struct Transfer;
}

// What a download's body is for: text, or a picture decoded on the worker.
enum class Body { Text, Picture };

class Download : public std::enable_shared_from_this<Download> {
 public:
  ~Download();
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  const std::string& url() const { return url_; }
  // The transfer has finished (body or error), as of this frame.
  bool is_done() const { return done_; }
  // 0..1 while the body arrives; exactly 1 only once done without an error.
  float progress() const { return progress_; }
  bool failed() const { return !error_.empty(); }
  // Why the download failed; empty while running and on success.
  const std::string& error() const { return error_; }
  // HTTP status of the last response; 0 when none arrived.
  long status() const { return status_; }
  // The body as text (empty for a picture download).
  const std::string& text() const { return body_; }
  // A picture download's decoded PNG or JPEG picture; nullptr when the body is
  // none or too large (the reason was logged when it was delivered), when the
  // download failed, or when it was not asked for as a picture.
  std::shared_ptr<const Picture> picture() const { return picture_; }

  // co_await download->done(): resumes in the routine step of the frame in
  // which the completion was delivered (at once when already done).
  UntilAwaiter done() const;

 private:
  friend class NetSystem;
  friend std::shared_ptr<Download> http_get(World& world, std::string url, Body body);
  struct Private {};

 public:
  Download(Private, std::string url);

 private:
  std::string url_;
  bool done_ = false;
  float progress_ = 0;
  std::string error_;
  long status_ = 0;
  std::string body_;
  std::shared_ptr<net_detail::Transfer> transfer_;
  std::shared_ptr<const Picture> picture_;
};

// The frame system behind downloads: install it in a world (it registers itself
// as the world's NetSystem service) and keep it alive as long as the world.
class NetSystem : public FrameSystem {
 public:
  NetSystem();
  ~NetSystem() override;
  NetSystem(const NetSystem&) = delete;
  NetSystem& operator=(const NetSystem&) = delete;

  void install(World& world);
  // Read when a download starts; later changes apply to later downloads.
  NetLimits& limits() { return limits_; }

  std::shared_ptr<Download> get(std::string url, Body body = Body::Text);
  // Decoded bytes of the pictures from this system's downloads still held.
  std::size_t picture_bytes_held() const;
  // Downloads started and not yet delivered.
  std::size_t pending() const { return live_.size(); }

  void deliver(World&) override;

 private:
  struct Worker;
  void refuse(const std::shared_ptr<Download>& d, std::string why);

  NetLimits limits_;
  std::shared_ptr<std::atomic<std::size_t>> picture_bytes_;  // shared with the pictures, which may outlive the system
  std::unique_ptr<Worker> worker_;                           // started with the first transfer
  struct Live {
    std::weak_ptr<Download> download;
    std::shared_ptr<net_detail::Transfer> transfer;
  };
  std::vector<Live> live_;
};

// Starts a GET through the world's NetSystem; a world without one gets a
// download that is already done with an error text.
std::shared_ptr<Download> http_get(World& world, std::string url, Body body = Body::Text);

// Why an address is not one we download from (empty when it is fine): only
// http:// and https://, no blanks or control characters, at most max_length.
std::string refuse_download_url(std::string_view url, std::size_t max_length);

}  // namespace furrow
