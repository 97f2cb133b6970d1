#include "app/controls.h"

#include <array>

namespace app {
namespace {

using enum Control;
using enum Kind;
using pricelist::Caption;
using pricelist::Field;
using pricelist::Program;
using pricelist::Table;

// Each row: the control, its name, kind, group box, place (relative to the group box), size, text,
// notes, the work-sheet element shown, and what the control does. Field texts and captions come
// from the work sheet, so those rows carry no text. 按钮6 and 按钮11 have no command: a click on
// either does nothing.
constexpr ControlRow rows[controlCount] = {
    // The top band.
    {tutorialLink, "超级链接框1", link, {}, {8, 8}, {160, 24}, "点击进入查看使用教程", bold, {}, Opens{{PRICELIST_TUTORIAL_URL, ShippedPage::tutorial}}},
    {folderGroup, "分组框2", groupBox, {}, {8, 46}, {568, 98},
     "请点击选择文件夹，找到要做报价单的文件夹后，点确定，稍微等待一会，直到提示完成！", bold, {}, {}},
    {folderField, "编辑框_目录名称", edit, folderGroup, {8, 18}, {424, 30}, nullptr, 0, Field::folderField, EditsField{}},
    {pickFolderButton, "按钮10", button, folderGroup, {440, 18}, {120, 29}, "选择图片文件夹", 0, {}, Runs{&Program::build, true}},
    {onlyPicturesNote, "标签7", label, folderGroup, {8, 56}, {416, 32}, "注意：文件夹中必须都是图片，无其他文件！", red, {}, {}},
    {fileCountCaption, "标签2", label, folderGroup, {232, 58}, {200, 24}, nullptr, centred, Caption::fileCountCaption, {}},
    // Stands inside the frame of 分组框2, below 按钮10, but belongs to the window.
    {openFolderButton, "按钮7", button, {}, {448, 104}, {120, 29}, "打开文件夹", 0, {}, Runs{&Program::openFolder}},
    {settingsGroup, "分组框7", groupBox, {}, {584, 8}, {120, 64}, "参数设置", 0, {}, {}},
    {widthLabel, "标签8", label, settingsGroup, {8, 24}, {48, 32}, "图片宽度", 0, {}, {}},
    {imageWidth, "编辑框10", edit, settingsGroup, {64, 24}, {48, 32}, nullptr, 0, Field::imageWidth, EditsField{}},
    {shopSiteLink, "超级链接框2", link, {}, {584, 73}, {120, 32}, "Tolvern团购网", bold, {}, Opens{{PRICELIST_SITE_URL, ShippedPage::about}}},
    {ownSiteLink, "超级链接框3", link, {}, {584, 104}, {120, 32}, "Tolvern人自己的网站", bold, {}, Opens{{PRICELIST_SITE_URL, ShippedPage::about}}},

    // Outside the top band, on the window itself.
    {rowHeadTemplate, "编辑框7", edit, {}, {864, 16}, {144, 64}, nullptr, 0, Field::rowHeadTemplate, EditsField{}},
    {widthAttributeText, "编辑框9", edit, {}, {864, 88}, {144, 40}, nullptr, 0, Field::widthAttributeText, EditsField{}},
    {rowTailTemplate, "编辑框8", edit, {}, {864, 160}, {144, 64}, nullptr, 0, Field::rowTailTemplate, EditsField{}},
    {headerTemplate, "编辑框6", edit, {}, {1183, 24}, {152, 56}, nullptr, 0, Field::headerTemplate, EditsField{}},
    {lastRow, "编辑框5", edit, {}, {1184, 85}, {152, 64}, nullptr, 0, Field::lastRow, EditsField{}},
    {footerTemplate, "编辑框2", edit, {}, {1184, 157}, {152, 72}, nullptr, 0, Field::footerTemplate, EditsField{}},
    {rowBuffer, "编辑框4", edit, {}, {984, 227}, {184, 202}, nullptr, 0, Field::rowBuffer, EditsField{}},
    {clearAllButton, "按钮5", button, {}, {592, 263}, {152, 25}, "清空所有，重新开始", 0, {}, Runs{&Program::clearAll}},
    {editionLabel, "标签5", label, {}, {884, 320}, {80, 32}, "2014年版", 0, {}, {}},
    {copyButton, "按钮1", button, {}, {880, 361}, {88, 41}, "↑复制", bold, {}, Runs{&Program::copy}},
    {stepThreeButton, "按钮4", button, {}, {501, 387}, {72, 24}, "←确定3/4", 0, {}, Runs{&Program::stepThree}},
    {emptyLabel, "标签6", label, {}, {1056, 552}, {88, 24}, "", 0, {}, {}},
    {addressTable, "超级列表框1", listView, {}, {632, 648}, {208, 232}, nullptr, 0, Table::addressTable, {}},

    // Outer group boxes, each followed by its controls.
    {codeGroup, "分组框3", groupBox, {}, {8, 150}, {568, 264}, "第三步：输入需要替换的代码", bold, {}, {}},
    {codeText, "编辑框3", edit, codeGroup, {8, 24}, {552, 192}, nullptr, verticalScrollBar, Field::codeText, EditsField{}},
    {codeNote, "标签4", label, codeGroup, {8, 219}, {552, 37},
     "注意：PS切片保存时要用数字，例如“1.html”。如果是从DW中复制的代码，其中存在文字，请一定先复制到 txt "
     "文本中，再复制到左侧框子里，否则会出现乱码，如果其中不存在文字，则不需要.“分隔符”图片无法替换，需要自行"
     "替换，特提示！",
     red | wraps, {}, {}},

    {prefixGroup, "分组框6", groupBox, {}, {8, 421}, {472, 97}, "第四步：输入文件夹中图片前的统一内容", bold, {}, {}},
    {prefixField, "编辑框_目录名称1", edit, prefixGroup, {8, 18}, {368, 30}, nullptr, 0, Field::prefixField, EditsField{}},
    {applyReplacementsButton, "按钮3", button, prefixGroup, {382, 19}, {72, 24}, "←确定4/4", 0, {}, Runs{&Program::applyReplacements}},
    {echoCaption, "标签3", label, prefixGroup, {14, 50}, {362, 24}, nullptr, centred, Caption::echoCaption, {}},
    // Lies beyond the right edge of its group box.
    {idleStepFourButton, "按钮6", button, prefixGroup, {486, 67}, {72, 24}, "←确定4/4", 0, {}, {}},

    {addressGroup, "分组框1", groupBox, {}, {888, 430}, {384, 264}, "第一步：黏贴需要替换的图片空间网址", bold, {}, {}},
    {placeholderList, "编辑框1", edit, addressGroup, {8, 24}, {368, 192}, nullptr, verticalScrollBar, Field::placeholderList, EditsField{}},
    {lineCountCaption, "标签1", label, addressGroup, {96, 224}, {200, 24}, nullptr, centred, Caption::lineCountCaption, {}},
    {loadAddressesButton, "按钮2", button, addressGroup, {304, 224}, {72, 24}, "←确定1/4", 0, {}, Runs{&Program::loadAddresses}},

    {fileGroup, "分组框4", groupBox, {}, {-8, 640}, {232, 327}, "", 0, {}, {}},
    {folderLabel, "标签12", label, fileGroup, {8, 24}, {32, 32}, "目录：", 0, {}, {}},
    {sameNamesNote, "标签13", label, fileGroup, {8, 103}, {216, 32}, "注意文件夹中图片必须与空间图片名相同", red, {}, {}},
    {fileTable, "超级列表框2", listView, fileGroup, {8, 158}, {216, 161}, nullptr, 0, Table::fileTable, {}},

    {pairingGroup, "分组框5", groupBox, {}, {256, 640}, {364, 327}, "", 0, {}, {}},
    {idleLookUpButton, "按钮11", button, pairingGroup, {16, 24}, {340, 32}, "4.查看在本地文件夹的图片，在淘宝相册中对应的网址",
     bold, {}, {}},
    {duplicatesHint, "标签15", label, pairingGroup, {20, 63}, {336, 48},
     "提示：如果图片对应的地址不同，请查看在相册中是否有重复的\r\n\r\n名称，请点击“查看图片”检查。", wraps, {}, {}},
    {viewPicturesLabel, "标签19", label, pairingGroup, {292, 111}, {56, 24}, "查看图片", 0, {}, {}},
    {pairingTable, "超级列表框3", listView, pairingGroup, {0, 160}, {356, 159}, nullptr, 0, Table::pairingTable, {}},

    // Beyond the design: in the top band above 分组框2, in the column of 按钮10 and 按钮7.
    {picturesButton, "按钮_生成报价单图片", button, {}, {448, 12}, {120, 29}, "生成报价单图片", 0, {}, MakesPictures{}},
};

constexpr bool rowsInOrder() {
  for (std::size_t i = 0; i < controlCount; ++i)
    if (static_cast<std::size_t>(rows[i].id) != i) return false;
  return true;
}
static_assert(rowsInOrder(), "the table is indexed by Control");

// What a control does goes with its kind: a command only on a button, a target only on a link,
// typing into a field only in an edit box, and every edit box shows a field.
constexpr bool doesFitsKind(const ControlRow& row) {
  if (const Runs* runs = std::get_if<Runs>(&row.does)) return row.kind == button && runs->command;
  if (std::holds_alternative<Opens>(row.does)) return row.kind == link;
  if (std::holds_alternative<MakesPictures>(row.does)) return row.kind == button;
  if (std::holds_alternative<EditsField>(row.does))
    return row.kind == edit && std::holds_alternative<Field>(row.shows);
  return row.kind != edit && row.kind != link;
}
constexpr bool everyRowFits() {
  for (const ControlRow& row : rows)
    if (!doesFitsKind(row)) return false;
  return true;
}
static_assert(everyRowFits(), "a row's kind and what it does disagree");

// The control of each work-sheet element, found when compiled; -1 until found.
template <class Element, std::size_t count>
constexpr std::array<int, count> showing() {
  std::array<int, count> found{};
  found.fill(-1);
  for (const ControlRow& row : rows)
    if (std::holds_alternative<Element>(row.shows)) {
      int& slot = found[static_cast<std::size_t>(*std::get_if<Element>(&row.shows))];
      slot = slot == -1 ? static_cast<int>(row.id) : -2;  // -2: shown twice
    }
  return found;
}
template <std::size_t count>
constexpr bool eachShownOnce(const std::array<int, count>& found) {
  for (int c : found)
    if (c < 0) return false;
  return true;
}
constexpr auto fieldControls = showing<Field, pricelist::fieldCount>();
constexpr auto captionControls = showing<Caption, pricelist::captionCount>();
constexpr auto tableControls = showing<Table, pricelist::tableCount>();
static_assert(eachShownOnce(fieldControls), "every field has exactly one control");
static_assert(eachShownOnce(captionControls), "every caption has exactly one control");
static_assert(eachShownOnce(tableControls), "every table has exactly one control");

}  // namespace

std::span<const ControlRow> controlRows() { return rows; }

const ControlRow& controlRow(Control c) { return rows[static_cast<std::size_t>(c)]; }

Point placeInWindow(Control c) {
  const ControlRow& row = controlRow(c);
  if (!row.in) return row.place;
  Point corner = controlRow(*row.in).place;
  return {corner.x + row.place.x, corner.y + row.place.y};
}

Control controlOf(Field f) { return static_cast<Control>(fieldControls[static_cast<std::size_t>(f)]); }
Control controlOf(Caption c) { return static_cast<Control>(captionControls[static_cast<std::size_t>(c)]); }
Control controlOf(Table t) { return static_cast<Control>(tableControls[static_cast<std::size_t>(t)]); }

std::optional<Control> controlOfId(int id) {
  int index = id - firstControlId;
  if (index < 0 || index >= static_cast<int>(controlCount)) return std::nullopt;
  return static_cast<Control>(index);
}

}  // namespace app
