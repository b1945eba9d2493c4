/*
 * Runs the clock that the ad clients share. A client queues its answer with after_latency(), and
 * deliver() advances frame_ once per call, runs the answers that have come due and then closes
 * overlays that have been open long enough. Full-screen ads live in overlays_ until
 * close_overlay() removes them and runs the client's reaction. The fill settings, built in code or
 * parsed from text, decide the outcome and the timing.
 */
#include "platform/adclients/AdClients.h"

#include <algorithm>
#include <charconv>

#include "platform/adclients/AdMobClient.h"
#include "platform/adclients/AnalyticsClient.h"
#include "platform/adclients/AppLovinClient.h"
#include "platform/adclients/StartAppClient.h"
#include "platform/adclients/VideoAdsClient.h"
#include "platform/core/Log.h"

namespace furrow {

AdFillMode& AdFill::mode(AdClientKind k) {
  switch (k) {
    case AdClientKind::AdMob: return admob;
    case AdClientKind::AppLovin: return applovin;
    case AdClientKind::StartApp: return startapp;
    case AdClientKind::VideoAds: return videoads;
  }
  // Reached only by a value outside the enumerators; the reference still has to name some member.
  return admob;
}

// Casting const away is harmless here: the other overload only picks a member, and the caller gets
// a copy of it.
AdFillMode AdFill::mode(AdClientKind k) const { return const_cast<AdFill*>(this)->mode(k); }

std::optional<AdFill> AdFill::parse(std::string_view settings, std::string& error) {
  AdFill fill;
  auto frames = [&](std::string_view key, std::string_view value, int min, int& out) {
    int v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The whole value must be digits: "5x" stops early and is refused, and an empty or overflowing
    // value sets ec. `out` is left alone on failure.
    if (ec != std::errc() || end != value.data() + value.size() || v < min || v > 100000) {
      error = "'" + std::string(key) + "' needs a number of frames from " + std::to_string(min) + ", got '" +
              std::string(value) + "'";
      return false;
    }
    out = v;
    return true;
  };
  // Items apply from left to right over the defaults, so "all=none,admob=ready" leaves only AdMob
  // filling, while the reverse order leaves none. Empty items are skipped, and empty settings give
  // the defaults.
  while (!settings.empty()) {
    std::size_t comma = settings.find(',');
    std::string_view item = settings.substr(0, comma);
    settings = comma == std::string_view::npos ? std::string_view() : settings.substr(comma + 1);
    if (item.empty()) continue;
    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      error = "'" + std::string(item) + "' is not NAME=VALUE";
      return std::nullopt;
    }
    std::string_view key = item.substr(0, eq), value = item.substr(eq + 1);
    if (key == "latency") {
      if (!frames(key, value, 1, fill.latency_frames)) return std::nullopt;
      continue;
    }
    if (key == "close") {
      if (!frames(key, value, 0, fill.auto_close_frames)) return std::nullopt;
      continue;
    }
    // The value is checked before the name, so an unknown name with a bad value is reported for
    // its value.
    AdFillMode mode;
    if (value == "ready") mode = AdFillMode::Ready;
    else if (value == "none") mode = AdFillMode::None;
    else {
      error = "'" + std::string(key) + "' must be ready or none, got '" + std::string(value) + "'";
      return std::nullopt;
    }
    if (key == "admob") fill.admob = mode;
    else if (key == "applovin") fill.applovin = mode;
    else if (key == "startapp") fill.startapp = mode;
    else if (key == "videoads") fill.videoads = mode;
    else if (key == "all") fill.admob = fill.applovin = fill.startapp = fill.videoads = mode;
    else {
      error = "unknown ad client '" + std::string(key) + "' (admob, applovin, startapp, videoads, all, latency, close)";
      return std::nullopt;
    }
  }
  return fill;
}

AdClients::AdClients(AdFill fill)
    : fill_(std::move(fill)),
      admob_(std::make_unique<AdMobClient>(*this)),
      applovin_(std::make_unique<AppLovinClient>(*this)),
      startapp_(std::make_unique<StartAppClient>(*this)),
      video_ads_(std::make_unique<VideoAdsClient>(*this)),
      analytics_(std::make_unique<AnalyticsClient>()) {}

// Defined here, where the client types are complete, as their unique_ptrs need. Answers still
// queued are dropped without running.
AdClients::~AdClients() = default;

void AdClients::attach(World& world) {
  world_ = &world;
  world.add_system(this);
  world.set_service<AdClients>(this);
}

void AdClients::after_latency(std::function<void()> answer) {
  // With a latency of 2, a load asked at frame 10 is due at 12. The latency is read now, so
  // changing it later doesn't move queued answers.
  answers_.push_back({frame_ + static_cast<std::uint64_t>(std::max(1, fill_.latency_frames)), std::move(answer)});
}

std::uint64_t AdClients::open_overlay(std::string network, std::string kind, std::function<void()> on_close,
                                      std::function<void()> on_click) {
  AdOverlay o;
  o.id = next_overlay_++;
  o.network = std::move(network);
  o.kind = std::move(kind);
  o.opened_frame = frame_;
  o.on_close = std::move(on_close);
  o.on_click = std::move(on_click);
  log_line("ADS: " + o.network + " " + o.kind + " shown");
  overlays_.push_back(std::move(o));
  return overlays_.back().id;
}

bool AdClients::close_overlay(std::uint64_t id) {
  auto it = std::find_if(overlays_.begin(), overlays_.end(), [id](const AdOverlay& o) { return o.id == id; });
  if (it == overlays_.end()) return false;
  // The overlay leaves the list before its reaction runs, so on_close may open or close others,
  // and closing the same id again returns false.
  AdOverlay o = std::move(*it);
  overlays_.erase(it);
  log_line("ADS: " + o.network + " " + o.kind + " closed");
  if (o.on_close) o.on_close();
  return true;
}

// A tap leaves the overlay open, and returns true even when the ad has no reaction.
bool AdClients::click_overlay(std::uint64_t id) {
  auto it = std::find_if(overlays_.begin(), overlays_.end(), [id](const AdOverlay& o) { return o.id == id; });
  if (it == overlays_.end()) return false;
  if (it->on_click) {
    auto click = it->on_click;  // the reaction may open or close overlays
    click();
  }
  return true;
}

void AdClients::deliver(World&) {
  ++frame_;
  // Answers scheduled by an answer wait for their own latency.
  std::vector<Answer> due;
  // Waiting answers stay in front and due ones gather at the back, both in the order asked. They
  // are moved out before running because an answer may add to answers_.
  auto split = std::stable_partition(answers_.begin(), answers_.end(), [&](const Answer& a) { return a.due > frame_; });
  std::move(split, answers_.end(), std::back_inserter(due));
  answers_.erase(split, answers_.end());
  for (Answer& a : due) a.run();

  if (fill_.auto_close_frames <= 0) return;
  // Ids are collected first, since a closing reaction may change overlays_. With 90 frames, an ad
  // opened at frame 10 closes at 100.
  std::vector<std::uint64_t> expired;
  for (const AdOverlay& o : overlays_)
    if (frame_ - o.opened_frame >= static_cast<std::uint64_t>(fill_.auto_close_frames)) expired.push_back(o.id);
  for (std::uint64_t id : expired) close_overlay(id);
}

std::string mask_id(std::string_view id) {
  if (id.empty()) return "(none)";
  if (id.size() <= 4) return "****";
  return "****" + std::string(id.substr(id.size() - 4));
}

}  // namespace furrow
