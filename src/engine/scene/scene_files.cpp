/*
 * Turns a scene's JSON into objects and components of a World, and finds the folder the data is
 * in. SceneFiles::build and SceneFiles::check hand the parsed document to a Builder, which works
 * in two passes: the first creates objects and components and queues their field values, the
 * second binds those values, so a field may refer to an object written later in the file. Problems
 * are collected along the way instead of stopping at the first; build throws them joined as one
 * runtime_error, while check returns them as a list.
 */
#include "engine/scene/scene_files.h"

#include <unistd.h>

#include "fc_build_info.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/core/json_file.h"

namespace engine {
namespace {

using nlohmann::json;

// Thrown by failed reads, lookups and binds. A message from fail or a lookup continues the
// sentence after "expected", which problemIn writes before it. The type is local to this file, so
// build rethrows a failed read as a plain std::runtime_error.
struct Problem : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Limits that keep a broken or hostile data folder from exhausting memory or time: a scene
// builds at most kMaxObjects objects, nested at most kMaxObjectDepth deep (the JSON itself is
// limited by readJsonFile).
constexpr int kMaxObjectDepth = 64;
constexpr size_t kMaxObjects = 100000;

// Turns the reader's own error into a Problem, so that callers here have one type to catch.
json readJson(const std::filesystem::path& file) {
  try {
    return readJsonFile(file);
  } catch (const JsonFileError& e) {
    throw Problem(e.what());
  }
}

// Builds one file's objects, then binds their fields, collecting every problem.
class Builder : public BindContext {
 public:
  Builder(World& world, const SceneFiles& files, std::filesystem::path file)
      : world_(world), files_(files), file_(std::move(file)) {}

  // Objects in `added` are built as further roots before anything is bound, so they and the file's
  // own objects can refer to each other. `addedWhere` stands in for a file path in their problem
  // messages.
  void buildScene(const json& doc, const json* added = nullptr, const std::string& addedWhere = {}) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
      problem("", "the file to be an object with an \"objects\" list");
      return;
    }
    for (const json& o : doc["objects"]) buildObject(o, nullptr, file_, 0);
    if (added)
      for (const json& o : *added) buildObject(o, nullptr, addedWhere, 0);
    bindAll();
  }

  const std::vector<std::string>& problems() const { return problems_; }

  // --- BindContext ---
  GameObject& resolveObject(const std::string& path) override {
    GameObject* o = lookup(path);
    if (!o) throw Problem("an existing object at \"" + path + "\"" + suggestion(path));
    return *o;
  }

  // With several matching components on the object, the first in its list is taken. The thrown
  // text is completed by the caller's catch, which knows the file and field.
  Component& resolveComponent(const std::string& path, std::type_index type) override {
    GameObject& o = resolveObject(path);
    const ClassInfo& cls = world_.classes().require(type);
    for (const auto& c : o.components())
      if (cls.isInstance(*c)) return *c;
    throw Problem("object \"" + path + "\" to carry a " + cls.name + " component");
  }

