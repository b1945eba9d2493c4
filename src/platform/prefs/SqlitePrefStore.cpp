#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace furrow {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "PREFS";

bool exec(sqlite3* db, const char* sql, std::string& why) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    why = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return false;
  }
  return true;
}

std::string timestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Reads what rows can still be read from a damaged store, from both ends of the
// table, so a bad page in the middle loses only the values it held.
std::map<std::string, int, std::less<>> salvage(const fs::path& file) {
  std::map<std::string, int, std::less<>> found;
  sqlite3* db = nullptr;
  std::string ignored;
  // writable_schema lets SQLite read a file shorter than its header says (it writes nothing: read-only).
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
      exec(db, "PRAGMA writable_schema=ON", ignored)) {
    for (const char* sql :
         {"SELECT key, value FROM prefs ORDER BY rowid", "SELECT key, value FROM prefs ORDER BY rowid DESC"}) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) break;
      while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(st, 0);
        sqlite3_int64 v = sqlite3_column_int64(st, 1);
        if (k && sqlite3_column_type(st, 1) == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
            v <= std::numeric_limits<int>::max())
          found.emplace(reinterpret_cast<const char*>(k), static_cast<int>(v));
      }
      sqlite3_finalize(st);
    }
  }
  sqlite3_close(db);
  return found;
}

// Moves the journal and WAL files that go with a store file along with it.
void move_side_files(const fs::path& from, const fs::path& to) {
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    fs::path side = from;
    side += suffix;
    std::error_code ec;
    if (fs::exists(side, ec)) {
      fs::path side_to = to;
      side_to += suffix;
      fs::rename(side, side_to, ec);
    }
  }
}

}  // namespace

fs::path default_data_dir() {
  if (const char* d = std::getenv("FURROW_DATA_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "furrow";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "furrow";
  return fs::current_path() / "furrow-data";
}

SqlitePrefStore::~SqlitePrefStore() {
  if (!unsaved_.empty()) {
    std::string keys;
    for (const auto& [key, value] : unsaved_)
      keys += (keys.empty() ? "'" : ", '") + key + "' = " + std::to_string(value);
    log_error(kTag, "closing with " + std::to_string(unsaved_.size()) + " values never saved to '" + file_.string() +
                        "': " + keys);
  }
  close();
}

void SqlitePrefStore::close() {
  if (upsert_) sqlite3_finalize(upsert_);
  upsert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqlitePrefStore::open_database(const fs::path& file, std::string& why) {
  values_.clear();
  int rc =
      sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    close();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  // Every write is its own transaction, synced to disk before the call returns.
  if (!exec(db_, "PRAGMA synchronous=FULL", why) ||
      !exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)", why)) {
    close();
    return false;
  }
  // The whole check, not the quick one: a file whose key index disagrees with its
  // rows reads fine, but then every save fails ("malformed") or is lost by the next start.
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db_);
    close();
    return false;
  }
  rc = sqlite3_step(check);
  std::string verdict = rc == SQLITE_ROW && sqlite3_column_text(check, 0)
                            ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                            : std::string(sqlite3_errmsg(db_));
  sqlite3_finalize(check);
  if (verdict != "ok") {
    why = "integrity check: " + verdict;
    close();
    return false;
  }
  sqlite3_stmt* all = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &all, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db_);
    close();
    return false;
  }
  while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(all, 0);
    if (!k) continue;
    sqlite3_int64 v = sqlite3_column_int64(all, 1);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      log_warning(kTag,
                  "value of '" + std::string(reinterpret_cast<const char*>(k)) + "' does not fit 32 bits; kept as 0");
      v = 0;
    }
    values_[reinterpret_cast<const char*>(k)] = static_cast<int>(v);
  }
  sqlite3_finalize(all);
  if (rc != SQLITE_DONE) {
    why = sqlite3_errmsg(db_);
    close();
    return false;
  }
  // A file we may write that SQLite only reads (its header names a newer format
  // for writing) would take no save all run: it is not used.
  if (sqlite3_db_readonly(db_, "main") == 1 && ::access(file.c_str(), W_OK) == 0) {
    why = "SQLite can only read it: its header asks for a newer writer";
    close();
    return false;
  }
  if (sqlite3_prepare_v2(db_,
                         "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &upsert_, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db_);
    close();
    return false;
  }
  return true;
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const fs::path& file) {
  std::unique_ptr<SqlitePrefStore> s(new SqlitePrefStore());
  s->file_ = file;
  std::string why;
  bool memory = file == ":memory:";
  if (!memory) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // SQLite takes an empty file for an empty store; a store cut to nothing is one too, but it is said.
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0)
      log_warning(kTag, "store '" + file.string() + "' is an empty file: starting with an empty store");
  }
  if (s->open_database(file, why)) {
    s->persistent_ = !memory;
    s->memory_by_choice_ = memory;
    if (!memory && sqlite3_db_readonly(s->db_, "main") == 1)
      log_error(kTag, "store '" + file.string() + "' is read-only: its " + std::to_string(s->values_.size()) +
                          " values are read, but nothing this run changes will be saved");
    return s;
  }
  std::string first_why = why;
  std::error_code ec;
  bool exists = !memory && fs::exists(file, ec);
  // What can still be read from a damaged file goes into the store that replaces it.
  std::map<std::string, int, std::less<>> kept;
  if (exists && fs::is_regular_file(file, ec)) kept = salvage(file);
  if (exists) {
    // Keep the unusable file for whoever wants to look at it; never delete it.
    // A name of its own, never one an older unusable file has (rename would replace that one).
    const std::string base = file.string() + ".unusable-" + timestamp();
    fs::path aside = base;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(base + "-journal", ec); ++n)
      aside = base + "-" + std::to_string(n);
    fs::rename(file, aside, ec);
    if (!ec) {
      move_side_files(file, aside);
      log_error(kTag, "store '" + file.string() + "' can't be used (" + first_why + "); moved it to '" +
                          aside.string() + "' and starting with " +
                          (kept.empty() ? std::string("an empty store")
                                        : "the " + std::to_string(kept.size()) + " values still readable in it"));
      s->moved_aside_ = aside;
      if (s->open_database(file, why)) {
        s->persistent_ = true;
        if (s->keep(kept, why)) return s;
        s->close();
      }
      // Without a fresh store holding what was kept, the next run would start from nothing:
      // put the old file back to be read again then, and play in memory now.
      std::error_code ec2;
      for (const char* suffix : {"", "-journal"}) fs::remove(fs::path(file.string() + suffix), ec2);
      fs::rename(aside, file, ec2);
      if (!ec2) {
        move_side_files(aside, file);
        s->moved_aside_.reset();
      }
      log_error(kTag, "could not start a fresh store at '" + file.string() + "' (" + why + "); " +
                          (ec2 ? "the old file stays at '" + aside.string() + "'"
                               : std::string("put the old file back, to be read again next time")));
    } else {
      log_error(kTag, "store '" + file.string() + "' can't be used (" + first_why + ") and can't be moved aside (" +
                          ec.message() + ")");
    }
  } else {
    log_error(kTag, "store '" + file.string() + "' can't be opened (" + first_why + ")");
  }
  log_error(kTag, "playing with a store kept in memory: progress of this run will not be saved");
  s->open_database(":memory:", why);
  s->persistent_ = false;
  s->values_.insert(kept.begin(), kept.end());
  return s;
}

