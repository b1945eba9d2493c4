#include "platform/net/CurlLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace furrow {

namespace {

struct LoadedCurl {
  SharedLibrary library;
  CurlLibrary functions;
  std::string why;  // empty when loaded
};

LoadedCurl load_curl() {
  LoadedCurl c;
  CurlLibrary& f = c.functions;
  SharedLibrary& l = c.library;
  std::string& why = c.why;
  decltype(&::curl_global_init) global_init = nullptr;
  bool ok =
      l.open("libcurl.so.4", why) && l.bind(global_init, "curl_global_init", why) &&
      l.bind(f.easy_init, "curl_easy_init", why) && l.bind(f.easy_setopt, "curl_easy_setopt", why) &&
      l.bind(f.easy_getinfo, "curl_easy_getinfo", why) && l.bind(f.easy_cleanup, "curl_easy_cleanup", why) &&
      l.bind(f.easy_strerror, "curl_easy_strerror", why) && l.bind(f.multi_init, "curl_multi_init", why) &&
      l.bind(f.multi_cleanup, "curl_multi_cleanup", why) && l.bind(f.multi_add_handle, "curl_multi_add_handle", why) &&
      l.bind(f.multi_remove_handle, "curl_multi_remove_handle", why) &&
      l.bind(f.multi_perform, "curl_multi_perform", why) && l.bind(f.multi_info_read, "curl_multi_info_read", why) &&
      l.bind(f.multi_poll, "curl_multi_poll", why) && l.bind(f.multi_wakeup, "curl_multi_wakeup", why);
  if (ok && global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    why = "libcurl could not be initialised";
    ok = false;
  }
  if (ok) why.clear();
  return c;
}

}  // namespace

const CurlLibrary* curl_library(std::string& why) {
  static const LoadedCurl curl = load_curl();  // thread-safe, once
  if (!curl.why.empty()) {
    why = curl.why;
    return nullptr;
  }
  return &curl.functions;
}

}  // namespace furrow
