/*
 * Works on server origins as plain text, without a URL parser: with_origin pastes in whatever
 * origin it gets, so text from outside must pass is_server_origin first.
 */
#include "platform/net/PromoHosts.h"

#include <algorithm>
#include <cctype>

#ifndef FURROW_PROMO_HOST
#define FURROW_PROMO_HOST "127.0.0.1:8642"
#endif
#ifndef FURROW_ADS_SWITCH_HOST
#define FURROW_ADS_SWITCH_HOST "127.0.0.1:8642"
#endif

namespace furrow {

// Both macros must be string literals, since they are joined to the scheme at compile time.
PromoHosts build_promo_hosts() { return {"http://" FURROW_PROMO_HOST, "http://" FURROW_ADS_SWITCH_HOST}; }

namespace {

// Length of "scheme://" at the start of url, or 0.
std::size_t scheme_end(std::string_view url) {
  std::size_t p = url.find("://");
  return p == std::string_view::npos ? 0 : p + 3;
}

}  // namespace

// Writes why only when it returns false.
bool is_server_origin(std::string_view origin, std::string& why) {
  std::string lower(origin);
  // Lowercased only to match the scheme; rest is cut from origin, so the host keeps its case.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string_view rest;
  if (lower.rfind("http://", 0) == 0) rest = std::string_view(origin).substr(7);
  else if (lower.rfind("https://", 0) == 0) rest = std::string_view(origin).substr(8);
  else {
    why = "'" + std::string(origin) + "' is not an http:// or https:// address";
    return false;
  }
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.empty()) {
    why = "'" + std::string(origin) + "' names no host";
    return false;
  }
  auto bad = [](char c) {
    return !(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']');
  };
  if (std::any_of(rest.begin(), rest.end(), bad)) {
    why = "'" + std::string(origin) + "' must be scheme://host[:port] only, without a path";
    return false;
  }
  return true;
}

std::string with_origin(std::string_view url, std::string_view origin) {
  if (!origin.empty() && origin.back() == '/') origin.remove_suffix(1);
  std::size_t start = scheme_end(url);
  // Searching after the scheme skips its own slashes; a url without a scheme is kept whole as the
  // path.
  std::size_t path = start == 0 ? 0 : url.find_first_of("/?#", start);
  if (path == std::string_view::npos) path = url.size();
  std::string_view rest = url.substr(path);
  return std::string(origin) + (rest.empty() || rest.front() == '/' ? "" : "/") + std::string(rest);
}

}  // namespace furrow
