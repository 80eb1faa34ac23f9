/*
 * Fills and runs the player's list of custom levels: rows are built from the level library, one
 * row can be picked, and the picked level can be edited, played, shared or deleted. refresh() is
 * the centre: it re-reads the library and redraws rows, page controls and action buttons from
 * picked_ and page_, so code that changes either one calls it afterwards. Actions load the level
 * again by its id, since the entries hold display text and no level data. Opening a level passes
 * through EditorSession before the scene changes, and EditorScreenFlags::showMyLevels carries the
 * wish to reopen the list across scenes.
 */
#include "game/editor_screens/my_levels_panel.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/scene/scene_files.h"
#include "engine/ui/ui.h"
#include "game/editor/builtin_copy.h"
#include "game/editor/custom_play.h"
#include "game/editor/editor_document.h"
#include "game/editor/level_library.h"
#include "game/editor/share_code.h"
#include "game/editor/editor_session.h"
#include "game/editor_screens/editor_screen_flags.h"
#include "game/editor_screens/text_entry.h"

namespace game {
namespace {

using engine::GameObject;

// Row backgrounds for a normal, a picked and an unreadable level; kInk is the dark text used on
// the bright picked row, where the other rows have white text.
const engine::Color kRow{0.122f, 0.231f, 0.388f, 1};
const engine::Color kPicked{0.976f, 0.659f, 0.145f, 1};
const engine::Color kBroken{0.35f, 0.20f, 0.22f, 1};
const engine::Color kInk{0.055f, 0.094f, 0.188f, 1};

// An unset reference or an object without a Text is skipped silently, so a scene may leave out a
// label without breaking the panel.
void setText(const engine::Ref<GameObject>& ref, const std::string& text) {
  if (GameObject* o = ref.get())
    if (auto* t = o->findComponent<engine::Text>()) t->text = text;
}

void setShown(const engine::Ref<GameObject>& ref, bool shown) {
  if (GameObject* o = ref.get()) o->setActive(shown);
}

// A long code broken into lines, so it fits its box.
std::string wrapped(const std::string& code, size_t width) {
  // The width must be above zero, or the loop would never advance. With 150 characters and a width
  // of 72 the lines hold 72, 72 and 6, with no line break at the end.
  std::string out;
  for (size_t i = 0; i < code.size(); i += width) {
    if (!out.empty()) out += '\n';
    out += code.substr(i, width);
  }
  return out;
}

// Gives for example "12 pieces, 90 s, best 1 star"; the last part is left out while the level has
// no stored best result.
std::string detailOf(const CustomLevel& level, const std::optional<CustomBest>& best) {
  std::string d = std::to_string(level.pieces.size()) + " pieces, " +
                  std::to_string(level.timeLimit) + " s";
  if (best)
    d += ", best " + std::to_string(best->stars) + (best->stars == 1 ? " star" : " stars");
  return d;
}

}  // namespace

void MyLevelsPanel::reflect(engine::ClassBuilder<MyLevelsPanel>& c) {
  c.field("panel", &MyLevelsPanel::panel)
      .field("list", &MyLevelsPanel::list)
      .field("empty", &MyLevelsPanel::empty)
      .field("page", &MyLevelsPanel::page)
      .field("previous", &MyLevelsPanel::previous)
      .field("next", &MyLevelsPanel::next)
      .field("status", &MyLevelsPanel::status)
      .field("newDialog", &MyLevelsPanel::newDialog)
      .field("confirmDialog", &MyLevelsPanel::confirmDialog)
      .field("confirmMessage", &MyLevelsPanel::confirmMessage)
      .field("shareDialog", &MyLevelsPanel::shareDialog)
      .field("shareCode", &MyLevelsPanel::shareCode)
      .field("shareMessage", &MyLevelsPanel::shareMessage)
      .field("importDialog", &MyLevelsPanel::importDialog)
      .field("importField", &MyLevelsPanel::importField)
      .field("importMessage", &MyLevelsPanel::importMessage)
      .field("actions", &MyLevelsPanel::actions)
      .field("loading", &MyLevelsPanel::loading)
      .field("rowsPerPage", &MyLevelsPanel::rowsPerPage)
      .field("editorScene", &MyLevelsPanel::editorScene)
      .operation("open", &MyLevelsPanel::open)
      .operation("close", &MyLevelsPanel::close)
      .operation("previousPage", &MyLevelsPanel::previousPage)
      .operation("nextPage", &MyLevelsPanel::nextPage)
      .operation("openNew", &MyLevelsPanel::openNew)
      .operation("closeNew", &MyLevelsPanel::closeNew)
      .operation("newBlank", &MyLevelsPanel::newBlank)
      .operation("copyLevel1", &MyLevelsPanel::copyLevel1)
      .operation("copyLevel2", &MyLevelsPanel::copyLevel2)
      .operation("copyLevel3", &MyLevelsPanel::copyLevel3)
      .operation("copyLevel4", &MyLevelsPanel::copyLevel4)
      .operation("copyLevel5", &MyLevelsPanel::copyLevel5)
      .operation("copyLevel6", &MyLevelsPanel::copyLevel6)
      .operation("copyLevel7", &MyLevelsPanel::copyLevel7)
      .operation("copyLevel8", &MyLevelsPanel::copyLevel8)
      .operation("copyLevel9", &MyLevelsPanel::copyLevel9)
      .operation("copyLevel10", &MyLevelsPanel::copyLevel10)
      .operation("edit", &MyLevelsPanel::edit)
      .operation("play", &MyLevelsPanel::play)
      .operation("askDelete", &MyLevelsPanel::askDelete)
      .operation("confirmDelete", &MyLevelsPanel::confirmDelete)
      .operation("cancelDelete", &MyLevelsPanel::cancelDelete)
      .operation("share", &MyLevelsPanel::share)
      .operation("copyShareCode", &MyLevelsPanel::copyShareCode)
      .operation("closeShare", &MyLevelsPanel::closeShare)
      .operation("openImport", &MyLevelsPanel::openImport)
      .operation("closeImport", &MyLevelsPanel::closeImport)
      .operation("importFromClipboard", &MyLevelsPanel::importFromClipboard)
      .operation("importTyped", &MyLevelsPanel::importTyped);
}

// Submitting the text field takes the same path as the importTyped operation. The callback keeps a
// plain pointer to this panel, so it must not be called after the panel is gone.
void MyLevelsPanel::start() {
  if (GameObject* field = importField.get())
    if (auto* entry = field->findComponent<TextEntry>())
      entry->submitted = [this](const std::string&) { importTyped(); };
  // Back from the editor or from a level of the list: My levels again. A restart only passes
  // through (the loading panel is up); the flag waits for the way back after it.
  const GameObject* loadingPanel = loading.get();
  // Returns before the flag is read, so the flag stays set for the next start.
  if (loadingPanel && loadingPanel->activeSelf()) return;
  if (EditorScreenFlags::showMyLevels) {
    // Cleared before opening, so the list opens once per request and not on each later visit to
    // the screen.
    EditorScreenFlags::showMyLevels = 0;
    open();
  }
}

void MyLevelsPanel::open() {
  setShown(panel, true);
  refresh();
}

void MyLevelsPanel::close() {
  setShown(panel, false);
}

void MyLevelsPanel::say(const std::string& message) {
  setText(status, message);
}

// Loads every level of the library on each call, even for a pick or a page turn, so changed files
// show up at once. The order matters: entries first, then the page and the pick are corrected
// against them, then the rows and buttons are drawn from the corrected values.
void MyLevelsPanel::refresh() {
  LevelLibrary& library = LevelLibrary::of(world());
  entries_.clear();
  for (const std::string& id : library.ids()) {
    Entry e;
    e.id = id;
    LevelRead read = library.load(id);
    if (read.level) {
      e.readable = true;
      e.name = read.level->name;
      e.detail = detailOf(*read.level, library.best(id));
    } else {
      // With no level to take a name from, the id stands in for it, and readable keeps its default
      // of false.
      e.name = id;
      e.detail = "cannot be read: " + read.error;
    }
    entries_.push_back(std::move(e));
  }
  // A rowsPerPage of zero or less counts as one, which keeps the division below valid.
  const size_t perPage = static_cast<size_t>(std::max<int32_t>(1, rowsPerPage));
  // Rounds up: 13 entries at 6 a page give (13 + 5) / 6 = 3 pages. An empty list still counts as
  // one page, so pages - 1 cannot wrap below zero.
  const size_t pages = std::max<size_t>(1, (entries_.size() + perPage - 1) / perPage);
  // Pulls the page back after a step past the end, or after a delete has emptied the last page.
  page_ = std::min(page_, pages - 1);
  // Forgets a pick whose level is no longer in the library. A pick on another page is kept,
  // because the search covers all entries.
  if (std::none_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == picked_; }))
    picked_.clear();

  GameObject* holder = list.get();
  if (holder) {
    engine::World& w = world();
    const float rowH = 64, gap = 6;
    for (size_t r = 0; r < perPage; ++r) {
      // Row objects are made once and reused by later refreshes. As r rises by one, the new row
      // always lands at index r of rows_.
      if (r >= rows_.size()) {
        GameObject& row = w.createObject("Row" + std::to_string(r + 1), holder);
        auto& rect = row.addComponent<engine::UiRect>();
        rect.anchorMin = rect.anchorMax = {0.5f, 1};
        // The rows are 70 apart: the offsets run -32, -102, -172 and so on, down from the top of
        // the list.
        rect.offset = {0, -rowH / 2 - (rowH + gap) * static_cast<float>(r)};
        rect.size = {680, rowH};
        auto& img = row.addComponent<engine::Image>();
        img.shape = "rounded";
        img.cornerRadius = 12;
        row.addComponent<engine::Button>();
        for (const char* part : {"Name", "Detail"}) {
          GameObject& t = w.createObject(part, &row);
          auto& tr = t.addComponent<engine::UiRect>();
          tr.anchorMin = {0, 0};
          tr.anchorMax = {1, 1};
          // Compared as a std::string, since comparing two char pointers would compare addresses
          // and not the text.
          const bool name = std::string(part) == "Name";
          tr.offset = {0, name ? 12.0f : -15.0f};
          tr.size = {-36, -34};
          auto& text = t.addComponent<engine::Text>();
          text.align = engine::Text::Align::Left;
          text.fontSize = name ? 26 : 19;
          text.bold = name;
        }
        rows_.push_back(engine::Ref<GameObject>(row));
      }
      GameObject& row = *rows_[r].get();
      const size_t index = page_ * perPage + r;
      // Hides the rows a short page leaves over. With 8 entries at 6 a page, the second page fills
      // two rows with entries 6 and 7 and hides the other four.
      row.setActive(index < entries_.size());
      if (index >= entries_.size()) continue;
      const Entry& e = entries_[index];
      const bool picked = e.id == picked_;
      // The pick wins over the broken colour, so an unreadable level also shows that it is picked.
      row.findComponent<engine::Image>()->color = picked ? kPicked : e.readable ? kRow : kBroken;
      // The id is captured by value because entries_ is rebuilt by each refresh, and a reference
      // into it would dangle by the time the row is pressed.
      row.findComponent<engine::Button>()->pressed = [this, id = e.id] { pick(id); };
      for (GameObject* c : row.children())
        if (auto* t = c->findComponent<engine::Text>()) {
          t->text = c->name() == "Name" ? e.name : e.detail;
          t->color = picked ? kInk : engine::Color{1, 1, 1, c->name() == "Name" ? 1.0f : 0.75f};
        }
    }
  }
  setShown(empty, entries_.empty());
  setShown(previous, pages > 1);
  setShown(next, pages > 1);
  // Page numbers count from 0 here, so on the first of two pages previous is unusable and next is
  // usable.
  for (auto [ref, usable] : {std::pair{&previous, page_ > 0}, std::pair{&next, page_ + 1 < pages}})
    if (GameObject* b = ref->get())
      if (auto* button = b->findComponent<engine::Button>()) button->setUsable(usable);
  setText(page, pages > 1 ? "page " + std::to_string(page_ + 1) + " of " + std::to_string(pages)
                          : "");
  // Points into entries_, so it is valid just until the next refresh and is not stored.
  const Entry* chosen = nullptr;
  for (const Entry& e : entries_)
    if (e.id == picked_) chosen = &e;
  // With nothing picked all actions are unusable. With four actions and an unreadable pick, only
  // index 3 is usable, so the delete button has to stay last in the scene's list.
  for (size_t i = 0; i < actions.size(); ++i)
    if (GameObject* b = actions[i].get())
      if (auto* button = b->findComponent<engine::Button>())
        // A file that cannot be read can still be deleted (the last of the actions).
        button->setUsable(chosen && (chosen->readable || i + 1 == actions.size()));
}

