// The ghost files in the data folder: the best run is kept, a worse one is not, and a file
// that cannot be used is reported once, never crashes and is never written over: it is moved
// aside when a run good enough to keep comes.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/world.h"
#include "engine/replay/ghost_store.h"
#include "engine/replay/recording_file.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;

engine::Recording run(float seconds) {
  engine::Recording r;
  r.scene = "levlscene";
  r.outcome = "complete";
  r.outcomeSeconds = seconds;
  r.bodies = {"Cars/Saloon"};
  r.snapshots.push_back({1, {{0, {{0, 0, 0}, {0, 0, 0, 1}, {}, {}}}}});
  return r;
}

bool faster(const engine::Recording& a, const engine::Recording& b) {
  return a.outcomeSeconds < b.outcomeSeconds;
}

int warnings(const engine::CaptureSink& log, const std::string& part) {
  int n = 0;
  for (const auto& line : log.lines())
    if (line.level == engine::LogLevel::Warning && line.text.find(part) != std::string::npos) ++n;
  return n;
}

struct GhostFiles : ::testing::Test {
  testing_support::TempDir dir;
  testing_support::TestWorld t;
  engine::CaptureSink log{t.log()};
  engine::GhostStore& store() { return engine::GhostStore::of(t.world()); }
  void SetUp() override { store().setFolder(dir.path()); }
  // A second store on the same folder: what the next launch of the game reads.
  float storedSeconds(const std::string& key) {
    testing_support::TestWorld later;
    auto& s = engine::GhostStore::of(later.world());
    s.setFolder(dir.path());
    const engine::Recording* r = s.best(key);
    return r ? r->outcomeSeconds : -1;
  }
};

TEST_F(GhostFiles, KeepTheFastestRunAcrossLaunches) {
  EXPECT_EQ(store().best("level3-car1"), nullptr);
  EXPECT_TRUE(store().offer("level3-car1", run(20), faster));
  EXPECT_FALSE(store().offer("level3-car1", run(25), faster));
  EXPECT_EQ(storedSeconds("level3-car1"), 20);
  EXPECT_TRUE(store().offer("level3-car1", run(18.5f), faster));
  EXPECT_EQ(storedSeconds("level3-car1"), 18.5f);
  EXPECT_EQ(storedSeconds("level3-car0"), -1);  // another car's best is its own
}

TEST_F(GhostFiles, AnUnusableFileIsReportedOnceAndMovedAsideOnlyByARunToKeep) {
  const fs::path file = store().fileOf("level2-car0");
  std::vector<uint8_t> bytes = engine::encodeRecording(run(30));
  bytes[bytes.size() / 2] ^= 1;
  { std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size())); }

  EXPECT_EQ(store().best("level2-car0"), nullptr);
  EXPECT_EQ(store().best("level2-car0"), nullptr);
  EXPECT_EQ(warnings(log, file.string()), 1);
  EXPECT_NE(warnings(log, "checksum"), 0);
  EXPECT_EQ(fs::file_size(file), bytes.size());  // still there, untouched

  EXPECT_TRUE(store().offer("level2-car0", run(40), faster));
  fs::path aside = file;
  aside += ".unreadable";
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(fs::file_size(aside), bytes.size());
  EXPECT_EQ(storedSeconds("level2-car0"), 40);
}

TEST_F(GhostFiles, WithoutAFolderTheBestRunIsKeptForTheSession) {
  store().setFolder({});
  EXPECT_TRUE(store().offer("level1-car2", run(12), faster));
  ASSERT_NE(store().best("level1-car2"), nullptr);
  EXPECT_EQ(store().best("level1-car2")->outcomeSeconds, 12);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
