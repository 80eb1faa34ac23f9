#include "engine/scene/scene_files.h"

#include <unistd.h>

#include "fc_build_info.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {
namespace {

using nlohmann::json;

struct Problem : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string lineColumn(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

json readJson(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Problem(file.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    std::string msg = e.what();
    // nlohmann's text starts "[json.exception.parse_error.101] parse error at ...: ".
    size_t colon = msg.find(": ", msg.find("parse error"));
    std::string detail = colon == std::string::npos ? msg : msg.substr(colon + 2);
    throw Problem(file.string() + ": not valid JSON at " + lineColumn(text, e.byte) + ": " +
                  detail);
  }
}

// Builds one file's objects, then binds their fields, collecting every problem.
class Builder : public BindContext {
 public:
  Builder(World& world, const SceneFiles& files, std::filesystem::path file)
      : world_(world), files_(files), file_(std::move(file)) {}

  void buildScene(const json& doc) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
      problem("", "the file to be an object with an \"objects\" list");
      return;
    }
    for (const json& o : doc["objects"]) buildObject(o, nullptr, file_, 0);
    bindAll();
  }

  const std::vector<std::string>& problems() const { return problems_; }

  // --- BindContext ---
  GameObject& resolveObject(const std::string& path) override {
    GameObject* o = lookup(path);
    if (!o) throw Problem("an existing object at \"" + path + "\"" + suggestion(path));
    return *o;
  }

  Component& resolveComponent(const std::string& path, std::type_index type) override {
    GameObject& o = resolveObject(path);
    const ClassInfo& cls = world_.classes().require(type);
    for (const auto& c : o.components())
      if (cls.isInstance(*c)) return *c;
    throw Problem("object \"" + path + "\" to carry a " + cls.name + " component");
  }

  void checkOperationCall(const OperationCall& call) override {
    const ClassInfo* cls = world_.classes().find(call.className);
    if (!cls) fail("a known component class, got \"" + call.className + "\"");
    GameObject* target = call.target.get();
    if (!target || !target->findComponent(*cls))
      fail("press target \"" + (target ? target->path() : std::string("?")) + "\" to carry a " +
           call.className + " component");
    const OperationInfo* op = cls->findOperation(call.operation);
    if (!op || !op->isPublic)
      fail("a public operation of " + call.className + ", got \"" + call.operation +
           "\" (operations: " + cls->operationNames() + ")");
  }

  [[noreturn]] void fail(const std::string& expected) override { throw Problem(expected); }

 private:
  struct PendingBind {
    ObjectId component;
    ObjectId object;
    std::filesystem::path file;
    const FieldInfo* field;
    const json* value;
  };

  void problem(const std::string& where, const std::string& expected) {
    problems_.push_back(file_.string() + (where.empty() ? "" : ": " + where) + ": expected " +
                        expected);
  }

  std::string where(GameObject* o, const std::string& rest = "") const {
    std::string s = o ? "object \"" + o->path() + "\"" : "";
    return rest.empty() ? s : s + ": " + rest;
  }