void MyLevelsPanel::pick(const std::string& id) {
  // Copied before the refresh, because the refresh replaces the row handlers and id may refer to a
  // string held by one of them.
  picked_ = id;
  refresh();
}

void MyLevelsPanel::previousPage() {
  if (page_ > 0) --page_;
  refresh();
}

void MyLevelsPanel::nextPage() {
  // Needs no upper check here, as refresh() limits the page to the last one.
  ++page_;
  refresh();
}

void MyLevelsPanel::openNew() {
  setShown(newDialog, true);
}

void MyLevelsPanel::closeNew() {
  setShown(newDialog, false);
}

void MyLevelsPanel::openInEditor(const CustomLevel& level, const std::string& id) {
  // The document goes into the session before the scene is loaded, since the load passes nothing
  // but the scene's name. Levels that do not come from the library are given an empty id.
  EditorSession::of(world()).open(EditorDocument(level, id));
  world().loadScene(editorScene);
}

void MyLevelsPanel::newBlank() {
  openInEditor(newCustomLevel(), "");
}

void MyLevelsPanel::copyBuiltIn(int level) {
  // The cast gives null when the scenes do not come from a SceneFiles source; without one there is
  // no data folder to read the built-in level from.
  auto* files = dynamic_cast<engine::SceneFiles*>(world().sceneSource());
  if (!files) {
    say("The built-in levels cannot be read in this run.");
    return;
  }
  LevelRead read = builtInLevelAsCustom(files->dataDir(), level);
  if (!read.level) {
    closeNew();
    say(read.error);
    world().log().warning("Could not open level " + std::to_string(level) + " as a copy: " + read.error);
    return;
  }
  openInEditor(*read.level, "");
}

