#include "pricelist/program.h"

#include <charconv>
#include <iterator>

#include "pricelist/earlier/keep.h"
#include "pricelist/names.h"
#include "pricelist/page.h"
#include "pricelist/picture_size.h"
#include "pricelist/replace.h"
#include "pricelist/text.h"

namespace pricelist {
namespace {

using enum Field;
using enum Caption;
using enum Table;

constexpr std::string_view pageName = "报价单.html";

// Whether the text's last character is a backslash. GBK trail bytes can be 0x5C (乗 is 81 5C),
// so the text is walked character by character from the start.
bool endsWithBackslash(std::string_view text) {
  bool last = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t width = gbkCharacterWidth(text, i);
    last = width == 1 && text[i] == '\\';
    i += width;
  }
  return last;
}

// `after`: what became of the page there was before the build, said after the reason.
Text writeFailureMessage(WriteFailure failure, const Text& path, const Text& after) {
  Text reason;
  switch (failure) {
    case WriteFailure::inUse:
      reason = "这个文件正被其他程序（例如 Word 或 WPS）打开着。请先关闭它，再点“选择图片文件夹”重新制作。";
      break;
    case WriteFailure::accessDenied:
      reason = "没有在这个文件夹里写文件的权限，或者原来的报价单是只读的。请换一个文件夹，或者去掉只读属性后再试。";
      break;
    case WriteFailure::folderMissing:
      reason = "这个文件夹已经不存在了（可能被删除或改了名字）。请重新选择文件夹。";
      break;
    case WriteFailure::diskFull:
      reason = "磁盘空间不足。请清理出一些空间后再试。";
      break;
    case WriteFailure::folderInTheWay:
      // There is no earlier page to keep: say what stands in its place instead.
      reason = "这个文件夹里有一个名叫“报价单.html”的子文件夹，报价单没法保存在它的位置上。"
               "请把这个子文件夹改个名字或者移走，再点“选择图片文件夹”重新制作。";
      break;
    case WriteFailure::linked:
      // Where it leads does not matter: replacing the link cuts the tie, writing through it
      // changes another file.
      reason = "这个 报价单.html 是一个链接，指向另一个文件。为了不改动那个文件，程序没有替换它。"
               "请删除或移走这个链接后，再点“选择图片文件夹”重新制作。";
      break;
    case WriteFailure::writtenMeanwhile:
    case WriteFailure::changedMeanwhile:
      reason = "就在这时，另一个程序（也许是同时打开的另一个报价单制作器）也在写这个文件。请稍后再点“选择图片文件夹”重新制作。";
      break;
    case WriteFailure::none:
    case WriteFailure::other:
      reason = "写入文件时出错。请检查这个文件夹后再试。";
      break;
  }
  return "报价单没有保存成功：\r\n" + path + "\r\n\r\n" + reason + after;
}

const Text unchanged = "\r\n原来的文件没有被改动。";

// A page that keeps changing under the build (another program writing it over and over) is not
// read for ever.
constexpr int readings = 5;

// How long a save that truncated the page first is given to finish before the page is read again.
constexpr unsigned savingMs = 3000;

// What in a width would end the quoted attribute it goes into, and with it the row: the quote
// itself, markup, a reference, a line or a control. Everything else ("", "50%", "100px", " 120 ")
// is the user's to choose and goes into every row as typed. No GBK trail byte is below 0x40 or
// 0x7F, so each byte is looked at alone.
std::optional<Text> widthFault(std::string_view width) {
  for (char c : width) {
    switch (c) {
      case '"': return Text("双引号（\"）");
      case '<': return Text("“<”");
      case '>': return Text("“>”");
      case '&': return Text("“&”");
      case '\r':
      case '\n': return Text("换行");
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return Text("看不见的控制字符（例如 Tab）");
    }
  }
  return std::nullopt;
}

// Whether a file's name ends as a picture's of a kind whose header tells its size does: PNG,
// JPEG, GIF, BMP, in any case, spaces after it left out (a browser shows the picture all the same).
bool isPictureName(std::u16string_view name) {
  while (name.ends_with(u' ')) name.remove_suffix(1);
  std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || name.size() - dot > 5) return false;
  std::string extension;
  for (char16_t c : name.substr(dot + 1)) extension += static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c < 0x80 ? c : 0);
  for (std::string_view known : {"png", "jpg", "jpeg", "jpe", "jfif", "gif", "bmp", "dib"})
    if (extension == known) return true;
  return false;
}

