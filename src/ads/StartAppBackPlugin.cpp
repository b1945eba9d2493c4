/*
 * Loads a StartApp ad at start and offers it each back press, quitting when StartApp does not take
 * the press. The application id must be linked before load_ad, which may need it.
 */
#include "ads/StartAppBackPlugin.h"

#include "ads/TovaloSdk.h"
#include "platform/adclients/StartAppClient.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace furrow {

void StartAppBackPlugin::reflect(Reflector<StartAppBackPlugin>& r) { r.operation("exit", &StartAppBackPlugin::exit); }
FURROW_IMPLEMENT(StartAppBackPlugin)

void StartAppBackPlugin::on_start() {
  AdClients* clients = world().service<AdClients>();
  if (!clients) return;
  TovaloSdk::LinkStartApp(world());
  clients->startapp().load_ad();
}

void StartAppBackPlugin::on_update() {
  Input* input = world().service<Input>();
  if (!input || !input->key_up(Key::Escape)) return;
  AdClients* clients = world().service<AdClients>();
  // A true answer leaves the quitting to StartApp; without clients the key still quits.
  if (!clients || !clients->startapp().on_back_pressed(object().name())) exit();
}

void StartAppBackPlugin::exit() { world().app().quit(); }

}  // namespace furrow