// Operations are registered as methods without arguments, so each built-in level has its own small
// method that fixes the number.
void MyLevelsPanel::copyLevel1() { copyBuiltIn(1); }
void MyLevelsPanel::copyLevel2() { copyBuiltIn(2); }
void MyLevelsPanel::copyLevel3() { copyBuiltIn(3); }
void MyLevelsPanel::copyLevel4() { copyBuiltIn(4); }
void MyLevelsPanel::copyLevel5() { copyBuiltIn(5); }
void MyLevelsPanel::copyLevel6() { copyBuiltIn(6); }
void MyLevelsPanel::copyLevel7() { copyBuiltIn(7); }
void MyLevelsPanel::copyLevel8() { copyBuiltIn(8); }
void MyLevelsPanel::copyLevel9() { copyBuiltIn(9); }
void MyLevelsPanel::copyLevel10() { copyBuiltIn(10); }

void MyLevelsPanel::edit() {
  if (picked_.empty()) return say("Pick a level first.");
  LevelRead read = LevelLibrary::of(world()).load(picked_);
  if (!read.level) return say(read.error);
  openInEditor(*read.level, picked_);
}

void MyLevelsPanel::play() {
  if (picked_.empty()) return say("Pick a level first.");
  LevelRead read = LevelLibrary::of(world()).load(picked_);
  if (!read.level) return say(read.error);
  // An empty string means that play has started; otherwise the text names the problem, and neither
  // the return scene nor the flag below is touched.
  if (std::string problem = playCustomLevel(world(), picked_, *read.level); !problem.empty()) {
    say("It cannot be played yet: " + problem + " Open it in the editor to fix it.");
    return;
  }
  CustomPlay::of(world()).setReturnScene("levelselection");
  // The driving screen's way out comes back here: to this list, not the built-in grid.
  EditorScreenFlags::showMyLevels = 1;
}

