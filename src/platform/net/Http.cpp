#include "platform/net/Http.h"

#include "platform/net/CurlLibrary.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"

namespace furrow {

namespace net_detail {

// One GET, shared by the game thread and the worker. The game thread fills the
// request before handing it over; the worker writes the result before handing
// it back (the hand-over mutex orders the two).
struct Transfer {
  std::string url;
  NetLimits limits;
  bool picture_wanted = false;
  std::shared_ptr<std::atomic<std::size_t>> picture_bytes;  // the system's budget of decoded bytes
  bool refused = false;                                     // never handed to the worker: finished from the start
  std::atomic<float> progress{0};
  std::atomic<bool> cancelled{false};
  // result
  std::string body;
  std::string error;
  long status = 0;
  std::shared_ptr<const Picture> picture;
  std::string picture_error;  // why a fetched body gives no picture
  // worker only
  CURL* easy = nullptr;
  bool over_cap = false;
  std::size_t header_bytes = 0;  // every response's head, redirects included
  bool over_header_cap = false;
  char error_buffer[CURL_ERROR_SIZE] = {};
};

}  // namespace net_detail

using net_detail::Transfer;

namespace {

// Progress stays below 1 until the result is delivered.
const float kBelowOne = std::nextafter(1.0f, 0.0f);

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  if (t->cancelled.load(std::memory_order_relaxed)) return 0;
  if (t->body.size() + n > t->limits.max_body_bytes) {
    t->over_cap = true;
    return 0;  // aborts the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

std::size_t on_header(char*, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  t->header_bytes += n;
  if (t->header_bytes > t->limits.max_header_bytes) {
    t->over_header_cap = true;
    return 0;  // aborts the transfer
  }
  return n;
}

int on_progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->cancelled.load(std::memory_order_relaxed)) return 1;
  if (total > 0) {
    float p = static_cast<float>(static_cast<double>(now) / static_cast<double>(total));
    t->progress.store(std::clamp(p, 0.0f, kBelowOne), std::memory_order_relaxed);
  }
  return 0;
}

std::string size_text(std::size_t bytes) { return std::to_string(bytes) + " bytes"; }

// A decoded picture with its share of the budget, given back when the last
// holder of the picture lets go of it.
struct HeldPicture {
  std::shared_ptr<const Picture> picture;
  std::shared_ptr<std::atomic<std::size_t>> budget;
  std::size_t bytes = 0;
  ~HeldPicture() { budget->fetch_sub(bytes); }
};

// On the worker: the body of a finished picture download becomes its picture,
// within the size limits and scaled down to fit max_picture_side; the body
// itself is not kept. The budget counts the bytes kept. Only the worker adds to
// the budget (holders only give back), so a check before decoding still holds
// after it.
void decode_on_worker(Transfer& t) {
  const std::string body = std::move(t.body);
  t.body.clear();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
  const std::size_t cap = t.limits.max_picture_bytes_held;
  const int side = t.limits.max_picture_side;
  auto over_budget = [&](std::size_t held, std::size_t need, std::uint64_t w, std::uint64_t h) {
    std::string kept;
    if (auto [kw, kh] = size_to_fit(static_cast<int>(w), static_cast<int>(h), side);
        static_cast<std::uint64_t>(kw) != w || static_cast<std::uint64_t>(kh) != h)
      kept = ", kept at " + std::to_string(kw) + "x" + std::to_string(kh) + ",";
    return "the pictures held take " + size_text(held) + " of the " + size_text(cap) + " allowed in all, and this " +
           std::to_string(w) + "x" + std::to_string(h) + " one" + kept + " needs " + size_text(need) + " more";
  };
  auto [w, h] = declared_picture_size(bytes, body.size());
  const std::uint64_t pixels = std::uint64_t{w} * h;
  if (pixels <= t.limits.max_picture_pixels) {  // larger ones are refused as such by the decoder
    const auto [kept_w, kept_h] = size_to_fit(static_cast<int>(w), static_cast<int>(h), side);
    const std::size_t need = static_cast<std::size_t>(kept_w) * static_cast<std::size_t>(kept_h) * 4,
                      held = t.picture_bytes->load();
    if (need > cap || held > cap - need) {
      t.picture_error = over_budget(held, need, w, h);
      return;
    }
  }
  // The picture at its own size lives only until it is scaled down, here on the worker.
  std::shared_ptr<const Picture> decoded =
      shrink_to_fit(decode_picture(bytes, body.size(), t.picture_error, t.limits.max_picture_pixels), side);
  if (!decoded) return;
  const std::size_t used = decoded->rgba.size(), held = t.picture_bytes->load();
  if (used > cap || held > cap - used) {  // its header said less than it held
    t.picture_error =
        over_budget(held, used, static_cast<unsigned>(decoded->width), static_cast<unsigned>(decoded->height));
    return;
  }
  t.picture_bytes->fetch_add(used);
  auto holder = std::make_shared<HeldPicture>();
  holder->picture = std::move(decoded);
  holder->budget = t.picture_bytes;
  holder->bytes = used;
  const Picture* shown = holder->picture.get();
  t.picture = std::shared_ptr<const Picture>(std::move(holder), shown);
}

}  // namespace