// A width of whole pixels, as HTML reads a number alone in a width attribute.
std::optional<std::uint64_t> pixels(std::string_view width) {
  if (width.empty() || width.size() > 6) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : width) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n == 0) return std::nullopt;
  return n;
}

// The longest width taken, in characters: a number or a short CSS length ("100", "50%",
// "12.5em") is far shorter, and a line thousands of characters long in each row keeps the window
// busy laying out its boxes for minutes.
constexpr std::size_t longestWidth = 32;

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += gbkCharacterWidth(text, i)) ++count;
  return count;
}

}  // namespace

Program::Program(Platform& platform) : platform_(platform) {
  sheet_.onChange(folderField, [this] { listFolder(); });
  sheet_.onChange(placeholderList, [this] { countLines(); });
  sheet_.onChange(prefixField, [this] { echoPrefix(); });
}

void Program::listFolder() {
  sheet_.deleteAllRows(fileTable);
  Text pattern = sheet_.read(folderField);
  if (!endsWithBackslash(pattern)) pattern += '\\';
  pattern += "*.*";
  std::vector<std::u16string> names = platform_.listFiles(pattern, listedAttributes);
  sheet_.reserveRows(fileTable, names.size());
  for (const std::u16string& name : names) {
    // The page is written into the folder it lists; it is no picture of its own, nor is the copy
    // that a write (this program's, or another instance's at this moment) puts in its place.
    if (isPageName(name) || isPageTemporary(name)) continue;
    Text source = sourceForm(name, platform_);
    std::size_t row = sheet_.insertRow(fileTable, std::nullopt, baseName(source));
    sheet_.writeCell(fileTable, row, 1, std::move(source));
  }
  sheet_.writeCaption(fileCountCaption, "此文件夹中共有" + decimal(sheet_.rowCount(fileTable)) + "张");
}

// It runs on every placeholder a build appends, so it makes no text of its own.
void Program::countLines() {
  sheet_.setMultiLine(placeholderList);
  char digits[24];
  std::size_t pieces = sheet_.pieceCount(placeholderList);
  std::string_view count(digits, static_cast<std::size_t>(std::to_chars(std::begin(digits), std::end(digits), pieces).ptr - digits));
  sheet_.writeCaption(lineCountCaption, {"需要替换的共有", count, "张"});
}

void Program::echoPrefix() { sheet_.writeCaption(echoCaption, "您输入的内容是" + sheet_.read(prefixField)); }

void Program::loadAddresses() {
  sheet_.deleteAllRows(addressTable);
  std::vector<std::string_view> pieces = splitCrLf(sheet_.read(placeholderList));
  sheet_.reserveRows(addressTable, pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) sheet_.insertRow(addressTable, i, Text(pieces[i]));
}

void Program::applyReplacements() {
  std::size_t rows = sheet_.rowCount(pairingTable);
  if (rows == 0) return;
  std::vector<Replacement> pairs;
  pairs.reserve(rows);
  for (std::size_t r = 0; r < rows; ++r)
    pairs.push_back({sheet_.cell(pairingTable, r, 0), sheet_.cell(pairingTable, r, 1)});
  sheet_.write(codeText, replacePairs(sheet_.read(codeText), pairs));
}

