/*
 * Downloads an XML catalogue for the current platform, parses it and passes its entries to the
 * subclass. The count is read before the games because the subclasses' walks use countAds. The
 * helpers that read entries throw CatalogueError, which read_catalogue turns into one log line,
 * and fetch_completed is reached only when the whole walk went through. The text helpers keep no
 * state and serve the subclasses as well.
 */
#include "promo/CatalogueReader.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/net/Http.h"
#include "platform/net/PromoHosts.h"

namespace furrow {

namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string shown(std::string_view s) { return "'" + std::string(s.substr(0, 40)) + (s.size() > 40 ? "...'" : "'"); }

}  // namespace

std::optional<std::int16_t> parse_short(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Empty text, blanks alone or a lone sign end here, as no digit is left.
  if (s.empty()) return std::nullopt;
  long value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Tested after each digit so that a long run of digits cannot overflow `value`. 32768 passes
    // for now because a minus sign makes it the valid -32768; without one the check after the loop
    // refuses it.
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 32767) return std::nullopt;
  return static_cast<std::int16_t>(value);
}

int entry_id(const XmlNode& element, const char* what, std::size_t place) {
  std::optional<std::string> id = element.attribute("id");
  std::string where = std::string(what) + " element " + std::to_string(place);
  if (!id) throw CatalogueError(where + " has no id");
  std::optional<std::int16_t> v = parse_short(*id);
  if (!v) throw CatalogueError(where + ": id " + shown(*id) + " is not a whole number from -32768 to 32767");
  return *v;
}

std::string entry_text(const XmlNode& game, const char* child, std::size_t place) {
  XmlNode c = game.child(child);
  if (!c) throw CatalogueError("game element " + std::to_string(place) + " has no " + child);
  return c.text();
}

bool cut_for_screen(std::string& text, std::size_t max_characters) {
  // In UTF-8 a byte of the form 10xxxxxx continues a character, and other bytes begin one, so a
  // cut at a beginning never splits a character.
  auto starts_character = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  std::size_t characters = 0, keep = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!starts_character(text[i])) continue;
    // Notes where the dots would go. With a limit of 120 this is the start of character 118: if
    // character 121 turns up, 117 characters stay and three dots make 120. A limit below 3 leaves
    // room for dots only.
    if (characters == max_characters - std::min<std::size_t>(3, max_characters)) keep = i;
    if (++characters > max_characters) {
      text.resize(keep);
      text += std::string(std::min<std::size_t>(3, max_characters), '.');
      return true;
    }
  }
  return false;
}

std::string_view link_store_id(std::string_view link) {
  // The fragment goes first so that it cannot end up in the id. Without a '#', find gives npos and
  // substr keeps the whole link.
  link = link.substr(0, link.find('#'));
  const std::size_t query = link.find('?');
  if (query != std::string_view::npos) {
    for (std::string_view rest = link.substr(query + 1); !rest.empty();) {
      const std::size_t amp = rest.find('&');
      std::string_view param = rest.substr(0, amp);
      // The first parameter that begins with "id=" wins, so "xid=5&id=com.maker.game" gives
      // "com.maker.game".
      if (param.substr(0, 3) == "id=") return param.substr(3);
      rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    }
  }
  // Without an id parameter, "store/com.maker.game/?x=1" loses its query and closing slash and
  // gives "com.maker.game".
  std::string_view path = link.substr(0, query);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool is_this_game(std::string_view link, std::string_view app_id) {
  // An empty app_id would equal the empty id of a link that names none, so it is ruled out first.
  return !app_id.empty() && link_store_id(link) == app_id;
}

CatalogueReader::CatalogueReader(Server server, std::string_view ios_path, std::string_view other_path)
    : server_(server) {
  PromoHosts hosts = build_promo_hosts();
  const std::string& host = server == Server::Promotion ? hosts.promotion : hosts.ads_switch;
  crossPromoXMLUrlIOS = host + std::string(ios_path);
  crossPromoXMLUrlWeb = host + std::string(other_path);
  crossPromoXMLUrlAndroid = host + std::string(other_path);
}

std::string CatalogueReader::catalogue_address() const {
  const std::string* address = &crossPromoXMLUrlWeb;
  switch (world().app().platform()) {
    case PlatformKind::Android: address = &crossPromoXMLUrlAndroid; break;
    case PlatformKind::IOS: address = &crossPromoXMLUrlIOS; break;
    case PlatformKind::Other: break;
  }
  if (const PromoHosts* run = world().service<PromoHosts>()) {
    const std::string& origin = server_ == Server::Promotion ? run->promotion : run->ads_switch;
    if (!origin.empty()) return with_origin(*address, origin);
  }
  return *address;
}

Routine CatalogueReader::fetchGames() {
  prepare_fetch();
  std::string address = catalogue_address();
  std::shared_ptr<Download> www = http_get(world(), address);
  // The routine is suspended here until the download ends; its own `www` keeps the download alive
  // meanwhile.
  co_await www->done();
  if (www->failed()) {
    log_line(error_prefix() + www->error());
    co_return;
  }
  read_catalogue(www->text());
}

bool CatalogueReader::read_catalogue(std::string_view body) {
  try {
    XmlDocument doc = XmlDocument::parse(body);
    if (!doc.ok()) throw CatalogueError("not an XML document: " + doc.error());
    ProcessGamesCount(doc.select("games/count"));
    ProcessGames(doc.select("games/game"));
  } catch (const CatalogueError& e) {
    log_error("PROMO", type().name + " on '" + object().path() + "': " + catalogue_address() + ": " + e.what());
    return false;
  }
  fetch_completed();
  return true;
}

void CatalogueReader::ProcessGamesCount(const XmlNodeList& counts) {
  std::size_t place = 0;
  // With several count elements the last one wins; with none, countAds keeps its earlier value.
  for (const XmlNode& c : counts) countAds = entry_id(c, "count", ++place);
}

}  // namespace furrow