// ---- worker ----

struct NetSystem::Worker {
  std::mutex mutex;
  bool stop = false;                                // guarded by mutex
  std::string unavailable;                          // guarded by mutex: why there is no libcurl
  std::vector<std::shared_ptr<Transfer>> incoming;  // guarded by mutex
  std::vector<std::shared_ptr<Transfer>> finished;  // guarded by mutex
  std::vector<std::shared_ptr<Transfer>> active;    // worker thread only
  // Set by the worker once libcurl is loaded; `multi` is stored last, so whoever
  // sees it also sees `curl`.
  const CurlLibrary* curl = nullptr;
  std::atomic<CURLM*> multi{nullptr};
  std::thread thread;  // last: it starts once everything above is made

  Worker() : thread([this] { run(); }) {}
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake();
    thread.join();
    if (CURLM* m = multi.load()) curl->multi_cleanup(m);
  }

  // Until libcurl is loaded the worker does not sleep, so there is nothing to wake.
  void wake() {
    if (CURLM* m = multi.load()) curl->multi_wakeup(m);
  }

  void submit(std::shared_ptr<Transfer> t) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!unavailable.empty()) {
        t->error = unavailable;
        finished.push_back(std::move(t));
        return;
      }
      incoming.push_back(std::move(t));
    }
    wake();
  }

  std::vector<std::shared_ptr<Transfer>> take_finished() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::shared_ptr<Transfer>> out;
    out.swap(finished);
    return out;
  }

  void begin(const std::shared_ptr<Transfer>& t) {
    CURL* e = curl->easy_init();
    if (!e) {
      t->error = "could not start a transfer";
      std::lock_guard<std::mutex> lock(mutex);
      finished.push_back(t);
      return;
    }
    const NetLimits& lim = t->limits;
    curl->easy_setopt(e, CURLOPT_URL, t->url.c_str());
    curl->easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // Only the web's own schemes, for the first request and every redirect.
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(e, CURLOPT_MAXREDIRS, lim.max_redirects);
    curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, lim.connect_timeout_ms);
    curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, lim.total_timeout_ms);
    curl->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(lim.max_body_bytes));
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // the size cap counts decoded bytes
    curl->easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl->easy_setopt(e, CURLOPT_USERAGENT, "Furrow");
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl->easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl->easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl->easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl->easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl->easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl->easy_setopt(e, CURLOPT_ERRORBUFFER, t->error_buffer);
    curl->easy_setopt(e, CURLOPT_PRIVATE, t.get());
    t->easy = e;
    curl->multi_add_handle(multi.load(), e);
    active.push_back(t);
  }

  void end(Transfer& t) {
    curl->multi_remove_handle(multi.load(), t.easy);
    curl->easy_cleanup(t.easy);
    t.easy = nullptr;
  }

  void record_result(Transfer& t, CURLcode result) const {
    curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
    if (t.over_header_cap) {
      t.error = "the response headers are larger than the limit of " + size_text(t.limits.max_header_bytes);
    } else if (t.over_cap || result == CURLE_FILESIZE_EXCEEDED) {
      t.error = "the body is larger than the limit of " + size_text(t.limits.max_body_bytes);
    } else if (result == CURLE_OUT_OF_MEMORY) {
      // What libcurl reports for a single header line past its own limit too.
      t.error = "the response could not be held (a header line over libcurl's limit, or no memory left)";
    } else if (result != CURLE_OK) {
      t.error = t.error_buffer[0] ? t.error_buffer : curl->easy_strerror(result);
    } else if (t.status < 200 || t.status > 299) {
      t.error = "HTTP error " + std::to_string(t.status);
    }
    if (!t.error.empty()) t.body.clear();
  }

  // Loads libcurl first; without it every transfer, waiting or still to come, fails
  // with why.
  bool start_curl() {
    std::string why;
    curl = curl_library(why);
    CURLM* m = curl ? curl->multi_init() : nullptr;
    if (m) {
      multi.store(m);
      return true;
    }
    if (why.empty()) why = "libcurl could not start";
    log_error("NET", "no downloads: " + why);
    std::lock_guard<std::mutex> lock(mutex);
    unavailable = "no downloads: " + why;
    for (auto& t : incoming) t->error = unavailable;
    finished.insert(finished.end(), incoming.begin(), incoming.end());
    incoming.clear();
    return false;
  }

  void run() {
    if (!start_curl()) return;
    CURLM* m = multi.load();
    for (;;) {
      std::vector<std::shared_ptr<Transfer>> fresh;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stop) break;
        fresh.swap(incoming);
      }
      for (auto& t : fresh) begin(t);
      // Transfers nobody waits for any more go without a result.
      active.erase(std::remove_if(active.begin(), active.end(),
                                  [this](const std::shared_ptr<Transfer>& t) {
                                    if (!t->cancelled.load()) return false;
                                    end(*t);
                                    return true;
                                  }),
                   active.end());
      int running = 0;
      curl->multi_perform(m, &running);
      int left = 0;
      while (CURLMsg* msg = curl->multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(active.begin(), active.end(),
                               [&](const std::shared_ptr<Transfer>& t) { return t->easy == msg->easy_handle; });
        if (it == active.end()) continue;
        std::shared_ptr<Transfer> t = *it;
        active.erase(it);
        record_result(*t, msg->data.result);
        end(*t);
        if (t->picture_wanted && t->error.empty() && !t->cancelled.load()) decode_on_worker(*t);
        std::lock_guard<std::mutex> lock(mutex);
        finished.push_back(std::move(t));
      }
      curl->multi_poll(m, nullptr, 0, 1000, nullptr);
    }
    for (auto& t : active) end(*t);
    active.clear();
  }
};

