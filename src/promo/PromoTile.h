// What the promo banner and the promo icon share: a small promotion that
// fades in by itself once the picked game's picture has arrived, and opens the
// game's store page on a tap. The object carries a CanvasGroup (alpha 0 hides).
#pragma once

#include "platform/ui/Widgets.h"
#include "promo/PromoDisplay.h"

namespace furrow {

class PromoTile : public PromoDisplay {
 public:
  Ref<Image> promoImage;

  // Opens the picked game's store page, then fetches the next game.
  void goPromoGame();

 protected:
  template <class T>
  static void reflect_tile(Reflector<T>& r) {
    reflect_addresses(r);
    r.field("promoImage", &PromoTile::promoImage)
        .operation("goPromoGame", static_cast<void (T::*)()>(&PromoTile::goPromoGame));
  }

  // Where the picked game's text goes.
  virtual Ref<Text>& text_widget() = 0;
  void prepare_fetch() override;
  void picked() override;

 private:
  Routine setThumb();
};

}  // namespace furrow