  void buildObject(const json& src, GameObject* parent, const std::filesystem::path& file,
                   int depth) {
    if (!src.is_object()) {
      problem(parent ? where(parent) : "",
              "each object to be { \"name\": ... }, got " + src.dump().substr(0, 60));
      return;
    }
    if (depth > 64) {
      problem(where(parent), "prefabs that do not include themselves");
      return;
    }
    json obj = src;
    std::filesystem::path objFile = file;
    if (src.contains("prefab")) {
      if (!src["prefab"].is_string()) {
        problem(where(parent), "\"prefab\" to name a prefab file");
        return;
      }
      std::filesystem::path pf =
          files_.dataDir() / "prefabs" / (src["prefab"].get<std::string>() + ".json");
      try {
        obj = readJson(pf);
      } catch (const Problem& e) {
        problems_.push_back(file_.string() + ": prefab \"" + src["prefab"].get<std::string>() +
                            "\": " + e.what());
        return;
      }
      if (!obj.is_object()) {
        problems_.push_back(pf.string() + ": expected the prefab to be one object");
        return;
      }
      for (const char* k : {"name", "tag", "active", "position", "rotation", "scale"})
        if (src.contains(k)) obj[k] = src[k];
      for (const char* k : {"components", "children"})
        if (src.contains(k) && src[k].is_array())
          for (const json& e : src[k]) obj[k].push_back(e);
      if (src.contains("with")) obj["with"] = src["with"];
      // References inside a prefab are written relative to it, so its own file is kept for
      // messages about its contents.
    }
    static const char* known[] = {"name",     "tag",   "active",     "position",
                                  "rotation", "scale", "components", "children",
                                  "prefab",   "with",  "comment"};
    if (!obj.contains("name") || !obj["name"].is_string() ||
        obj["name"].get<std::string>().empty()) {
      problem(parent ? where(parent, "a child") : "",
              "a \"name\" text on every object, got " + obj.dump().substr(0, 60));
      return;
    }
    GameObject& o = world_.createObject(obj["name"].get<std::string>(), parent);
    if (!parent) roots_.push_back(&o);
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      if (!ok)
        problem(where(&o),
                "object keys among name, tag, active, position, rotation, scale, "
                "components, children, prefab, with; got \"" +
                    it.key() + "\"");
    }
    try {
      if (obj.contains("tag")) {
        if (!obj["tag"].is_string()) fail("\"tag\" to be a text");
        o.setTag(obj["tag"].get<std::string>());
      }
      if (obj.contains("active")) {
        if (!obj["active"].is_boolean()) fail("\"active\" to be true or false");
        o.setActive(obj["active"].get<bool>());
      }
      Vec3 v;
      if (obj.contains("position"))
        detail::bindVec3(v, obj["position"], *this), o.setLocalPosition(v);
      if (obj.contains("rotation"))
        detail::bindVec3(v, obj["rotation"], *this), o.setLocalRotation(Quat::euler(v));
      if (obj.contains("scale")) detail::bindVec3(v, obj["scale"], *this), o.setLocalScale(v);
    } catch (const Problem& e) {
      problem(where(&o), e.what());
    }
    if (obj.contains("components")) {
      if (!obj["components"].is_array()) {
        problem(where(&o), "\"components\" to be a list");
      } else {
        for (const json& c : obj["components"]) addComponent(o, c, objFile);
      }
    }
    if (obj.contains("children")) {
      if (!obj["children"].is_array())
        problem(where(&o), "\"children\" to be a list");
      else
        for (const json& c : obj["children"]) buildObject(c, &o, objFile, depth + 1);
    }
    if (obj.contains("with")) applyWith(o, obj["with"], objFile);
  }

  void addComponent(GameObject& o, const json& c, const std::filesystem::path& file) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      problem(where(&o),
              "each component to be { \"type\": CLASS, ... }, got " + c.dump().substr(0, 60));
      return;
    }
    std::string type = c["type"].get<std::string>();
    const ClassInfo* cls = world_.classes().find(type);
    if (!cls) {
      problem(where(&o), "a known component class, got \"" + type + "\"");
      return;
    }
    Component& comp = o.addComponent(*cls);
    values_.push_back(std::make_unique<json>(c));
    const json& kept = *values_.back();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      if (it.key() == "type" || it.key() == "comment") continue;
      if (it.key() == "enabled") {
        if (!it.value().is_boolean())
          problem(where(&o, type), "\"enabled\" to be true or false");
        else
          comp.setEnabled(it.value().get<bool>());
        continue;
      }
      const FieldInfo* f = cls->findField(it.key());
      if (!f) {
        problem(where(&o, type),
                "a field of " + type + " (" + cls->fieldNames() + "), got \"" + it.key() + "\"");
        continue;
      }
      pending_.push_back({comp.id(), o.id(), file, f, &it.value()});
    }
  }

  void applyWith(GameObject& o, const json& with, const std::filesystem::path& file) {
    if (!with.is_object()) {
      problem(where(&o), "\"with\" to map \"[CHILD:]CLASS.FIELD\" to values");
      return;
    }
    for (auto it = with.begin(); it != with.end(); ++it) {
      std::string key = it.key();
      GameObject* target = &o;
      size_t colon = key.find(':');
      if (colon != std::string::npos) {
        target = relative(o, "./" + key.substr(0, colon));
        key = key.substr(colon + 1);
      }
      size_t dot = key.find('.');
      const ClassInfo* cls =
          dot == std::string::npos ? nullptr : world_.classes().find(key.substr(0, dot));
      Component* comp = target && cls ? target->findComponent(*cls) : nullptr;
      const FieldInfo* f = comp ? cls->findField(key.substr(dot + 1)) : nullptr;
      if (!f) {
        problem(where(&o),
                "\"with\" key \"" + it.key() + "\" to name a field of a component of the prefab");
        continue;
      }
      values_.push_back(std::make_unique<json>(it.value()));
      // A later entry for the same field replaces the prefab's own value.
      std::erase_if(pending_, [&](const PendingBind& p) {
        return p.component == comp->id() && p.field == f;
      });
      pending_.push_back({comp->id(), target->id(), file, f, values_.back().get()});
    }
  }

  void bindAll() {
    for (const PendingBind& p : pending_) {
      auto* comp = static_cast<Component*>(registry::lookup(p.component));
      auto* obj = static_cast<GameObject*>(registry::lookup(p.object));
      if (!comp || !obj) continue;
      current_ = obj;
      try {
        p.field->bind(*comp, *p.value, *this);
      } catch (const Problem& e) {
        problem(where(obj, comp->className() + "." + p.field->name), e.what());
      } catch (const std::exception& e) {
        problem(where(obj, comp->className() + "." + p.field->name), e.what());
      }
    }
    current_ = nullptr;
  }

  GameObject* relative(GameObject& from, const std::string& path) {
    GameObject* cur = &from;
    std::string rest = path;
    while (cur && !rest.empty()) {
      size_t slash = rest.find('/');
      std::string part = rest.substr(0, slash);
      rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
      if (part == ".") continue;
      cur = part == ".." ? cur->parent() : cur->findChild(part);
    }
    return cur;
  }

  GameObject* lookup(const std::string& path) {
    if (path.empty()) return nullptr;
    if (path == "." || path.rfind("./", 0) == 0 || path == ".." || path.rfind("../", 0) == 0)
      return current_ ? relative(*current_, path) : nullptr;
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    for (GameObject* r : roots_)
      if (r->name() == first) return rest.empty() ? r : relative(*r, "./" + rest);
    return world_.findPath(path);
  }

  std::string suggestion(const std::string& path) {
    // Name the deepest part of the path that exists, to point at the typo.
    std::string prefix = path;
    while (true) {
      size_t slash = prefix.rfind('/');
      if (slash == std::string::npos) break;
      prefix = prefix.substr(0, slash);
      if (GameObject* o = lookup(prefix)) {
        std::string names;
        for (GameObject* c : o->children()) names += (names.empty() ? "" : ", ") + c->name();
        return " (\"" + prefix + "\" has children: " + (names.empty() ? "none" : names) + ")";
      }
    }
    return "";
  }

  World& world_;
  const SceneFiles& files_;
  std::filesystem::path file_;
  std::vector<GameObject*> roots_;
  std::vector<PendingBind> pending_;
  std::vector<std::unique_ptr<json>> values_;
  std::vector<std::string> problems_;
  GameObject* current_ = nullptr;
};

