// Events of the ad clients. Handlers run on the main thread, in the frame's
// deliver stage. A handler stays subscribed while its AdSubscription lives;
// subscribing the same handler twice makes it run twice.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace furrow {

namespace detail {
struct AdHandlerList {
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<void> handler;  // a std::function<void(A...)>, typed by the event
  };
  std::vector<Entry> entries;
  std::uint64_t next_id = 1;
  void remove(std::uint64_t id) {
    std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
  }
};
}  // namespace detail

// Keeps one handler subscribed; dropping it unsubscribes (also after the event is gone).
class AdSubscription {
 public:
  AdSubscription() = default;
  AdSubscription(std::weak_ptr<detail::AdHandlerList> list, std::uint64_t id) : list_(std::move(list)), id_(id) {}
  AdSubscription(AdSubscription&& o) noexcept : list_(std::move(o.list_)), id_(std::exchange(o.id_, 0)) {}
  AdSubscription& operator=(AdSubscription&& o) noexcept {
    if (this != &o) {
      reset();
      list_ = std::move(o.list_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  AdSubscription(const AdSubscription&) = delete;
  AdSubscription& operator=(const AdSubscription&) = delete;
  ~AdSubscription() { reset(); }

  void reset() {
    if (auto l = list_.lock(); l && id_) l->remove(id_);
    id_ = 0;
  }

 private:
  std::weak_ptr<detail::AdHandlerList> list_;
  std::uint64_t id_ = 0;
};

template <class... A>
class AdEvent {
 public:
  using Handler = std::function<void(A...)>;

  AdEvent() = default;
  AdEvent(const AdEvent&) = delete;
  AdEvent& operator=(const AdEvent&) = delete;

  [[nodiscard]] AdSubscription subscribe(Handler h) {
    std::uint64_t id = list_->next_id++;
    list_->entries.push_back({id, std::make_shared<Handler>(std::move(h))});
    return AdSubscription(list_, id);
  }
  // Runs every handler subscribed when it was raised, in the order of subscribing.
  void raise(A... args) const {
    std::vector<std::shared_ptr<void>> now;
    for (const auto& e : list_->entries) now.push_back(e.handler);
    for (const auto& h : now) (*static_cast<Handler*>(h.get()))(args...);
  }
  int handler_count() const { return static_cast<int>(list_->entries.size()); }

 private:
  std::shared_ptr<detail::AdHandlerList> list_ = std::make_shared<detail::AdHandlerList>();
};

}  // namespace furrow
