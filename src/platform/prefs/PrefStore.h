// The preference store: saved integers under case-sensitive keys. The SQLite
// store writes each value durably before the call returns; a file it cannot
// use is moved aside (with a logged error) and play starts on a fresh store
// holding whatever values could still be read from the old one.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace furrow {

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual bool has_key(std::string_view key) = 0;
  // 0 when the key is missing.
  virtual int get_int(std::string_view key) = 0;
  // Keeps the value for this run in any case; false (logged) when it could not be saved.
  virtual bool set_int(std::string_view key, int value) = 0;
};

class SqlitePrefStore final : public PrefStore {
 public:
  // Opens (or creates) the store file; ":memory:" gives a store that lives in memory only.
  // Never fails: an unusable file is moved aside (its readable values kept), an unusable place
  // gives a store kept in memory.
  static std::unique_ptr<SqlitePrefStore> open(const std::filesystem::path& file);
  ~SqlitePrefStore() override;

  bool has_key(std::string_view key) override;
  int get_int(std::string_view key) override;
  bool set_int(std::string_view key, int value) override;

  // False when values are kept in memory only (the file could not be used).
  bool persistent() const { return persistent_; }
  const std::filesystem::path& file() const { return file_; }
  // Where an unusable file was moved to, if it was.
  const std::optional<std::filesystem::path>& moved_aside() const { return moved_aside_; }
  std::size_t size() const { return values_.size(); }

 private:
  SqlitePrefStore() = default;
  bool open_database(const std::filesystem::path& file, std::string& why);
  bool write(const std::string& key, int value, std::string& why);
  // Saves the values read from a damaged store into the fresh one; false (why) when it could not.
  bool keep(const std::map<std::string, int, std::less<>>& kept, std::string& why);
  void close();

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  bool persistent_ = false;
  bool memory_by_choice_ = false;  // opened as ":memory:": nothing is meant to be saved
  std::optional<std::filesystem::path> moved_aside_;
  std::map<std::string, int, std::less<>> values_;
  std::map<std::string, int, std::less<>> unsaved_;  // written this run but not on disk yet
};

// Where the game keeps its data: --data-dir, else $FURROW_DATA_DIR, else
// $XDG_DATA_HOME/furrow, else ~/.local/share/furrow.
std::filesystem::path default_data_dir();
constexpr const char* kPrefsFileName = "prefs.sqlite";

}  // namespace furrow
