#include "promo/PromoTile.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/net/Http.h"

namespace furrow {

void PromoTile::goPromoGame() {
  if (!link.empty()) world().app().open_url(link);
  restart_fetch();
}

void PromoTile::prepare_fetch() { canvas_group().alpha = 0; }

void PromoTile::picked() {
  log_line("starting thumb setting : " + thumbURL);
  start_routine(setThumb());
}

// Text and picture go up together, and only with a complete picture.
Routine PromoTile::setThumb() {
  std::shared_ptr<Download> www = http_get(world(), thumbURL, Body::Picture);
  co_await www->done();
  if (www->failed()) log_picture_failure(*www);
  if (www->progress() != 1.0f) co_return;
  std::shared_ptr<const Picture> picture = www->picture();
  if (!picture) co_return;  // not a picture we can show (logged): stays hidden
  promoImage->set_picture(std::move(picture));
  text_widget()->set_text(promoText);
  canvas_group().alpha = 1;
}

}  // namespace furrow
