/*
 * Plays the scenes into the menu, then asks the ad manager for each of its ad sequences several
 * times and turns every call into a table row. plan_ads drives the run: before each call it closes
 * what is on screen and lets the ad clients settle, so that one call's ad is not taken for the
 * next one's. plan_call then judges the call from two sources, the overlays on screen and the
 * lines the manager logs while it runs. The log texts it searches for therefore have to match the
 * manager's wording.
 */
#include "AdsPlan.h"

#include <chrono>
#include <ostream>
#include <thread>

#include "Host.h"
#include "PromoCheck.h"
#include "ads/TovaloSdk.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"
#include "promo/CrossPromo.h"
#include "promo/MerrowServerAds.h"

namespace furrow {

namespace {

// Sequences are numbered from 0, so 2 gives "mission end" and 3, the first without a name of its
// own, gives "sequence 3".
std::string place_name(std::size_t sequence) {
  static const char* const kPlaces[] = {"pause", "navigation", "mission end"};
  return sequence < 3 ? kPlaces[sequence] : "sequence " + std::to_string(sequence);
}

std::string fill_text(const AdFill& fill) {
  auto mode = [&](AdClientKind k) { return fill.mode(k) == AdFillMode::Ready ? "ready" : "none"; };
  return std::string("ad fill: admob=") + mode(AdClientKind::AdMob) + ", applovin=" + mode(AdClientKind::AppLovin) +
         ", startapp=" + mode(AdClientKind::StartApp) + ", videoads=" + mode(AdClientKind::VideoAds) +
         "; loads answer after " + std::to_string(fill.latency_frames) + " frames";
}

// Plays frames until the ad clients have answered their loads and no download
// is pending (the promotion's catalogue and picture), for at most a few seconds.
void settle(Host& host) {
  const int min_frames = host.ad_clients().fill().latency_frames + 2;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The minimum frames are played whatever the clock says; the five seconds only bound the wait
  // for downloads after them. With a latency of 10 frames, 12 are stepped first, then more only
  // while something is pending.
  for (int i = 0; i < min_frames || (host.net().pending() > 0 && std::chrono::steady_clock::now() < limit); ++i) {
    host.step();
    // Downloads need real time, not frames, so the extra frames are slowed down instead of
    // spinning.
    if (i >= min_frames) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

CrossPromo* promo_of(TovaloSdk& sdk) { return sdk.crossPromo.get(); }

// The promo interstitial is on screen: its canvas enabled and its group not faded out.
bool promo_visible(TovaloSdk& sdk) {
  CrossPromo* p = promo_of(sdk);
  if (!p || !p->object().active_in_hierarchy()) return false;
  // The canvas sits on the promo's parent, while the group that fades it sits on the promo's own
  // object. If either is absent the promo counts as not visible.
  SceneObject* parent = p->object().parent();
  Canvas* canvas = parent ? parent->get_component<Canvas>() : nullptr;
  CanvasGroup* group = p->object().get_component<CanvasGroup>();
  return canvas && canvas->enabled() && group && group->alpha > 0;
}

// Call this only after promo_visible has returned true: the promo pointer is used here without a
// test.
std::string promo_shown(TovaloSdk& sdk) {
  CrossPromo* p = promo_of(sdk);
  std::string title = p->txtTitle ? p->txtTitle->text : std::string();
  bool picture = p->imgPromo512 && p->imgPromo512->picture;
  return "promo interstitial '" + terminal_text(title, 80) + "'" + (picture ? "" : " without its picture");
}

// What the player would close: full-screen ads and the promo panel.
void close_everything(Host& host, TovaloSdk& sdk) {
  AdClients& clients = host.ad_clients();
  // The front overlay is looked up again on each turn because closing one can change the list. The
  // bound of 16 ends the loop even if an overlay stays open.
  for (int i = 0; i < 16 && !clients.overlays().empty(); ++i) clients.close_overlay(clients.overlays().front().id);
  if (promo_visible(sdk)) promo_of(sdk)->closePromoGame();
}

// Everything on screen after a call, or "nothing".
std::string on_screen(Host& host, TovaloSdk& sdk) {
  // An empty result stands for an empty screen; plan_call tests for that before it puts a word in
  // the row.
  std::string shown;
  for (const AdOverlay& o : host.ad_clients().overlays())
    shown += (shown.empty() ? "" : " + ") + o.network + " " + o.kind;
  if (promo_visible(sdk)) shown += (shown.empty() ? "" : " + ") + promo_shown(sdk);
  return shown;
}

// Why the manager named no network for a call.
std::string why_no_network(const AdSequence& s, int call) {
  // The skipped first call is looked at before the ads switch, so call 1 of such a sequence gets
  // this reason even when ads are off.
  if (call == 1 && s.skipFirst) return "nothing (the first call of a run is skipped)";
  MerrowServerAds* ads_switch = MerrowServerAds::Instance();
  if (ads_switch && !ads_switch->adsEnabling) return "nothing (the ads switch has ads off)";
  return "nothing (the manager asked no network)";
}

AdsPlanRow plan_call(Host& host, TovaloSdk& sdk, std::size_t sequence, int call) {
  AdsPlanRow row;
  row.place = place_name(sequence);
  row.call = call;
  const AdSequence& s = sdk.adSequences[sequence];
  const int length = static_cast<int>(s.adSequence.size());
  // The pick is worked out before ShowSequence, as the call may move the counter. The double
  // remainder keeps the index in range for a negative count: with length 3 and count -1, -1 % 3 is
  // -1, plus 3 is 2, so entry 2 is taken.
  const AdNetwork chosen =
      length == 0 ? AdNetwork::EMPTY : s.adSequence[static_cast<std::size_t>(((s.Count() % length) + length) % length)];
  const std::string name = network_name(chosen);

  // Capturing starts right before the call, so the searches below see this call's lines and none
  // from settling or from earlier calls.
  LogCapture log;
  sdk.ShowSequence(static_cast<int>(sequence));
  const std::string shown = on_screen(host, sdk);
  row.showed = shown.empty() ? "nothing" : shown;
  row.had = "-";
  row.fail_over = "-";
  if (!log.contains(name)) {
    // The manager names the network it picked before trying it.
    row.picks = "nothing";
    if (shown.empty()) row.showed = why_no_network(s, call);
    return row;
  }
  row.picks = name;
  // No failure line means the manager took the ad as shown. If the screen is empty all the same,
  // the row says so instead of "yes".
  if (!log.contains("Failed: " + name)) {
    row.had = shown.empty() ? "no, but counted as shown" : "yes";
    return row;
  }
  row.had = "no";
  row.fail_over = network_name(s.failOver);
  // A fail-over equal to the pick is marked as not tried. Otherwise a logged success with nothing
  // on screen replaces the plain "nothing" in the last column.
  if (s.failOver == chosen) {
    row.fail_over += " (the same: not tried)";
  } else if (log.contains("fail over result True") && shown.empty()) {
    row.showed = "nothing, but the fail-over was counted as shown";
  }
  return row;
}

}  // namespace

bool plan_ads(Host& host, int calls, AdsPlan& plan, std::string& why) {
  host.prefs().set_int("PolicyAgreed", 1);  // a returning player: the gate passes on to the menu
  // Opened before the first scene loads, so that errors logged during loading and settling can go
  // into the notes further down.
  LogCapture start;
  if (!host.load_index(0)) {
    why = "the first scene of the build order does not load";
    return false;
  }
  for (int i = 0; i < 10; ++i) host.step();
  settle(host);
  TovaloSdk* sdk = TovaloSdk::Instance();
  if (!sdk) {
    why = "the scenes bring no ad manager (TovaloSdk)";
    return false;
  }

  plan.notes.push_back(fill_text(host.ad_clients().fill()));
  if (MerrowServerAds* ads_switch = MerrowServerAds::Instance())
    plan.notes.push_back(std::string("ads switch: ") + (ads_switch->adsEnabling ? "ads on" : "ads off") + " for '" +
                         terminal_text(host.app().app_id(), 80) + "'");
  else plan.notes.emplace_back("ads switch: none in the scenes");
  for (const std::string& line : start.lines())
    if (line.find("ERROR: ") != std::string::npos)  // the promotion files' download errors
      plan.notes.push_back("at start: " + terminal_text(line, 200));
  plan.notes.push_back("each place is called " + std::to_string(calls) +
                       " times in turn; before each call the player has closed what showed and the clients have "
                       "answered");

  for (std::size_t sequence = 0; sequence < sdk->adSequences.size(); ++sequence) {
    for (int call = 1; call <= calls; ++call) {
      // The order matters: close first, then settle so the clients can load again, then call.
      // Settling with an ad still open would leave that ad to be counted in the next row.
      close_everything(host, *sdk);
      settle(host);
      plan.rows.push_back(plan_call(host, *sdk, sequence, call));
    }
  }
  // The last call has no following turn to close its ad, so it is closed here.
  close_everything(host, *sdk);
  return true;
}

void print_ads_plan(const AdsPlan& plan, std::ostream& out) {
  out << "furrow ads plan: the ad manager of the shipped scenes, headless, against the desktop ad clients\n";
  for (const std::string& note : plan.notes) out << "  " << note << "\n";
  out << "\n";
  // Text as wide as its column or wider still gets one space, so a long entry shifts the rest of
  // its row but never runs into the next column.
  auto pad = [](const std::string& s, std::size_t width) {
    return s.size() >= width ? s + " " : s + std::string(width - s.size(), ' ');
  };
  out << "  " << pad("place", 13) << pad("call", 6) << pad("rotation picks", 22) << pad("had an ad", 26)
      << pad("fail-over", 41) << "showed\n";
  for (const AdsPlanRow& r : plan.rows)
    out << "  " << pad(r.place, 13) << pad(std::to_string(r.call), 6) << pad(r.picks, 22) << pad(r.had, 26)
        << pad(r.fail_over, 41) << r.showed << "\n";
}

}  // namespace furrow
