#include "app/controls.h"

#include <array>

#include "pricelist/gbk_literals.h"

namespace app {
namespace {

using enum Control;
using enum Kind;
using pricelist::Caption;
using pricelist::Field;
using pricelist::Program;
using pricelist::Table;
using namespace pricelist::literals;

// Each row: the control, its name, kind, group box, place (relative to the group box), size, text,
// notes, the work-sheet element shown, and what the control does. Field texts and captions come
// from the work sheet, so those rows carry no text. 按钮6 and 按钮11 have no command: a click on
// either does nothing.
constexpr ControlRow rows[controlCount] = {
    // The top band.
    {tutorialLink, u8"超级链接框1"_gbk.data(), link, {}, {8, 8}, {160, 24}, u8"点击进入查看使用教程"_gbk.data(), bold, {}, Opens{{PRICELIST_TUTORIAL_URL, ShippedPage::tutorial}}},
    {folderGroup, u8"分组框2"_gbk.data(), groupBox, {}, {8, 46}, {568, 98},
     u8"请点击选择文件夹，找到要做报价单的文件夹后，点确定，稍微等待一会，直到提示完成！"_gbk.data(), bold, {}, {}},
    {folderField, u8"编辑框_目录名称"_gbk.data(), edit, folderGroup, {8, 18}, {424, 30}, nullptr, 0, Field::folderField, EditsField{}},
    {pickFolderButton, u8"按钮10"_gbk.data(), button, folderGroup, {440, 18}, {120, 29}, u8"选择图片文件夹"_gbk.data(), 0, {}, Runs{&Program::build, true}},
    {onlyPicturesNote, u8"标签7"_gbk.data(), label, folderGroup, {8, 56}, {416, 32}, u8"注意：文件夹中必须都是图片，无其他文件！"_gbk.data(), red, {}, {}},
    {fileCountCaption, u8"标签2"_gbk.data(), label, folderGroup, {232, 58}, {200, 24}, nullptr, centred, Caption::fileCountCaption, {}},
    // Stands inside the frame of 分组框2, below 按钮10, but belongs to the window.
    {openFolderButton, u8"按钮7"_gbk.data(), button, {}, {448, 104}, {120, 29}, u8"打开文件夹"_gbk.data(), 0, {}, Runs{&Program::openFolder}},
    {settingsGroup, u8"分组框7"_gbk.data(), groupBox, {}, {584, 8}, {120, 64}, u8"参数设置"_gbk.data(), 0, {}, {}},
    {widthLabel, u8"标签8"_gbk.data(), label, settingsGroup, {8, 24}, {48, 32}, u8"图片宽度"_gbk.data(), 0, {}, {}},
    {imageWidth, u8"编辑框10"_gbk.data(), edit, settingsGroup, {64, 24}, {48, 32}, nullptr, 0, Field::imageWidth, EditsField{}},
    {shopSiteLink, u8"超级链接框2"_gbk.data(), link, {}, {584, 73}, {120, 32}, u8"Tolvern团购网"_gbk.data(), bold, {}, Opens{{PRICELIST_SITE_URL, ShippedPage::about}}},
    {ownSiteLink, u8"超级链接框3"_gbk.data(), link, {}, {584, 104}, {120, 32}, u8"Tolvern人自己的网站"_gbk.data(), bold, {}, Opens{{PRICELIST_SITE_URL, ShippedPage::about}}},

    // Outside the top band, on the window itself.
    {rowHeadTemplate, u8"编辑框7"_gbk.data(), edit, {}, {864, 16}, {144, 64}, nullptr, 0, Field::rowHeadTemplate, EditsField{}},
    {widthAttributeText, u8"编辑框9"_gbk.data(), edit, {}, {864, 88}, {144, 40}, nullptr, 0, Field::widthAttributeText, EditsField{}},
    {rowTailTemplate, u8"编辑框8"_gbk.data(), edit, {}, {864, 160}, {144, 64}, nullptr, 0, Field::rowTailTemplate, EditsField{}},
    {headerTemplate, u8"编辑框6"_gbk.data(), edit, {}, {1183, 24}, {152, 56}, nullptr, 0, Field::headerTemplate, EditsField{}},
    {lastRow, u8"编辑框5"_gbk.data(), edit, {}, {1184, 85}, {152, 64}, nullptr, 0, Field::lastRow, EditsField{}},
    {footerTemplate, u8"编辑框2"_gbk.data(), edit, {}, {1184, 157}, {152, 72}, nullptr, 0, Field::footerTemplate, EditsField{}},
    {rowBuffer, u8"编辑框4"_gbk.data(), edit, {}, {984, 227}, {184, 202}, nullptr, 0, Field::rowBuffer, EditsField{}},
    {clearAllButton, u8"按钮5"_gbk.data(), button, {}, {592, 263}, {152, 25}, u8"清空所有，重新开始"_gbk.data(), 0, {}, Runs{&Program::clearAll}},
    {editionLabel, u8"标签5"_gbk.data(), label, {}, {884, 320}, {80, 32}, u8"2014年版"_gbk.data(), 0, {}, {}},
    {copyButton, u8"按钮1"_gbk.data(), button, {}, {880, 361}, {88, 41}, u8"↑复制"_gbk.data(), bold, {}, Runs{&Program::copy}},
    {stepThreeButton, u8"按钮4"_gbk.data(), button, {}, {501, 387}, {72, 24}, u8"←确定3/4"_gbk.data(), 0, {}, Runs{&Program::stepThree}},
    {emptyLabel, u8"标签6"_gbk.data(), label, {}, {1056, 552}, {88, 24}, "", 0, {}, {}},
    {addressTable, u8"超级列表框1"_gbk.data(), listView, {}, {632, 648}, {208, 232}, nullptr, 0, Table::addressTable, {}},

    // Outer group boxes, each followed by its controls.
    {codeGroup, u8"分组框3"_gbk.data(), groupBox, {}, {8, 150}, {568, 264}, u8"第三步：输入需要替换的代码"_gbk.data(), bold, {}, {}},
    {codeText, u8"编辑框3"_gbk.data(), edit, codeGroup, {8, 24}, {552, 192}, nullptr, verticalScrollBar, Field::codeText, EditsField{}},
    {codeNote, u8"标签4"_gbk.data(), label, codeGroup, {8, 219}, {552, 37},
     u8"注意：PS切片保存时要用数字，例如“1.html”。如果是从DW中复制的代码，其中存在文字，请一定先复制到 txt "
     u8"文本中，再复制到左侧框子里，否则会出现乱码，如果其中不存在文字，则不需要.“分隔符”图片无法替换，需要自行"
     u8"替换，特提示！"_gbk.data(),
     red | wraps, {}, {}},

    {prefixGroup, u8"分组框6"_gbk.data(), groupBox, {}, {8, 421}, {472, 97}, u8"第四步：输入文件夹中图片前的统一内容"_gbk.data(), bold, {}, {}},
    {prefixField, u8"编辑框_目录名称1"_gbk.data(), edit, prefixGroup, {8, 18}, {368, 30}, nullptr, 0, Field::prefixField, EditsField{}},
    {applyReplacementsButton, u8"按钮3"_gbk.data(), button, prefixGroup, {382, 19}, {72, 24}, u8"←确定4/4"_gbk.data(), 0, {}, Runs{&Program::applyReplacements}},
    {echoCaption, u8"标签3"_gbk.data(), label, prefixGroup, {14, 50}, {362, 24}, nullptr, centred, Caption::echoCaption, {}},
    // Lies beyond the right edge of its group box.
    {idleStepFourButton, u8"按钮6"_gbk.data(), button, prefixGroup, {486, 67}, {72, 24}, u8"←确定4/4"_gbk.data(), 0, {}, {}},

    {addressGroup, u8"分组框1"_gbk.data(), groupBox, {}, {888, 430}, {384, 264}, u8"第一步：黏贴需要替换的图片空间网址"_gbk.data(), bold, {}, {}},
    {placeholderList, u8"编辑框1"_gbk.data(), edit, addressGroup, {8, 24}, {368, 192}, nullptr, verticalScrollBar, Field::placeholderList, EditsField{}},
    {lineCountCaption, u8"标签1"_gbk.data(), label, addressGroup, {96, 224}, {200, 24}, nullptr, centred, Caption::lineCountCaption, {}},
    {loadAddressesButton, u8"按钮2"_gbk.data(), button, addressGroup, {304, 224}, {72, 24}, u8"←确定1/4"_gbk.data(), 0, {}, Runs{&Program::loadAddresses}},

    {fileGroup, u8"分组框4"_gbk.data(), groupBox, {}, {-8, 640}, {232, 327}, "", 0, {}, {}},
    {folderLabel, u8"标签12"_gbk.data(), label, fileGroup, {8, 24}, {32, 32}, u8"目录："_gbk.data(), 0, {}, {}},
    {sameNamesNote, u8"标签13"_gbk.data(), label, fileGroup, {8, 103}, {216, 32}, u8"注意文件夹中图片必须与空间图片名相同"_gbk.data(), red, {}, {}},
    {fileTable, u8"超级列表框2"_gbk.data(), listView, fileGroup, {8, 158}, {216, 161}, nullptr, 0, Table::fileTable, {}},

    {pairingGroup, u8"分组框5"_gbk.data(), groupBox, {}, {256, 640}, {364, 327}, "", 0, {}, {}},
    {idleLookUpButton, u8"按钮11"_gbk.data(), button, pairingGroup, {16, 24}, {340, 32}, u8"4.查看在本地文件夹的图片，在淘宝相册中对应的网址"_gbk.data(),
     bold, {}, {}},
    {duplicatesHint, u8"标签15"_gbk.data(), label, pairingGroup, {20, 63}, {336, 48},
     u8"提示：如果图片对应的地址不同，请查看在相册中是否有重复的\r\n\r\n名称，请点击“查看图片”检查。"_gbk.data(), wraps, {}, {}},
    {viewPicturesLabel, u8"标签19"_gbk.data(), label, pairingGroup, {292, 111}, {56, 24}, u8"查看图片"_gbk.data(), 0, {}, {}},
    {pairingTable, u8"超级列表框3"_gbk.data(), listView, pairingGroup, {0, 160}, {356, 159}, nullptr, 0, Table::pairingTable, {}},

    // Beyond the design: in the top band above 分组框2, in the column of 按钮10 and 按钮7.
    {picturesButton, u8"按钮_生成报价单图片"_gbk.data(), button, {}, {448, 12}, {120, 29}, u8"生成报价单图片"_gbk.data(), 0, {}, MakesPictures{}},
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
