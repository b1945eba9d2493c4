// The stand-in of the engine vendor's analytics service: it keeps what it was
// told (player gender, birth year, custom events) and logs the events.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace furrow {

enum class AnalyticsGender { Male, Female, Unknown };
const char* analytics_gender_name(AnalyticsGender g);  // "Male", "Female", "Unknown"
// This year by the local calendar (birth years are counted back from it).
int local_year();

class AnalyticsClient {
 public:
  void set_gender(AnalyticsGender g) { gender_ = g; }
  void set_birth_year(int year) { birth_year_ = year; }
  void custom_event(const std::string& name);

  std::optional<AnalyticsGender> gender() const { return gender_; }
  std::optional<int> birth_year() const { return birth_year_; }
  const std::vector<std::string>& events() const { return events_; }

 private:
  std::optional<AnalyticsGender> gender_;
  std::optional<int> birth_year_;
  std::vector<std::string> events_;
};

}  // namespace furrow
