// What the four readers of the maker's XML files share: the three addresses by
// platform, the download routine `fetchGames`, the entry count and the rules
// for reading an entry. Each class keeps its own rotation counter and walk.
//
//   <games>
//     <count id="3"/>
//     <game id="1"><promoText>...</promoText><thumbURL>...</thumbURL><Link>...</Link></game>
//   </games>
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"
#include "platform/net/Xml.h"

namespace furrow {

// A catalogue that cannot be read: stops the download routine with a logged error.
class CatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A signed 16-bit decimal: blanks around it and one leading sign are accepted,
// so " +007 " is 7; "7.0", words and values outside -32768..32767 are not.
std::optional<std::int16_t> parse_short(std::string_view text);

// The `id` of a `count` or `game` element (its 1-based place named in errors).
int entry_id(const XmlNode& element, const char* what, std::size_t place);
// The whole text of an entry's child element; the entry must have it.
std::string entry_text(const XmlNode& game, const char* child, std::size_t place);

// The most characters a promotion's line shows: a longer text from a catalogue
// is cut to this, ending in "...".
constexpr std::size_t kMaxShownCharacters = 120;
// Cuts UTF-8 `text` to at most max_characters code points, the last three of
// them "..."; false when it fits as it is.
bool cut_for_screen(std::string& text, std::size_t max_characters = kMaxShownCharacters);

// The application id a store link names: its `id` query value
// ("market://details?id=com.maker.game"), else its last path segment.
std::string_view link_store_id(std::string_view link);
// Whether a store link is this game's own page: its store id equals app_id
// exactly (a game whose id only begins with ours is another game).
bool is_this_game(std::string_view link, std::string_view app_id);

class CatalogueReader : public Behaviour {
 public:
  std::string crossPromoXMLUrlIOS;
  std::string crossPromoXMLUrlWeb;
  std::string crossPromoXMLUrlAndroid;

  // What the download routine does with a finished download's body: reads the
  // count and the games, then completes. A file that cannot be read logs why
  // (naming the reader and the catalogue's address) and returns false without completing.
  bool read_catalogue(std::string_view body);

 protected:
  enum class Server { Promotion, AdsSwitch };
  // Defaults: the build's server of that kind and the given paths.
  CatalogueReader(Server server, std::string_view ios_path, std::string_view other_path);

  template <class T>
  static void reflect_addresses(Reflector<T>& r) {
    r.field("crossPromoXMLUrlIOS", &CatalogueReader::crossPromoXMLUrlIOS)
        .field("crossPromoXMLUrlWeb", &CatalogueReader::crossPromoXMLUrlWeb)
        .field("crossPromoXMLUrlAndroid", &CatalogueReader::crossPromoXMLUrlAndroid);
  }

  // The download routine: prepare, fetch the platform's address, read the
  // count and the games, complete. A download error logs the class's prefix
  // and the error; a file that cannot be read logs why; neither completes.
  Routine fetchGames();
  // The address for the platform the game runs on (with the run's server, if one is given).
  std::string catalogue_address() const;
  void ProcessGamesCount(const XmlNodeList& counts);

  virtual void prepare_fetch() {}
  virtual void ProcessGames(const XmlNodeList& games) = 0;
  virtual void fetch_completed() {}
  virtual const char* error_prefix() const = 0;

  int countAds = 3;

 private:
  Server server_;
};

}  // namespace furrow
