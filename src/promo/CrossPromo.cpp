/*
 * Runs the interstitial's cycle of fetching, waiting, showing and closing. Each fetch first finds
 * the widgets and hides the panel, then the rotation picks an entry and its picture loads out of
 * sight. Showing needs both a completed catalogue (`network`, which stays set from then on) and a
 * finished picture in `www`. Closing hides the panel and begins the next fetch.
 */
#include "promo/CrossPromo.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/Http.h"

namespace furrow {

void CrossPromo::reflect(Reflector<CrossPromo>& r) {
  reflect_addresses(r);
  r.field("txtTitle", &CrossPromo::txtTitle)
      .field("imgPromo512", &CrossPromo::imgPromo512)
      .operation("showKindraAds", &CrossPromo::showKindraAds)
      .operation("goPromoGame", &CrossPromo::goPromoGame)
      .operation("closePromoGame", &CrossPromo::closePromoGame)
      .operation("requestKindraAds", &CrossPromo::requestKindraAds);
}
FURROW_IMPLEMENT(CrossPromo)

namespace {

// Fills an unset widget reference from the object of that name; one already set is kept. It throws
// when neither gives a widget, so the code after it can use the field unchecked.
template <class W>
void find_widget(Ref<W>& field, World& world, const char* name, const std::string& who) {
  if (field) return;
  SceneObject* o = world.find(name);
  W* w = o ? o->get_component<W>() : nullptr;
  if (!w)
    throw MissingReference(who + ": no " + W::static_type().name + " set, and no object named \"" + name +
                           "\" carries one");
  field = Ref<W>(w);
}

}  // namespace

void CrossPromo::prepare_fetch() {
  std::string who = "CrossPromo on '" + object().path() + "'";
  SceneObject* parent = object().parent();
  Canvas* canvas = parent ? parent->get_component<Canvas>() : nullptr;
  if (!canvas) throw MissingReference(who + " needs a Canvas on its parent object");
  // Set before raise_canvas(), which dereferences it.
  thisCanv = Ref<Canvas>(canvas);
  find_widget(txtTitle, world(), "_t8t_title", who);
  find_widget(imgPromo512, world(), "_promo512", who);
  raise_canvas();
  thisCanv->set_enabled(false);
  canvas_group().alpha = 0;
}

// Puts the panel above every canvas that exists now (its own included).
void CrossPromo::raise_canvas() {
  Canvas& mine = *thisCanv;
  // Its own canvas passes the test too: from 5, with another canvas at 9, the order ends at 10 or
  // 11, depending on which is visited first.
  for (Canvas* c : world().find_components<Canvas>())
    if (c->sorting_order >= mine.sorting_order) mine.sorting_order = c->sorting_order + 1;
}

void CrossPromo::ProcessGames(const XmlNodeList& games) {
  pick_in_rotation(pickGame, self_matches, games, "name matched intersitial");
}

void CrossPromo::picked() { start_routine(setThumb()); }

Routine CrossPromo::setThumb() {
  std::shared_ptr<Download> picture = http_get(world(), thumbURL, Body::Picture);
  // `www` holds the latest pick's download for ready() and show_if_ready(), while the local
  // pointer keeps this routine on its own download if a later pick replaces `www`.
  www = picture;
  txtTitle->set_text(promoText);
  co_await picture->done();
  if (picture->failed()) log_picture_failure(*picture);
}

bool CrossPromo::ready() const { return network && www && www->is_done() && www->picture(); }

bool CrossPromo::show_if_ready() {
  if (!network) return false;
  std::shared_ptr<const Picture> picture = www && www->is_done() ? www->picture() : nullptr;
  if (!picture) {
    log_line("no ads available");
    return false;
  }
  thisCanv->set_enabled(true);
  imgPromo512->set_picture(std::move(picture));
  canvas_group().alpha = 1;
  return true;
}

void CrossPromo::goPromoGame() {
  // Opened before closing, because closing starts a fetch that can replace `link`.
  if (!link.empty()) world().app().open_url(link);
  closePromoGame();
}

void CrossPromo::closePromoGame() {
  canvas_group().alpha = 0;
  if (thisCanv) thisCanv->set_enabled(false);
  restart_fetch();
}

void CrossPromo::requestKindraAds() { restart_fetch(); }

}  // namespace furrow