  void checkOperationCall(const OperationCall& call) override {
    const ClassInfo* cls = world_.classes().find(call.className);
    // fail does not return, so each check below may rely on the ones before it: `cls` is not null
    // from here on, and `target` is not null once the next check has passed.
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
  // A field value waiting for bindAll. The component and object are kept by id, so one that no
  // longer exists is skipped instead of being reached through a dangling pointer; `value` points
  // into JSON owned by values_.
  struct PendingBind {
    ObjectId component;
    ObjectId object;
    std::filesystem::path file;
    const FieldInfo* field;
    const json* value;
  };

  void problem(const std::string& where, const std::string& expected) {
    problemIn(file_, where, expected);
  }

  // A problem written in `file`; one inside a prefab also names the scene that uses it.
  void problemIn(const std::filesystem::path& file, const std::string& where,
                 const std::string& expected) {
    std::string in = file.string();
    // For example, a fault in a prefab reads "P.json (used by S.json): object "Car": expected
    // ...", while one in the scene file itself has no "used by" part.
    if (file != file_) in += " (used by " + file_.string() + ")";
    std::string text = in + (where.empty() ? "" : ": " + where) + ": expected " + expected;
    // A prefab used many times would repeat the same problem for every use.
    if (reported_.insert(text).second) problems_.push_back(std::move(text));
  }

  std::string where(GameObject* o, const std::string& rest = "") const {
    std::string s = o ? "object \"" + o->path() + "\"" : "";
    return rest.empty() ? s : s + ": " + rest;
  }

  // Builds one object of `file` (the scene or a prefab) under `parent`. An object that starts
  // from a prefab takes the prefab's keys where it has none of its own; the prefab's
  // components and children come first, then its own, and problems in each are reported
  // against the file they were written in.
  void buildObject(const json& src, GameObject* parent, const std::filesystem::path& file,
                   int depth) {
    if (!src.is_object()) {
      problemIn(file, parent ? where(parent) : "",
                "each object to be { \"name\": ... }, got " + src.dump().substr(0, 60));
      return;
    }
    // Roots have depth 0, so an object at depth 64 is still built and one at 65 is reported and
    // dropped together with its children.
    if (depth > kMaxObjectDepth) {
      problemIn(file, where(parent),
                "objects nested at most " + std::to_string(kMaxObjectDepth) + " deep");
      return;
    }
    // Counted before the prefab and name checks, so rejected objects use up the limit too. Number
    // 100000 still passes, number 100001 is reported, and later ones return silently to keep the
    // problem list short.
    if (++objectCount_ > kMaxObjects) {
      if (objectCount_ == kMaxObjects + 1)
        problemIn(file, where(parent),
                  "a scene of at most " + std::to_string(kMaxObjects) + " objects");
      return;
    }
    const json* prefab = nullptr;
    std::filesystem::path prefabFile;
    if (src.contains("prefab")) {
      const json& name = src["prefab"];
      if (!name.is_string() || !prefabNameAllowed(name.get<std::string>())) {
        problemIn(file, where(parent),
                  "\"prefab\" to name a file under prefabs/ (a relative name without \"..\"), "
                  "got " + name.dump().substr(0, 80));
        return;
      }
      const std::string prefabName = name.get<std::string>();
      // The stack holds the prefabs whose children are being built. If "car" has a child from
      // "wheel" and that has a child from "car", the stack is car, wheel and the message shows
      // "car -> wheel -> car". Without this test the recursion would run on until the depth or
      // object limit stopped it.
      if (std::find(prefabStack_.begin(), prefabStack_.end(), prefabName) != prefabStack_.end()) {
        std::string chain;
        for (const std::string& n : prefabStack_) chain += n + " -> ";
        problemIn(file, where(parent),
                  "prefabs that do not include themselves, got " + chain + prefabName);
        return;
      }
      prefabFile = files_.dataDir() / "prefabs" / (prefabName + ".json");
      prefab = loadPrefab(prefabName, prefabFile, file);
      // loadPrefab has already reported the reason, now or at an earlier use.
      if (!prefab) return;
    }
    // Owned keys are looked up in the object itself, then in its prefab.
    auto pick = [&](const char* key) -> const json* {
      // Presence decides, not content: a key the object has replaces the prefab's value whole. A
      // "position" in the object is not merged with the prefab's axis by axis.
      if (src.contains(key)) return &src[key];
      if (prefab && prefab->contains(key)) return &(*prefab)[key];
      return nullptr;
    };
    const json* name = pick("name");
    // The name is settled before the object is created, because problem messages and lookups
    // identify objects by path. An object without a usable name is dropped with its children.
    if (!name || !name->is_string() || name->get<std::string>().empty()) {
      problemIn(file, parent ? where(parent, "a child") : "",
                "a \"name\" text on every object, got " + src.dump().substr(0, 60));
      return;
    }
    GameObject& o = world_.createObject(name->get<std::string>(), parent);
    // lookup searches these roots before it asks the world, so paths in this file find this
    // build's objects first.
    if (!parent) roots_.push_back(&o);
    checkKeys(o, src, file);
    if (prefab) checkKeys(o, *prefab, prefabFile);
    // One try covers all the plain keys: the first bad one is reported and the rest of them are
    // skipped for this object. Its components and children are still built, so their problems show
    // up in the same run.
    try {
      if (const json* tag = pick("tag")) {
        if (!tag->is_string()) fail("\"tag\" to be a text");
        o.setTag(tag->get<std::string>());
      }
      if (const json* theme = pick("theme")) {
        // The form of the name is checked before it becomes part of a path; only then is the file
        // looked for.
        if (!theme->is_string() || !themeNameAllowed(theme->get<std::string>()))
          fail("\"theme\" to be a theme's name (letters, digits and '-'), got " +
               theme->dump().substr(0, 80));
        const std::string name = theme->get<std::string>();
        const std::filesystem::path themeFile = files_.dataDir() / "themes" / (name + ".json");
        // With an error code, is_regular_file answers false on a file system error instead of
        // throwing an exception that the catch below would not take.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(themeFile, ec))
          fail("\"theme\" to name a file of " + (files_.dataDir() / "themes").string() +
               ", got \"" + name + "\" (" + themeFile.string() + " is not there)");
        o.setTheme(name);
      }
      if (const json* active = pick("active")) {
        if (!active->is_boolean()) fail("\"active\" to be true or false");
        o.setActive(active->get<bool>());
      }
      Vec3 v;
      if (const json* position = pick("position"))
        detail::bindVec3(v, *position, *this), o.setLocalPosition(v);
      if (const json* rotation = pick("rotation"))
        detail::bindVec3(v, *rotation, *this), o.setLocalRotation(Quat::euler(v));
      if (const json* scale = pick("scale")) detail::bindVec3(v, *scale, *this), o.setLocalScale(v);
    } catch (const Problem& e) {
      problemIn(file, where(&o), e.what());
    }
    // Lists of the prefab, then of the object: each from its own file.
    struct Source {
      const json* object;
      const std::filesystem::path* file;
    };
    // The pointers refer to this call's own prefabFile and its `file` argument, which both last
    // until the recursion into the children is over.
    std::vector<Source> sources;
    if (prefab) sources.push_back({prefab, &prefabFile});
    sources.push_back({&src, &file});
    for (const Source& from : sources) {
      if (!from.object->contains("components")) continue;
      const json& list = (*from.object)["components"];
      if (!list.is_array()) {
        problemIn(*from.file, where(&o), "\"components\" to be a list");
        continue;
      }
      for (const json& c : list) addComponent(o, c, *from.file);
    }
    // Only children can bring in further prefabs, so the name is on the stack just while they are
    // built. It must be popped on the way out, or a later sibling using the same prefab would look
    // like a self-inclusion.
    if (prefab) prefabStack_.push_back(src["prefab"].get<std::string>());
    for (const Source& from : sources) {
      if (!from.object->contains("children")) continue;
      const json& list = (*from.object)["children"];
      if (!list.is_array()) {
        problemIn(*from.file, where(&o), "\"children\" to be a list");
        continue;
      }
      // The source's file goes down with the child, so a problem deep inside a prefab is reported
      // against the prefab and not the scene.
      for (const json& c : list) buildObject(c, &o, *from.file, depth + 1);
    }
    if (prefab) prefabStack_.pop_back();
    // Must come after the children, since a key can name a child's component and replaces values
    // that component has queued. A nested object has applied its own "with" by then, so the outer
    // one wins. The object's "with" replaces the prefab's whole map and is not merged with it.
    if (src.contains("with"))
      applyWith(o, src["with"], file);
    else if (prefab && prefab->contains("with"))
      applyWith(o, (*prefab)["with"], prefabFile);
  }

  // Reports unknown keys but lets the build go on. Without it a misspelt key such as "postion"
  // would be ignored without a word.
  void checkKeys(GameObject& o, const json& obj, const std::filesystem::path& file) {
    static const char* known[] = {"name",     "tag",   "active",     "position",
                                  "rotation", "scale", "components", "children",
                                  "prefab",   "with",  "comment",    "theme"};
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      if (!ok)
        problemIn(file, where(&o),
                  "object keys among name, tag, active, position, rotation, scale, "
                  "components, children, prefab, with, theme; got \"" +
                      it.key() + "\"");
    }
  }