void Program::generationPass(const std::vector<Text>& heights) {
  sheet_.deleteAllRows(pairingTable);
  sheet_.write(rowBuffer, {});
  sheet_.write(placeholderList, {});
  sheet_.write(codeText, {});

  std::size_t addresses = sheet_.rowCount(addressTable);
  sheet_.reserveRows(pairingTable, addresses);
  for (std::size_t i = 0; i < addresses; ++i) {
    std::size_t r = sheet_.insertRow(pairingTable);
    sheet_.writeCell(pairingTable, r, 0, sheet_.cell(addressTable, r, 0));
    sheet_.writeCell(pairingTable, r, 1, sheet_.cell(fileTable, r, 1));
  }

  std::size_t files = sheet_.rowCount(fileTable);
  // What follows the row number is the same in every row but the picture's height: no write in
  // the loop changes a template or the width.
  const Text& head = sheet_.read(rowHeadTemplate);
  const Text width = Text("_").append(sheet_.read(widthAttributeText)).append(sheet_.read(imageWidth));
  const Text& tail = sheet_.read(rowTailTemplate);
  // Room for every row and line at once, each as long as the longest row number makes it: the
  // texts then grow in place.
  std::size_t digits = decimal(files).size();
  std::size_t heightsSize = 0;
  for (const Text& h : heights) heightsSize += h.size();
  sheet_.reserve(rowBuffer, files * (head.size() + digits + width.size() + tail.size()) + heightsSize);
  sheet_.reserve(placeholderList, files * (placeholderStem.size() + digits + 3));
  Text row, line;
  for (std::size_t k = 1; k <= files; ++k) {
    Text number = decimal(k);
    row.assign(head).append(number).append(width);
    if (k <= heights.size()) row.append(heights[k - 1]);
    row.append(tail);
    sheet_.write(lastRow, row);
    sheet_.append(rowBuffer, sheet_.read(lastRow));
    line.assign(placeholderStem).append(number).append("_\r\n");
    sheet_.append(placeholderList, line);
  }

  // Into the room the code text had (the pass before made it as large): the page is not made a
  // second time elsewhere.
  const Text& header = sheet_.read(headerTemplate);
  const Text& rows = sheet_.read(rowBuffer);
  const Text& footer = sheet_.read(footerTemplate);
  sheet_.reserve(codeText, header.size() + rows.size() + footer.size());
  sheet_.write(codeText, header);
  sheet_.append(codeText, rows);
  sheet_.append(codeText, footer);
}

// Word processors show a picture given only its width at its own size (LibreOffice Writer does),
// and a photo 800 pixels wide pushes the name and price off the page: where the width is the
// picture's width attribute in pixels and the picture's file tells its size, its row gives the
// height too, in proportion. Nothing for a row whose picture's size is not known, and for every
// row when the width is no number of pixels (50%) or the templates do not make it an attribute.
std::vector<Text> Program::pictureHeights() {
  std::size_t files = sheet_.rowCount(fileTable);
  std::vector<Text> heights(files);
  std::optional<std::uint64_t> width = pixels(sheet_.read(imageWidth));
  if (!width || sheet_.read(widthAttributeText) != "\" width=\"" || !sheet_.read(rowTailTemplate).starts_with('"'))
    return heights;
  // Only pictures' files are read: a folder may hold others (a price sheet, the seller's notes).
  std::vector<std::u16string> names;
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < files; ++r) {
    std::u16string name = nameOfSource(sheet_.cell(fileTable, r, 1), platform_);
    if (!isPictureName(name)) continue;
    names.push_back(std::move(name));
    rows.push_back(r);
  }
  std::vector<std::optional<PictureSize>> sizes = pictureSizes(platform_, sheet_.read(folderField), names);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (sizes[i]) heights[rows[i]] = Text(heightAttributeText).append(decimal(heightAt(*width, *sizes[i])));
  return heights;
}

