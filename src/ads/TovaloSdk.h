// The ad mediation manager, as the game's scenes call it. One instance lives
// for the whole run, reached through Instance(), which may be absent: callers
// then skip the call.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"

namespace furrow {

class TovaloSdk : public Behaviour {
  FURROW_BEHAVIOUR(TovaloSdk)

 public:
  // The single manager, or nullptr when none exists in the loaded scenes.
  static TovaloSdk* Instance();

  // Sequence ids: 0 pause, 1 navigation, 2 mission end.
  void ShowSequence(int sequenceId);
  void ShowBanner();
  void HideBanner();
  void ShowSplashAd();
  void RateUs();
  void MoreFun();

  static inline Ref<TovaloSdk> _instance;

 protected:
  void on_create() override;
};

}  // namespace furrow