std::string joinProblems(const std::vector<std::string>& problems) {
  std::string s;
  size_t shown = 0;
  for (const auto& p : problems) {
    if (shown++ == 12) {
      s += "\n  ... and " + std::to_string(problems.size() - 12) + " more";
      break;
    }
    s += (s.empty() ? "" : "\n  ") + p;
  }
  return s;
}

}  // namespace

SceneFiles::SceneFiles(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

std::string SceneFiles::addSceneFile(const std::filesystem::path& file) {
  std::string name = file.stem().string();
  extraScenes_[name] = file;
  return name;
}

std::filesystem::path SceneFiles::sceneFile(const std::string& name) const {
  auto it = extraScenes_.find(name);
  if (it != extraScenes_.end()) return it->second;
  return dataDir_ / "scenes" / (name + ".json");
}

bool SceneFiles::hasScene(const std::string& name) const {
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(sceneFile(name), ec);
}

std::vector<std::string> SceneFiles::sceneNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dataDir_ / "scenes", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  for (const auto& [n, p] : extraScenes_)
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  std::sort(names.begin(), names.end());
  return names;
}

void SceneFiles::build(World& world, const std::string& name) {
  std::filesystem::path file = sceneFile(name);
  json doc;
  try {
    doc = readJson(file);
  } catch (const Problem& e) {
    throw std::runtime_error(e.what());
  }
  Builder builder(world, *this, file);
  builder.buildScene(doc);
  if (!builder.problems().empty()) throw std::runtime_error(joinProblems(builder.problems()));
}

