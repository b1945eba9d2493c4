// The privacy-policy gate before the main menu: passes straight on once the
// policy was accepted, else shows the prompt (read, continue, quit).
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace furrow {

class PrivacyPolicyController : public Behaviour {
  FURROW_BEHAVIOUR(PrivacyPolicyController)

 public:
  // The maker's web server: a host name ("www.example.com", with a port if need
  // be), or an "http://" or "https://" address of one.
  std::string PolicyHost = "www.furrow-games.example";

  // The policy page on that server, "http://<host>/PrivacyPolicy.html" (https when
  // the setting says so); empty when the setting is not a plain host.
  std::string PrivacyPolicyLink() const;

  void OnClickPrivayButton();
  void OnClickContinueButton();
  void OnClickQuitButton();

 protected:
  void on_start() override;

 private:
  // The scene after this one in the build order, or -1 (logged).
  int next_scene() const;
};

}  // namespace furrow
