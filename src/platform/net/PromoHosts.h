// Where the promotion files come from. The build names one server for the
// promotion catalogue and one for the ads-switch list (the defaults of the
// address fields in the scenes); a run may point either at another server
// (furrow --promo-host / --ads-switch-host), keeping each address's path.
// The host puts the run's choice into the world as a service.
#pragma once

#include <string>
#include <string_view>

namespace furrow {

struct PromoHosts {
  std::string promotion;  // "scheme://host[:port]"; empty: addresses as the scene sets them
  std::string ads_switch;
};

// The build's servers, as "http://host[:port]".
PromoHosts build_promo_hosts();

// Whether `origin` is "http://host[:port]" or "https://host[:port]" (a trailing "/"
// is allowed, nothing else after the authority); why not, otherwise.
bool is_server_origin(std::string_view origin, std::string& why);

// `url` with its scheme and authority replaced by `origin`; the path and query stay.
std::string with_origin(std::string_view url, std::string_view origin);

}  // namespace furrow