void MyLevelsPanel::askDelete() {
  if (picked_.empty()) return say("Pick a level first.");
  // The id is the fallback name, so the question can also be asked for a level that cannot be
  // read.
  std::string name = picked_;
  for (const Entry& e : entries_)
    if (e.id == picked_ && e.readable) name = e.name;
  setText(confirmMessage, name + ": this level and its best result will be gone for good.");
  setShown(confirmDialog, true);
}

void MyLevelsPanel::confirmDelete() {
  setShown(confirmDialog, false);
  if (picked_.empty()) return;
  if (std::string error = LevelLibrary::of(world()).remove(picked_); !error.empty()) {
    say("Not deleted: " + error);
  } else {
    say("Deleted.");
    // The pick is cleared on success alone; after a failure the level stays picked and the delete
    // can be tried again.
    picked_.clear();
  }
  refresh();
}

void MyLevelsPanel::cancelDelete() {
  setShown(confirmDialog, false);
}

void MyLevelsPanel::share() {
  if (picked_.empty()) return say("Pick a level first.");
  LevelRead read = LevelLibrary::of(world()).load(picked_);
  if (!read.level) return say(read.error);
  // Problems stop the share before a code is made, so lastCode_ keeps its earlier value. The
  // message names the first problem even when there are several.
  if (std::vector<LevelProblem> problems = checkLevel(*read.level); !problems.empty())
    return say("It cannot be shared yet: " + problems.front().message);
  // Two forms are used: the unbroken code is kept for the clipboard, and the shown text gets a
  // line break after every 72 characters.
  lastCode_ = encodeShareCode(*read.level);
  setText(shareCode, wrapped(lastCode_, 72));
  setShown(shareDialog, true);
  copyShareCode();
}

