/*
 * Names genders, reads the local year and records custom events in the order they arrive, repeats
 * included.
 */
#include "platform/adclients/AnalyticsClient.h"

#include <ctime>

#include "platform/core/Log.h"

namespace furrow {

const char* analytics_gender_name(AnalyticsGender g) {
  switch (g) {
    case AnalyticsGender::Male: return "Male";
    case AnalyticsGender::Female: return "Female";
    case AnalyticsGender::Unknown: return "Unknown";
  }
  return "Unknown";
}

int local_year() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so a value of 125 gives 2025.
  return local.tm_year + 1900;
}

void AnalyticsClient::custom_event(const std::string& name) {
  events_.push_back(name);
  log_line("ANALYTICS: event '" + name + "'");
}

}  // namespace furrow
