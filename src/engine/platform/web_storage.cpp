#include "engine/platform/web_storage.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

// The page's side (web_pre.js): Module.fcStorage keeps the load result, the write queue and
// the messages for the log.
bool pageLoadedStorage() {
  return EM_ASM_INT({ return Module.fcStorage && Module.fcStorage.loaded ? 1 : 0; }) != 0;
}

// The next message the page left for the log, or "" when none.
std::string nextPageMessage() {
  // A wasm32 pointer fits the int EM_ASM_INT returns.
  char* text = reinterpret_cast<char*>(static_cast<intptr_t>(EM_ASM_INT({
    const s = Module.fcStorage;
    if (!s || s.messages.length === 0) return 0;
    const m = s.messages.shift();
    const n = lengthBytesUTF8(m) + 1;
    const p = _malloc(n);
    stringToUTF8(m, p, n);
    return p;
  })));
  if (!text) return {};
  std::string out = text;
  std::free(text);
  return out;
}

}  // namespace

WebStorage::WebStorage(Log& log) : log_(log) {
  persistent_ = pageLoadedStorage();
  reportPageMessages();
  saved_ = snapshot();
  if (!persistent_)
    log_.warning("Storage: the browser's storage is not available; progress is kept only until "
                 "the page closes");
}

void WebStorage::reportPageMessages() {
  for (std::string m = nextPageMessage(); !m.empty(); m = nextPageMessage()) log_.warning(m);
}

std::map<std::string, std::string> WebStorage::snapshot() const {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(kFolder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    files[it->path().string()] = content.str();
  }
  return files;
}

void WebStorage::flushChanges() {
  reportPageMessages();
  if (!persistent_) return;
  auto now = snapshot();
  if (now == saved_) return;
  saved_ = std::move(now);
  EM_ASM({ Module.fcStorage.save(); });
}

}  // namespace engine