// ---- download ----

Download::Download(Private, std::string url) : url_(std::move(url)) {}

Download::~Download() {
  if (transfer_) transfer_->cancelled.store(true);
}

UntilAwaiter Download::done() const {
  return wait_until([self = shared_from_this()] { return self->done_; });
}

// ---- system ----

NetSystem::NetSystem() : picture_bytes_(std::make_shared<std::atomic<std::size_t>>(0)) {}

std::size_t NetSystem::picture_bytes_held() const { return picture_bytes_->load(); }

NetSystem::~NetSystem() = default;

void NetSystem::install(World& world) {
  world.add_system(this);
  world.set_service<NetSystem>(this);
}

std::string refuse_download_url(std::string_view url, std::size_t max_length) {
  if (url.empty()) return "no address to download from";
  if (url.size() > max_length) return "the address is longer than " + std::to_string(max_length) + " characters";
  if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
    return "the address contains blanks or control characters";
  auto starts = [&](std::string_view scheme) {
    return url.size() > scheme.size() && std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  if (!starts("http://") && !starts("https://"))
    return "only http and https addresses are downloaded, not '" + std::string(url.substr(0, 100)) + "'";
  return {};
}

void NetSystem::refuse(const std::shared_ptr<Download>& d, std::string why) {
  // Delivered in the next deliver stage, like any failed transfer.
  auto t = std::make_shared<Transfer>();
  t->refused = true;
  t->error = std::move(why);
  d->transfer_ = t;
  live_.push_back({d, t});
}

std::shared_ptr<Download> NetSystem::get(std::string url, Body body) {
  auto d = std::make_shared<Download>(Download::Private{}, std::move(url));
  if (std::string why = refuse_download_url(d->url(), limits_.max_url_length); !why.empty()) {
    refuse(d, std::move(why));
    return d;
  }
  auto t = std::make_shared<Transfer>();
  t->url = d->url();
  t->limits = limits_;
  t->picture_wanted = body == Body::Picture;
  t->picture_bytes = picture_bytes_;
  d->transfer_ = t;
  live_.push_back({d, t});
  if (!worker_) worker_ = std::make_unique<Worker>();
  worker_->submit(std::move(t));
  return d;
}

void NetSystem::deliver(World&) {
  std::vector<std::shared_ptr<Transfer>> finished;
  if (worker_) finished = worker_->take_finished();
  bool cancelled_any = false;
  std::size_t w = 0;
  for (std::size_t i = 0; i < live_.size(); ++i) {
    Live& l = live_[i];
    std::shared_ptr<Download> d = l.download.lock();
    if (!d) {  // nobody holds the download any more
      l.transfer->cancelled.store(true);
      cancelled_any = true;
      continue;
    }
    Transfer& t = *l.transfer;
    bool ready = t.refused || std::find(finished.begin(), finished.end(), l.transfer) != finished.end();
    if (!ready) {
      d->progress_ = t.progress.load(std::memory_order_relaxed);
      if (w != i) live_[w] = std::move(l);
      ++w;
      continue;
    }
    d->done_ = true;
    d->status_ = t.status;
    if (t.error.empty()) {
      d->body_ = std::move(t.body);
      d->picture_ = std::move(t.picture);
      d->progress_ = 1.0f;
      if (!t.picture_error.empty())
        log_error("NET", "'" + d->url_.substr(0, 200) + "' is no picture we show: " + t.picture_error);
    } else {
      d->error_ = std::move(t.error);
    }
    d->transfer_.reset();
  }
  live_.resize(w);
  if (cancelled_any && worker_) worker_->wake();
}

std::shared_ptr<Download> http_get(World& world, std::string url, Body body) {
  if (NetSystem* net = world.service<NetSystem>()) return net->get(std::move(url), body);
  // Without a network facility the download fails at once.
  auto d = std::make_shared<Download>(Download::Private{}, std::move(url));
  d->done_ = true;
  d->error_ = "downloads are not available in this world";
  return d;
}

}  // namespace furrow