  // A prefab's content, read once per build; nullptr (with the problem reported) when it
  // cannot be used.
  const json* loadPrefab(const std::string& name, const std::filesystem::path& prefabFile,
                         const std::filesystem::path& usedBy) {
    // Failures are cached too, as nullptr: a broken prefab used fifty times is read and reported
    // once. That is also why the problems here can be pushed directly, without the duplicate check
    // of problemIn.
    auto it = prefabs_.find(name);
    if (it == prefabs_.end()) {
      std::unique_ptr<json> doc;
      try {
        doc = std::make_unique<json>(readJson(prefabFile));
        if (!doc->is_object()) {
          problems_.push_back(prefabFile.string() + ": expected the prefab to be one object");
          doc.reset();
        }
      } catch (const Problem& e) {
        problems_.push_back(usedBy.string() + ": prefab \"" + name + "\": " + e.what());
      }
      it = prefabs_.emplace(name, std::move(doc)).first;
    }
    // The document sits behind a unique_ptr in a map, so this pointer stays valid while nested
    // prefabs add entries during the recursion.
    return it->second.get();
  }

  // Theme names are file stems: letters, digits and '-', so they stay inside the themes folder.
  static bool themeNameAllowed(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
        return false;
    return true;
  }

  // Prefab names stay inside the prefab folder: relative, no "." or ".." parts.
  static bool prefabNameAllowed(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '/') return false;
    size_t begin = 0;
    // The test is <= so that a trailing slash is caught: for "a/", begin becomes 2, equal to the
    // size, and the last part is empty and refused. For "a/b" the parts are "a" and "b", then
    // begin is 4 and the loop ends.
    while (begin <= name.size()) {
      size_t end = name.find('/', begin);
      if (end == std::string::npos) end = name.size();
      std::string_view part(name.data() + begin, end - begin);
      if (part.empty() || part == "." || part == "..") return false;
      begin = end + 1;
    }
    // A zero byte would cut the name short in system calls that take C strings, and a backslash is
    // a separator on some platforms.
    return name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
  }

  // Creates the component at once but only queues its fields, because they may refer to objects
  // that do not exist yet. An unknown field is reported and the others are still queued.
  void addComponent(GameObject& o, const json& c, const std::filesystem::path& file) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      problemIn(file, where(&o),
              "each component to be { \"type\": CLASS, ... }, got " + c.dump().substr(0, 60));
      return;
    }
    std::string type = c["type"].get<std::string>();
    const ClassInfo* cls = world_.classes().find(type);
    if (!cls) {
      problemIn(file, where(&o), "a known component class, got \"" + type + "\"");
      return;
    }
    Component& comp = o.addComponent(*cls);
    // The copy has its own heap allocation, so the value pointers queued below stay valid when
    // values_ grows.
    values_.push_back(std::make_unique<json>(c));
    const json& kept = *values_.back();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      if (it.key() == "type" || it.key() == "comment") continue;
      // Set right away instead of queued: it is a plain flag of the component, not one of its
      // class's fields, and refers to nothing else.
      if (it.key() == "enabled") {
        if (!it.value().is_boolean())
          problemIn(file, where(&o, type), "\"enabled\" to be true or false");
        else
          comp.setEnabled(it.value().get<bool>());
        continue;
      }
      const FieldInfo* f = cls->findField(it.key());
      if (!f) {
        problemIn(file, where(&o, type),
                "a field of " + type + " (" + cls->fieldNames() + "), got \"" + it.key() + "\"");
        continue;
      }
      pending_.push_back({comp.id(), o.id(), file, f, &it.value()});
    }
  }

  // Queues values for components that are already built. The key "Body/Wheel:Spin.speed" is split
  // at the colon into the child path "./Body/Wheel" and "Spin.speed", then at the dot into class
  // Spin and field speed. Without a colon the component is looked for on the object itself.
  void applyWith(GameObject& o, const json& with, const std::filesystem::path& file) {
    if (!with.is_object()) {
      problemIn(file, where(&o), "\"with\" to map \"[CHILD:]CLASS.FIELD\" to values");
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
      // A key without a dot leaves `cls` null and so `comp` null, which means the substr is not
      // reached with npos. A missing child, class, component or field all end as a null `f` and
      // share one message.
      const FieldInfo* f = comp ? cls->findField(key.substr(dot + 1)) : nullptr;
      if (!f) {
        problemIn(file, where(&o),
                "\"with\" key \"" + it.key() + "\" to name a field of a component of the prefab");
        continue;
      }
      values_.push_back(std::make_unique<json>(it.value()));
      // A later entry for the same field replaces the prefab's own value.
      std::erase_if(pending_, [&](const PendingBind& p) {
        // The old entry is erased, not just overwritten later, so the replaced value is not bound
        // and a reference in it that fails to resolve causes no problem.
        return p.component == comp->id() && p.field == f;
      });
      // The bind belongs to the target, so a relative path in the value starts from the object
      // that carries the component, not from the one with the "with" key.
      pending_.push_back({comp->id(), target->id(), file, f, values_.back().get()});
    }
  }

  // Runs once all objects exist, in the order the values were queued. A failed bind is reported
  // with its file, object and field, and the next one goes ahead.
  void bindAll() {
    for (const PendingBind& p : pending_) {
      auto* comp = static_cast<Component*>(registry::lookup(p.component));
      auto* obj = static_cast<GameObject*>(registry::lookup(p.object));
      if (!comp || !obj) continue;
      // Paths starting with "." or ".." are resolved from this object, so it has to be set before
      // each bind.
      current_ = obj;
      try {
        p.field->bind(*comp, *p.value, *this);
      } catch (const Problem& e) {
        problemIn(p.file, where(obj, comp->className() + "." + p.field->name), e.what());
      } catch (const std::exception& e) {
        problemIn(p.file, where(obj, comp->className() + "." + p.field->name), e.what());
      }
    }
    current_ = nullptr;
  }

  // Walks the path part by part. "./Body/../Wheel" stays put, enters Body, returns to the parent
  // and enters Wheel. An empty path gives `from` itself; a missing child, or ".." above a root,
  // gives nullptr.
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
    // Relative paths have a meaning only while bindAll is working on an object; at other times
    // they find nothing.
    if (path == "." || path.rfind("./", 0) == 0 || path == ".." || path.rfind("../", 0) == 0)
      return current_ ? relative(*current_, path) : nullptr;
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    // The first root with the name decides: if the rest of the path is not below it, the result is
    // nullptr and neither a second root of that name nor the world is tried.
    for (GameObject* r : roots_)
      if (r->name() == first) return rest.empty() ? r : relative(*r, "./" + rest);
    return world_.findPath(path);
  }

  std::string suggestion(const std::string& path) {
    // Name the deepest part of the path that exists, to point at the typo.
    std::string prefix = path;
    // For "Car/Body/Whel" this tries "Car/Body" and lists its children; if that is missing too, it
    // tries "Car". A path with no slash left gives no suggestion.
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
  // Owns the JSON that the entries of pending_ point to. An entry replaced by a "with" leaves its
  // value here until the Builder goes.
  std::vector<std::unique_ptr<json>> values_;
  std::vector<std::string> problems_;
  GameObject* current_ = nullptr;
  // Prefabs read during this build, by name (nullptr: unusable, already reported).
  std::map<std::string, std::unique_ptr<json>> prefabs_;
  // The prefabs being expanded, outermost first: one appearing again includes itself.
  std::vector<std::string> prefabStack_;
  // Runs over the whole build, prefab contents and added objects included, and is not reset per
  // file.
  size_t objectCount_ = 0;
  std::unordered_set<std::string> reported_;
};

