// Fuzz target: a preference store file whose bytes are anything at all. The
// store opens (moving an unusable file aside, with a logged error), reads and
// writes a few keys, closes, and opens again with what it saved.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/prefs/PrefStore.h"

namespace fs = std::filesystem;

namespace {
fs::path g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  furrow::fuzz::quiet_log();
  // Every save is synced to disk: a folder in memory keeps the runs fast where there is one.
  std::error_code ec;
  const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  g_dir = base / ("furrow-fuzz-prefs-" + std::to_string(::getpid()));
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_dir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace furrow;
  fs::remove_all(g_dir);
  fs::create_directories(g_dir);
  const fs::path file = g_dir / kPrefsFileName;
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  LogCapture log;
  {
    std::unique_ptr<SqlitePrefStore> store = SqlitePrefStore::open(file);
    fuzz::expect(store != nullptr, "open gave no store");
    if (store->moved_aside()) {
      fuzz::expect(fs::exists(*store->moved_aside()), "the unusable file is not where the store says it moved it");
      fuzz::expect(log.contains_text("PREFS: store '" + file.string() + "' can't be used ("),
                   "an unusable store was moved aside without a logged error naming it");
    }
    fuzz::expect(store->persistent(), "a store in a writable folder is kept in memory only");
    const int lock = store->get_int("lock");
    store->has_key("sound");
    fuzz::expect(store->set_int("lock", lock < 100 ? lock + 1 : 0), "saving to an open store failed");
    fuzz::expect(store->set_int("sound", 1), "saving to an open store failed");
  }
  {
    std::unique_ptr<SqlitePrefStore> again = SqlitePrefStore::open(file);
    fuzz::expect(!again->moved_aside(), "a store the game wrote itself could not be opened again");
    fuzz::expect(again->get_int("sound") == 1, "a saved value was lost");
  }
  return 0;
}