std::vector<std::string> SceneFiles::check(const ClassRegistry& classes,
                                           const std::string& name) const {
  std::filesystem::path file = sceneFile(name);
  json doc;
  try {
    doc = readJson(file);
  } catch (const Problem& e) {
    return {e.what()};
  }
  World scratch(classes);
  scratch.beginBuild();
  Builder builder(scratch, *this, file);
  builder.buildScene(doc);
  std::vector<std::string> problems = builder.problems();
  // The scratch world is dropped without creation calls: no component code runs.
  return problems;
}

DataDirSearch searchDataDir(const std::filesystem::path& executable, const char* assets) {
  DataDirSearch search;
  std::error_code ec;
  auto holdsScenes = [&](const std::filesystem::path& dir) {
    search.tried.push_back(dir);
    return std::filesystem::is_directory(dir / "scenes", ec);
  };
  if (assets && *assets) {
    // Asked for by name: that folder or nothing, so a typo is not hidden by another copy.
    if (holdsScenes(assets)) search.found = assets;
    return search;
  }
  if (!executable.empty()) {
    const std::filesystem::path bin = executable.parent_path();
    for (const std::filesystem::path& dir : {bin / FC_DATA_FROM_BINDIR, bin / "data"})
      if (holdsScenes(dir.lexically_normal())) {
        search.found = dir.lexically_normal();
        return search;
      }
  }
  // The source tree's data only for a binary still in the build tree it was built in: a copy
  // installed or moved elsewhere never reads a source tree that may have moved on since. Where
  // the executable cannot be known (no /proc), there is nothing better to go by.
  const std::filesystem::path build = std::filesystem::path(FC_BUILD_DIR).lexically_normal();
  const std::filesystem::path within = executable.lexically_normal().lexically_relative(build);
  const bool inBuildTree = executable.empty() || (!within.empty() && *within.begin() != "..");
  if (inBuildTree && holdsScenes(FC_SOURCE_DATA_DIR)) search.found = FC_SOURCE_DATA_DIR;
  return search;
}

std::filesystem::path findDataDir() {
  std::filesystem::path executable;
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) executable.assign(buf, buf + n);
  DataDirSearch search = searchDataDir(executable, std::getenv("FOURCORNERS_ASSETS"));
  if (search.found) return *search.found;
  std::string tried;
  for (const auto& dir : search.tried) tried += (tried.empty() ? "" : ", ") + dir.string();
  throw std::runtime_error("no game data (a folder with scenes/ in it) at " + tried +
                           "; set FOURCORNERS_ASSETS to the folder that holds it");
}

}  // namespace engine
