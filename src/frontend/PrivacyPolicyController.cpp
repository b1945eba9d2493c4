/*
 * Lets the player through to the next scene in the build order once the policy is accepted. A
 * stored agreement of 1 hides the prompt at start and requests that scene; otherwise the buttons
 * decide. Continue begins the load and then records the agreement, and the policy button opens a
 * page only if the host setting passes its check.
 */
#include "frontend/PrivacyPolicyController.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/scene/SceneRegistry.h"
#include "progress/SavedKeys.h"

namespace furrow {

void PrivacyPolicyController::reflect(Reflector<PrivacyPolicyController>& r) {
  using P = PrivacyPolicyController;
  r.field("PolicyHost", &P::PolicyHost)
      .operation("OnClickPrivayButton", &P::OnClickPrivayButton)
      .operation("OnClickContinueButton", &P::OnClickContinueButton)
      .operation("OnClickQuitButton", &P::OnClickQuitButton);
}
FURROW_IMPLEMENT(PrivacyPolicyController)

namespace {

// A host name with an optional port: nothing that could add a path, a query or credentials.
bool plain_host(std::string_view h) {
  // Without a colon, substr takes the whole text as the name. With two colons, the second falls
  // into the port and fails the digit test.
  std::size_t colon = h.find(':');
  std::string_view name = h.substr(0, colon);
  if (name.empty() || name.size() > 253 || name.front() == '.' || name.front() == '-') return false;
  // The cast matters because isalnum is undefined for negative char values.
  bool name_ok = std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
  });
  if (!name_ok) return false;
  if (colon == std::string_view::npos) return true;
  std::string_view port = h.substr(colon + 1);
  return !port.empty() && port.size() <= 5 &&
         std::all_of(port.begin(), port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string PrivacyPolicyController::PrivacyPolicyLink() const {
  // A view, so trimming the scheme and slash leaves the setting itself unchanged.
  std::string_view host = PolicyHost;
  std::string scheme = "http";
  if (host.starts_with("https://")) {
    scheme = "https";
    host.remove_prefix(8);
  } else if (host.starts_with("http://")) {
    host.remove_prefix(7);
  }
  // Drops a single trailing slash. Any slash still left makes plain_host refuse the text.
  if (host.ends_with('/')) host.remove_suffix(1);
  if (!plain_host(host)) return {};
  return scheme + "://" + std::string(host) + "/PrivacyPolicy.html";
}

int PrivacyPolicyController::next_scene() const {
  SceneRegistry* scenes = world().service<SceneRegistry>();
  int next = world().current_scene_index() + 1;
  // With 3 scenes, index 1 gives 2, while index 2 gives 3 and fails. A current index of -1 needs
  // its own test, since adding 1 would pass it off as scene 0.
  if (!scenes || world().current_scene_index() < 0 || next >= scenes->scene_count()) {
    log_error("SCENE", "no scene follows the privacy gate in the build order");
    return -1;
  }
  return next;
}

void PrivacyPolicyController::on_start() {
  if (world().prefs().get_int(progress::kPolicyAgreed) != 1) return;  // the prompt stays
  object().set_active(false);
  if (int next = next_scene(); next >= 0) world().request_scene({"", next});
}

void PrivacyPolicyController::OnClickPrivayButton() {
  std::string link = PrivacyPolicyLink();
  if (link.empty()) {
    log_error("GAME",
              "PrivacyPolicyController: PolicyHost '" + PolicyHost.substr(0, 200) + "' is not a web server's host");
    return;
  }
  world().app().open_url(link);
}

void PrivacyPolicyController::OnClickContinueButton() {
  if (int next = next_scene(); next >= 0) {
    // A result of 0 or more already proves that the registry exists, so it is not tested again.
    SceneRegistry& scenes = *world().service<SceneRegistry>();
    scenes.load_in_background(world(), scenes.primary_name(next));
  }
  // Outside the check above, so the agreement is kept even when no scene follows.
  world().prefs().set_int(progress::kPolicyAgreed, 1);
  object().set_active(false);
}

void PrivacyPolicyController::OnClickQuitButton() { world().app().quit(); }

}  // namespace furrow