// The field is only ever the user's to change: it is read, never written.
bool Program::widthIsUsable() {
  const Text& width = sheet_.read(imageWidth);
  Text why;
  if (std::optional<Text> fault = widthFault(width))
    why = "“图片宽度”里不能有" + *fault + "：宽度原样写进报价单的每一行，这样的字符会把报价单弄乱。";
  else if (characterCount(width) > longestWidth)
    why = "“图片宽度”太长了，最多只能有 " + decimal(longestWidth) + " 个字符：宽度原样写进报价单的每一行，"
          "它是一个数字（例如 100），或者一个简短的长度（例如 50%）。";
  else
    return true;
  platform_.focus(imageWidth);
  platform_.message(why + "\r\n请改好“图片宽度”（例如 100），再做报价单。");
  return false;
}

void Program::build() {
  if (!widthIsUsable()) return;
  if (std::optional<Text> folder = platform_.pickFolder("选择文件夹", sheet_.read(folderField))) buildFolder(*folder);
}

void Program::buildFolderOfFile(const Text& folder) {
  if (!widthIsUsable()) return;
  if (!platform_.ask("拖进来的是文件，不是文件夹。要把它所在的这个文件夹做成报价单吗？\r\n" + folder +
                     "\r\n\r\n这个文件夹里的每一个文件都会成为报价单里的一行。"))
    return;
  buildFolder(folder);
}

void Program::buildFolder(const Text& folder) {
  if (!widthIsUsable()) return;
  if (!platform_.folderExists(folder)) {
    platform_.message("找不到这个文件夹：\r\n" + folder + "\r\n\r\n请重新选择一个存在的文件夹。");
    return;
  }
  // Each reading of the page comes right after a listing of the folder and a page made of it: the
  // folder may have changed too while the page was saved again (swapped for another while the
  // question stood open), and what is asked and written is of the folder as it is then.
  auto listAndMake = [&] {
    sheet_.write(folderField, folder + "\\");
    // Two passes on purpose: the first only writes one placeholder per file into the placeholder
    // list, which loadAddresses turns into the address table; the second pairs those placeholders
    // with the files and builds the page that applyReplacements fills in. One pass would pair
    // nothing.
    std::vector<Text> heights = pictureHeights();
    generationPass(heights);
    loadAddresses();
    generationPass(heights);
    // Does nothing, as 按钮4 does nothing; kept so that the build takes the same steps as the buttons.
    stepThree();
    applyReplacements();
  };
  listAndMake();

  const Text& folderText = sheet_.read(folderField);
  // The field already ends in a backslash, so the path holds two in a row: the path is always the
  // field, a backslash and the name, and the platform makes a path whole before use, which reads
  // them as one. What the user
  // reads has one, also where the folder is a drive's root, whose path ends in its own.
  Text path = folderText + "\\" + Text(pageName);
  Text shownFolder = folderText;
  if (endsWithBackslash(folder)) shownFolder.pop_back();
  Text shownPath = shownFolder + Text(pageName);
  // The code text stays the page as built until a page is written: a reading of the earlier page
  // after another brings texts over into that page, not into what the reading before brought.
  EarlierPage earlier;
  earlier.path = path;
  earlier.folder = shownFolder;
  earlier.content = platform_.readFile(path);
  Replacing replacing;
  Text displacedSaid;  // what became of a save the replace took off the name
  // The page with what was brought over into it is what the code text shows from then on.
  auto showWritten = [&] {
    if (replacing.page) sheet_.write(codeText, std::move(*replacing.page));
  };
  for (int reading = 1;; ++reading) {
    // A page whose content could not be checked may hold the user's names and prices: another
    // program holds it open, as when the replace itself is refused.
    if (earlier.content.state == FileContent::State::unreadable) {
      platform_.message(writeFailureMessage(WriteFailure::inUse, shownPath, unchanged + displacedSaid));
      return;
    }
    replacing = prepareReplacement(platform_, sheet_, folderText, earlier);
    WriteFailure failure = WriteFailure::changedMeanwhile;
    if (replacing.next == Replacing::Next::leave) return;
    if (replacing.next == Replacing::Next::replace) {
      Written written = platform_.writeFile(path, replacing.page ? *replacing.page : sheet_.read(codeText), earlier.content);
      failure = written.failure;
      if (!written.displaced.empty()) displacedSaid += keepDisplaced(platform_, sheet_, earlier, written.displaced);
      if (failure == WriteFailure::none) break;
    }
    // A copy made of what was read stays: that page is no longer in place.
    if (!replacing.copy.empty()) earlier.keptBefore = replacing.copy;
    if (failure != WriteFailure::changedMeanwhile || reading == readings) {
      showWritten();
      reportFailure(failure, earlier, replacing, shownPath, displacedSaid);
      return;
    }
    // A save that truncates the page first writes it some moments later.
    earlier.paused = replacing.next == Replacing::Next::readAgainLater;
    if (earlier.paused) platform_.pause(savingMs);
    if (earlier.content.state == FileContent::State::read && !earlier.content.bytes.empty())
      earlier.lastContent = std::move(earlier.content.bytes);
    listAndMake();
    earlier.content = platform_.readFile(path);
    earlier.changed = true;
  }
  showWritten();
  confirmCopy(platform_, earlier, replacing);
  platform_.message("在打开的文件夹找到 报价单.html，然后用word打开即可编辑！" + replacing.copyReport + replacing.report +
                    displacedSaid);
  if (!platform_.openFolder(sheet_.read(folderField)))
    platform_.message("报价单已经做好了，但是没能打开这个文件夹：\r\n" + shownFolder + "\r\n\r\n请自己在“我的电脑”里打开它。");
}

