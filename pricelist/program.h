// The commands and reactions of the main window, over the work sheet and the platform seam.
#pragma once

#include "pricelist/earlier/keep.h"
#include "pricelist/platform.h"
#include "pricelist/worksheet.h"

namespace pricelist {

class Program {
 public:
  explicit Program(Platform& platform);  // wires the three field reactions

  WorkSheet& sheet() { return sheet_; }
  const WorkSheet& sheet() const { return sheet_; }

  // Commands, one per button.
  void build();               // 按钮10
  // The build for a folder the user named another way (dropped on the window): everything the
  // build does once the folder dialog has given its path.
  void buildFolder(const Text& folder);
  // The build for the folder of a dropped file, once the user has agreed: a picture dragged from
  // the Desktop names that folder only by the way, and every file there would become a row.
  void buildFolderOfFile(const Text& folder);
  void loadAddresses();       // 按钮2
  void stepThree() {}         // 按钮4: does nothing
  void applyReplacements();   // 按钮3
  void clearAll();            // 按钮5
  void copy();                // 按钮1
  void openFolder();          // 按钮7

 private:
  // Reactions.
  void listFolder();  // 编辑框_目录名称 changed
  void countLines();  // 编辑框1 changed
  void echoPrefix();  // 编辑框_目录名称1 changed

  std::vector<Text> pictureHeights();
  void generationPass(const std::vector<Text>& heights);
  void reportFailure(WriteFailure failure, const EarlierPage& earlier, Replacing& replacing, const Text& shownPath,
                     const Text& displacedSaid);
  bool widthIsUsable();

  Platform& platform_;
  WorkSheet sheet_;
};

}  // namespace pricelist