std::string joinProblems(const std::vector<std::string>& problems) {
  std::string s;
  size_t shown = 0;
  for (const auto& p : problems) {
    // The first twelve problems are written out; with 15 in the list, the thirteenth turn adds
    // "... and 3 more" and stops.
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

// The scene is known by the file's stem, so "x/test.json" becomes "test". It replaces an earlier
// extra scene of that name and takes precedence over one in the scenes folder, as sceneFile looks
// here first.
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
  // Names with a slash or ".." could lead out of the scenes folder, so they count as no scene,
  // whatever is on disk.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(sceneFile(name), ec);
}

std::vector<std::string> SceneFiles::sceneNames() const {
  std::vector<std::string> names;
  std::error_code ec;
  // If the folder cannot be opened, the error goes into `ec` and the loop has no entries, which
  // leaves just the extra scenes.
  for (const auto& e : std::filesystem::directory_iterator(dataDir_ / "scenes", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  for (const auto& [n, p] : extraScenes_)
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  // Directory order is unspecified; sorting makes the list the same on each call.
  std::sort(names.begin(), names.end());
  return names;
}

// Objects are created in `world` before the collected problems are known, so when this throws for
// them the world already holds what could be built. Only an unreadable file throws before anything
// is created.
void SceneFiles::build(World& world, const std::string& name) {
  std::filesystem::path file = sceneFile(name);
  json doc;
  try {
    doc = readJson(file);
  } catch (const Problem& e) {
    throw std::runtime_error(e.what());
  }
  Builder builder(world, *this, file);
  auto added = addedObjects_.find(name);
  if (added != addedObjects_.end())
    builder.buildScene(doc, &added->second.objects, added->second.where);
  else
    builder.buildScene(doc);
  if (!builder.problems().empty()) throw std::runtime_error(joinProblems(builder.problems()));
}

void SceneFiles::setAddedObjects(const std::string& name, nlohmann::json objects,
                                 std::string where) {
  // Anything but a non-empty list removes the scene's additions. Stored values are therefore known
  // to be arrays, and buildScene loops over them without checking.
  if (!objects.is_array() || objects.empty()) {
    addedObjects_.erase(name);
    return;
  }
  addedObjects_[name] = {std::move(objects), std::move(where)};
}

// Builds into a temporary world and returns the problems, empty when there are none; an unreadable
// file gives a list of one. It looks at the file alone, without the objects from setAddedObjects.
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
    // Noted before the test, so `tried` lists each folder looked at, in order, for findDataDir's
    // error message.
    search.tried.push_back(dir);
    return std::filesystem::is_directory(dir / "scenes", ec);
  };
  // An empty value counts as not set, and the search goes on to the other places.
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
  // With a build folder /b, the executable /b/src/game gives "src/game" and is inside;
  // /usr/bin/game gives "../usr/bin/game" and is not. The result is empty when the two paths
  // cannot be related, which counts as outside.
  const std::filesystem::path within = executable.lexically_normal().lexically_relative(build);
  const bool inBuildTree = executable.empty() || (!within.empty() && *within.begin() != "..");
  if (inBuildTree && holdsScenes(FC_SOURCE_DATA_DIR)) search.found = FC_SOURCE_DATA_DIR;
  return search;
}

std::filesystem::path findDataDir() {
  std::filesystem::path executable;
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink returns the length and writes no terminator, so the path is taken from exactly n
  // bytes. On failure n is -1 and `executable` stays empty, which searchDataDir treats as unknown.
  if (n > 0) executable.assign(buf, buf + n);
  DataDirSearch search = searchDataDir(executable, std::getenv("FOURCORNERS_ASSETS"));
  if (search.found) return *search.found;
  std::string tried;
  for (const auto& dir : search.tried) tried += (tried.empty() ? "" : ", ") + dir.string();
  throw std::runtime_error("no game data (a folder with scenes/ in it) at " + tried +
                           "; set FOURCORNERS_ASSETS to the folder that holds it");
}

}  // namespace engine