bool SqlitePrefStore::keep(const std::map<std::string, int, std::less<>>& kept, std::string& why) {
  if (kept.empty()) return true;
  // One transaction for all of them.
  bool saved = exec(db_, "BEGIN IMMEDIATE", why);
  for (auto it = kept.begin(); saved && it != kept.end(); ++it) saved = write(it->first, it->second, why);
  saved = saved && exec(db_, "COMMIT", why);
  if (!saved) {
    std::string ignored;
    exec(db_, "ROLLBACK", ignored);
    return false;
  }
  values_.insert(kept.begin(), kept.end());
  return true;
}

bool SqlitePrefStore::has_key(std::string_view key) { return values_.find(key) != values_.end(); }

int SqlitePrefStore::get_int(std::string_view key) {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool SqlitePrefStore::write(const std::string& key, int value, std::string& why) {
  if (!upsert_) {
    why = "the store is not open";
    return false;
  }
  sqlite3_reset(upsert_);
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(upsert_, 2, value);
  int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  if (rc != SQLITE_DONE) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

bool SqlitePrefStore::set_int(std::string_view key, int value) {
  std::string k(key);
  values_[k] = value;
  if (memory_by_choice_) return true;
  if (!persistent_) {
    log_error(kTag, "could not save '" + k + "' = " + std::to_string(value) + " to '" + file_.string() +
                        "': the store is kept in memory only");
    return false;
  }
  // Values that failed earlier go first, so a later success saves them too.
  unsaved_.erase(k);
  std::string why;
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    if (write(it->first, it->second, why)) it = unsaved_.erase(it);
    else ++it;
  }
  if (!write(k, value, why)) {
    unsaved_[k] = value;
    log_error(kTag, "could not save '" + k + "' = " + std::to_string(value) + " to '" + file_.string() + "' (" + why +
                        "); the value holds for this run and saving is tried again with the next write");
    return false;
  }
  return true;
}

}  // namespace furrow
