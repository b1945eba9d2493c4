// libcurl, loaded by the download worker when it starts, on its own thread: the
// game's first frames do not wait for it and the thirty-odd libraries it brings
// (TLS, compression, name lookup). Only libcurl's headers are used at build time.
#pragma once

#include <curl/curl.h>

#include <string>

namespace furrow {

struct CurlLibrary {
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
};

// The library, loaded and initialised on the first call (from any thread); nullptr
// with why when it can't be, the same for the rest of the run.
const CurlLibrary* curl_library(std::string& why);

}  // namespace furrow
