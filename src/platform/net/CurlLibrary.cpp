/*
 * Fills a table of libcurl's functions from the shared library at run time and initialises libcurl
 * before the table is handed out. A failed bind or initialisation makes the loading step return
 * false.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace furrow {

const CurlLibrary* curl_library(std::string& why) {
  return library_table<CurlLibrary>(
      "libcurl.so.4",
      [](const SharedLibrary& l, CurlLibrary& f, std::string& e) {
        // Needed only during loading, so it is a local and not part of the table.
        decltype(&::curl_global_init) global_init = nullptr;
        bool ok = l.bind(global_init, "curl_global_init", e) && l.bind(f.easy_init, "curl_easy_init", e) &&
                  l.bind(f.easy_setopt, "curl_easy_setopt", e) && l.bind(f.easy_getinfo, "curl_easy_getinfo", e) &&
                  l.bind(f.easy_cleanup, "curl_easy_cleanup", e) && l.bind(f.easy_strerror, "curl_easy_strerror", e) &&
                  l.bind(f.multi_init, "curl_multi_init", e) && l.bind(f.multi_cleanup, "curl_multi_cleanup", e) &&
                  l.bind(f.multi_add_handle, "curl_multi_add_handle", e) &&
                  l.bind(f.multi_remove_handle, "curl_multi_remove_handle", e) &&
                  l.bind(f.multi_perform, "curl_multi_perform", e) &&
                  l.bind(f.multi_info_read, "curl_multi_info_read", e) && l.bind(f.multi_poll, "curl_multi_poll", e) &&
                  l.bind(f.multi_wakeup, "curl_multi_wakeup", e);
        // ok is tested first because global_init may still be null after a failed bind.
        // Initialising here puts it ahead of every handle made through the table.
        if (ok && global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
          e = "libcurl could not be initialised";
          ok = false;
        }
        return ok;
      },
      why);
}

}  // namespace furrow