// A copy of the earlier page stays, whatever became of the write: another instance may have found
// it and made none of its own, and be replacing the page this moment. Nothing changed is said
// only when the earlier page is there as it was read, byte for byte.
void Program::reportFailure(WriteFailure failure, const EarlierPage& earlier, Replacing& replacing,
                            const Text& shownPath, const Text& displacedSaid) {
  Text after;
  confirmCopy(platform_, earlier, replacing);
  const Text kept = replacing.copy.empty() ? earlier.keptBefore : replacing.copy;
  if (earlier.content.state != FileContent::State::missing) {
    FileContent now = platform_.readFile(earlier.path);
    if (now.state == earlier.content.state && now.bytes == earlier.content.bytes) {
      after = unchanged;
      if (!replacing.copy.empty()) after += "它也已经原样备份在：\r\n" + replacing.copy;
    } else if (!replacing.copy.empty()) {
      after = "\r\n原来的报价单已经不在原处了（也许另一个程序同时在写它），它原样备份在：\r\n" + replacing.copy;
    } else if (!kept.empty()) {
      after = "\r\n它先前的样子原样备份在：\r\n" + kept;
    }
  } else if (!kept.empty()) {
    after = "\r\n它先前的样子原样备份在：\r\n" + kept;
  }
  platform_.message(writeFailureMessage(failure, shownPath, after + displacedSaid));
}

void Program::clearAll() {
  sheet_.write(placeholderList, {});
  sheet_.write(folderField, {});
  sheet_.write(codeText, {});
  sheet_.write(prefixField, {});
  sheet_.writeCaption(lineCountCaption, {});
  sheet_.writeCaption(fileCountCaption, {});
  sheet_.writeCaption(echoCaption, {});
  platform_.message("欢迎使用！请按提示操作，开始 第一步！");
}

void Program::copy() {
  if (platform_.setClipboard(sheet_.read(codeText)))
    platform_.message("复制成功！直接黏贴到网店即可！");
  else
    platform_.message("没有复制成功：剪贴板正被另一个程序占用着。请稍等一下，再点一次“↑复制”。");
}

void Program::openFolder() {
  const Text& folder = sheet_.read(folderField);
  if (folder.empty())
    platform_.message("还没有选择文件夹。请先点“选择图片文件夹”。");
  else if (!platform_.openFolder(folder))
    platform_.message("没能打开这个文件夹：\r\n" + folder + "\r\n\r\n它可能已经被删除或改了名字。");
}

}  // namespace pricelist
