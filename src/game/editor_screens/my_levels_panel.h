// "My levels" on the level selection: the player's own levels (LevelLibrary), a page of rows
// at a time, and what can be done with the one picked:
//   NEW     an empty yard or a copy of a built-in level, opened in the editor
//   EDIT    opens it in the editor
//   PLAY    plays it on the driving screen (its best result is kept beside it)
//   SHARE   copies its code to the clipboard and shows it
//   DELETE  asks first, then deletes the file and its best result
//   IMPORT  a code from the clipboard or typed into a field; a bad code shows the decoder's
//           message and changes nothing
// A level file that cannot be read is listed with its problem and can only be deleted; the
// file is never rewritten by the list.
//
// Rows are made in code under `list`, named Row1..RowN from the top of the page, so scripts
// press them; every other control is a button of the scene calling the operations below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace game {

struct CustomLevel;

class MyLevelsPanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> panel;           // the dialog, shown by open
  engine::Ref<engine::GameObject> list;            // where the rows are made
  engine::Ref<engine::GameObject> empty;           // shown when there are no levels
  engine::Ref<engine::GameObject> page;            // Text: "page 1 of 2"
  engine::Ref<engine::GameObject> previous;        // the page buttons: shown with more pages
  engine::Ref<engine::GameObject> next;
  engine::Ref<engine::GameObject> status;          // Text: the last action's message
  engine::Ref<engine::GameObject> newDialog;
  engine::Ref<engine::GameObject> confirmDialog;
  engine::Ref<engine::GameObject> confirmMessage;  // Text
  engine::Ref<engine::GameObject> shareDialog;
  engine::Ref<engine::GameObject> shareCode;       // Text
  engine::Ref<engine::GameObject> shareMessage;    // Text
  engine::Ref<engine::GameObject> importDialog;
  engine::Ref<engine::GameObject> importField;     // a TextEntry
  engine::Ref<engine::GameObject> importMessage;   // Text
  // The buttons that need a picked level (edit, play, share, delete): usable only with one.
  std::vector<engine::Ref<engine::GameObject>> actions;
  // The level selection's loading panel: shown at start-up when a restart passes through on
  // its way back to the driving screen, which is no time to open the list.
  engine::Ref<engine::GameObject> loading;
  int32_t rowsPerPage = 6;
  std::string editorScene = "leveleditor";

  void open();
  void close();
  void previousPage();
  void nextPage();
  void openNew();
  void closeNew();
  void newBlank();
  void copyLevel1();
  void copyLevel2();
  void copyLevel3();
  void copyLevel4();
  void copyLevel5();
  void copyLevel6();
  void copyLevel7();
  void copyLevel8();
  void copyLevel9();
  void copyLevel10();
  void edit();
  void play();
  void askDelete();
  void confirmDelete();
  void cancelDelete();
  void share();
  void copyShareCode();
  void closeShare();
  void openImport();
  void closeImport();
  void importFromClipboard();
  void importTyped();

  // The id of the picked level, "" when none is.
  const std::string& picked() const { return picked_; }
  void pick(const std::string& id);

  static void reflect(engine::ClassBuilder<MyLevelsPanel>& c);

 private:
  void start() override;
  void refresh();
  void say(const std::string& message);
  void copyBuiltIn(int level);
  void openInEditor(const CustomLevel& level, const std::string& id);
  bool importCode(const std::string& code);

  struct Entry {
    std::string id;
    std::string name;   // the level's name, or the file's problem
    bool readable = false;
    std::string detail;  // pieces, time limit and best result
  };
  std::vector<Entry> entries_;
  std::vector<engine::Ref<engine::GameObject>> rows_;
  std::string picked_;
  size_t page_ = 0;
  std::string lastCode_;
};

}  // namespace game
