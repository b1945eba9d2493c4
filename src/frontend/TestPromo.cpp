/*
 * Makes one splash-ad request at creation and does nothing when TovaloSdk has no instance.
 */
#include "frontend/TestPromo.h"

#include "ads/TovaloSdk.h"
#include "platform/core/Reflect.h"

namespace furrow {

void TestPromo::reflect(Reflector<TestPromo>& r) { r.operation("Show", &TestPromo::Show); }
FURROW_IMPLEMENT(TestPromo)

void TestPromo::on_create() {
  if (TovaloSdk* sdk = TovaloSdk::Instance()) sdk->ShowSplashAd();
}

}  // namespace furrow
