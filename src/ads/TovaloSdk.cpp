// NOTE: the call surface only; the mediation (sequences, networks, fail-over)
// comes with the ad-mediation work.
#include "ads/TovaloSdk.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace furrow {

void TovaloSdk::reflect(Reflector<TovaloSdk>& r) {
  r.operation("ShowBanner", &TovaloSdk::ShowBanner)
      .operation("HideBanner", &TovaloSdk::HideBanner)
      .operation("ShowSplashAd", &TovaloSdk::ShowSplashAd)
      .operation("RateUs", &TovaloSdk::RateUs)
      .operation("MoreFun", &TovaloSdk::MoreFun)
      .operation("ShowSequence", &TovaloSdk::ShowSequence);
}
FURROW_IMPLEMENT(TovaloSdk)

TovaloSdk* TovaloSdk::Instance() { return _instance.get(); }

void TovaloSdk::on_create() {
  if (!_instance) {
    _instance = Ref<TovaloSdk>(this);
    world().keep_across_loads(object());
  } else if (_instance.get() != this) {
    world().destroy(object());
  }
}

void TovaloSdk::ShowSequence(int) {}
void TovaloSdk::ShowBanner() {}
void TovaloSdk::HideBanner() {}
void TovaloSdk::ShowSplashAd() {}
void TovaloSdk::RateUs() {}
void TovaloSdk::MoreFun() {}

}  // namespace furrow