void MyLevelsPanel::copyShareCode() {
  // Copies the code kept by the last share() without encoding again, so a repeated press gives the
  // same text. The count in the message is that of the unbroken code.
  const bool copied = world().device().setClipboardText(lastCode_);
  setText(shareMessage, copied ? "Copied to the clipboard (" + std::to_string(lastCode_.size()) +
                                     " characters): paste it into a chat."
                               : "Could not reach the clipboard: copy the code by hand.");
}

void MyLevelsPanel::closeShare() {
  setShown(shareDialog, false);
}

void MyLevelsPanel::openImport() {
  // Clears the message and the code of an earlier attempt, so neither appears beside the new one.
  setText(importMessage, "");
  if (GameObject* field = importField.get())
    if (auto* entry = field->findComponent<TextEntry>()) {
      entry->setValue("");
      entry->focus();
    }
  setShown(importDialog, true);
}

void MyLevelsPanel::closeImport() {
  setShown(importDialog, false);
}

void MyLevelsPanel::importFromClipboard() {
  const std::string code = world().device().clipboardText();
  if (code.empty()) {
    setText(importMessage, "The clipboard holds no text. Copy a share code first.");
    return;
  }
  // The code is also put into the field, so after a failure the player can see it, correct it and
  // submit it. The import itself uses the clipboard text and works without the field.
  if (GameObject* field = importField.get())
    if (auto* entry = field->findComponent<TextEntry>()) entry->setValue(code);
  importCode(code);
}

void MyLevelsPanel::importTyped() {
  std::string code;
  if (GameObject* field = importField.get())
    if (auto* entry = field->findComponent<TextEntry>()) code = entry->value();
  if (code.empty()) {
    setText(importMessage, "Paste or type a share code into the field first.");
    return;
  }
  importCode(code);
}

// Decodes first and saves second, so a bad code never reaches the library. On either failure the
// dialog stays open with the reason in it, and the list and the pick are unchanged.
bool MyLevelsPanel::importCode(const std::string& code) {
  ShareCodeRead read = decodeShareCode(code);
  if (!read.level) {
    setText(importMessage, "That code cannot be used: " + read.error);
    return false;
  }
  LevelLibrary& library = LevelLibrary::of(world());
  const std::string id = library.freeIdFor(read.level->name);
  if (std::string error = library.save(id, *read.level); !error.empty()) {
    setText(importMessage, "Not imported: " + error);
    return false;
  }
  closeImport();
  // Set before the refresh, so the new level is drawn as picked and its actions become usable. The
  // page is not changed, so the new row may be on another one.
  picked_ = id;
  refresh();
  say("Imported: " + read.level->name + ".");
  return true;
}

}  // namespace game
