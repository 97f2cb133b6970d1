#include "app/told.h"

#include <initializer_list>
#include <string_view>

#include "app/gbk.h"
#include "app/picture_set.h"
#include "pricelist/gbk_literals.h"

namespace app::told {
namespace {

using namespace pricelist::literals;
using Made = pictures::Made;
using Outcome = Made::Outcome;

std::string join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  return text;
}

std::string gbk(const std::wstring& text) { return toGbk(text); }
std::string number(std::size_t n) { return std::to_string(n); }

constexpr std::string_view severalItems =
    u8"一次只能给一个文件夹做报价单，这次交给本程序的却有好几个（文件夹或者文件），所以什么都没有做。\r\n\r\n"
    u8"请只把一个放图片的文件夹拖到程序的图标上，或者在程序里点“选择图片文件夹”。"_gbk;

// The first of a run of pictures and the last: "报价单-01.jpg 到 报价单-12.jpg", or the one.
template <class Name>
std::string namesFromTo(Name name, std::size_t count) {
  if (count == 1) return gbk(name(1, 1));
  return join({gbk(name(1, count)), u8" 到 "_gbk, gbk(name(count, count))});
}

bool earlierAsItWas(const Made& made) { return made.astray.empty() && made.placedNew.empty() && !made.unsettled; }

// What is in 报价单图片 after a failure: the earlier pictures as they were, or exactly what is not.
std::string earlierPictures(const Made& made) {
  if (earlierAsItWas(made)) return std::string(u8"原来的报价单图片没有被改动。"_gbk);
  std::string text(made.unsettled     ? u8"原来的报价单图片可能有一部分被挪开了。"_gbk
                   : made.lastRunsSet ? u8"上一次生成报价单图片时没有做完，那时挪开的原来的图片现在还没能全部放回原处："_gbk
                                      : u8"原来的报价单图片没能全部放回原处："_gbk);
  for (const auto& [name, now] : made.astray)
    text += join({u8"\r\n原来的 "_gbk, gbk(name), u8" 现在的名字是 "_gbk, gbk(now)});
  for (const std::wstring& name : made.placedNew)
    text += join({"\r\n", gbk(name), made.lastRunsSet ? u8" 是那一次新做的图片"_gbk : u8" 是这次新做的图片"_gbk});
  return text + std::string(u8"\r\n下次点“生成报价单图片”时，程序会先把它们放回原处。"_gbk);
}

std::string picturesDone(const Made& made, const std::wstring& folder) {
  std::string text = join({u8"报价单图片做好了，一共 "_gbk, number(made.numbered + made.longParts), u8" 张，在这个文件夹里：\r\n"_gbk,
                           gbk(folder + L"\\" + std::wstring(pictures::setFolderName)), "\r\n\r\n",
                           namesFromTo(pictures::numberedName, made.numbered),
                           u8"：每张宽 750 像素，高不超过 1500 像素，不超过 1 MB，按顺序上传到网店的详情页即可。\r\n"_gbk,
                           namesFromTo(pictures::longName, made.longParts), u8"：整份报价单连成"_gbk,
                           made.longParts == 1 ? u8"一张长图"_gbk : u8"几张长图"_gbk, u8"，可以发给客户。"_gbk});
  if (!made.missing.empty()) {
    text += join({u8"\r\n\r\n注意：有 "_gbk, number(made.missing.size()),
                  u8" 张图片没找到或者打不开，图上画的是一个灰色的框，写着它的名字："_gbk});
    for (std::size_t i = 0; i < made.missing.size() && i < 5; ++i) text += join({i ? u8"、"_gbk : "", gbk(made.missing[i])});
    if (made.missing.size() > 5) text += u8" 等"_gbk;
  }
  return text;
}

}  // namespace

std::string stepFailed(Unexpected why) {
  std::string_view what = why == Unexpected::outOfMemory    ? u8"内存不够用了"_gbk
                          : why == Unexpected::libraryError ? u8"程序内部出了错"_gbk
                                                            : u8"未知错误"_gbk;
  return join({u8"出现了意外的错误，这一步没有完成："_gbk, what, u8"。\r\n您的文件没有被改动，可以继续使用。"_gbk});
}

std::string crashed() { return std::string(u8"程序遇到意外错误，需要关闭。已经保存的报价单不受影响。"_gbk); }

std::string shippedPageUnavailable() {
  return std::string(u8"没能打开这个页面：系统的临时文件夹里写不进文件。请清理一下磁盘空间后再试。"_gbk);
}

std::string folderNameUnusable() {
  return std::string(u8"这个文件夹的名字（或者它所在的路径）里有本程序不能使用的字符，没法做报价单。\r\n"
                     u8"请把文件夹改一个名字（只用汉字、字母和数字），再把它拖进来。"_gbk);
}

const char* severalStartItems() { return severalItems.data(); }

std::string picturesUnderWay() { return std::string(u8"生成中…"_gbk); }

std::string picturesProgress(std::size_t done, std::size_t rows) {
  return join({u8"生成中 "_gbk, number(done), "/", number(rows)});
}

std::string noFolderForPictures() {
  return std::string(u8"请先选择图片文件夹（或者把文件夹的路径填进上面的框里），做好报价单并在 Word 或 WPS 里填好、保存，"
                     u8"再点“生成报价单图片”。"_gbk);
}

std::string picturesMade(const Made& made, const std::wstring& folder) {
  const std::string page = gbk(folder + L"\\报价单.html");
  const std::string_view unchanged = u8"\r\n\r\n报价单图片没有生成，原来的报价单图片没有被改动。"_gbk;
  const std::string set = gbk(folder + L"\\" + std::wstring(pictures::setFolderName));
  switch (made.outcome) {
    case Outcome::made:
      return picturesDone(made, folder);
    case Outcome::noFolder:
      return join({u8"找不到这个文件夹：\r\n"_gbk, gbk(folder), u8"\r\n请先选择图片文件夹，再点“生成报价单图片”。"_gbk});
    case Outcome::setFolderGone:
      return join({u8"“报价单图片”文件夹在生成的时候不见了（被移走或者删掉了），报价单图片没有生成：\r\n"_gbk, set,
                   u8"\r\n请再点一次“生成报价单图片”。"_gbk, earlierAsItWas(made) ? "" : "\r\n",
                   earlierAsItWas(made) ? "" : earlierPictures(made)});
    case Outcome::noPage:
      return join({u8"这个文件夹里还没有 报价单.html：\r\n"_gbk, gbk(folder),
                   u8"\r\n\r\n请先点“选择图片文件夹”做好报价单，在 Word 或 WPS 里填好名称和价格并保存，再点“生成报价单图片”。"_gbk});
    case Outcome::pageHeld:
      return join({u8"报价单.html 正被其他程序（例如 Word 或 WPS）占用着，读不出来：\r\n"_gbk, page,
                   u8"\r\n请先在那个程序里保存并关掉它，再点“生成报价单图片”。"_gbk, unchanged});
    case Outcome::unreadableCharset:
      return join({u8"读不懂这个 报价单.html 的编码（"_gbk, made.charset, u8"）：\r\n"_gbk, page,
                   u8"\r\n请在 Word 或 WPS 里把它另存为网页（编码选简体中文或 UTF-8），再试。"_gbk, unchanged});
    case Outcome::noPictureRows:
      return join({u8"报价单.html 里没有带图片的行，没法生成报价单图片：\r\n"_gbk, page,
                   u8"\r\n请先点“选择图片文件夹”做好报价单，再在 Word 或 WPS 里填好。"_gbk});
    case Outcome::setIsAFile:
      return join({u8"没法生成报价单图片：文件夹里有一个名叫“报价单图片”的文件（不是文件夹）挡着。请把它改名或者移走，再试。\r\n"_gbk,
                   gbk(folder)});
    case Outcome::setIsALink:
      return join({u8"没法生成报价单图片：“报价单图片”是一个链接（或交接点），指向别的地方，本程序不往那里写。请把它移走，再试。\r\n"_gbk,
                   gbk(folder)});
    case Outcome::diskFull:
      return join({u8"磁盘空间不足，报价单图片没有生成。请清理一下磁盘空间后再试。\r\n"_gbk, earlierPictures(made)});
    case Outcome::accessDenied:
      return join({u8"没有在这个文件夹里写文件的权限，报价单图片没有生成：\r\n"_gbk, gbk(folder), "\r\n", earlierPictures(made)});
    case Outcome::held:
      return join({u8"报价单图片没有生成："_gbk, gbk(made.held),
                   u8" 正被其他程序（例如看图的程序）打开着。请先关掉它，再点“生成报价单图片”。\r\n"_gbk, earlierPictures(made)});
    case Outcome::stopped:
    case Outcome::failed:
      break;
  }
  if (!earlierAsItWas(made)) return join({u8"出现了意外的错误，报价单图片没有生成。\r\n"_gbk, earlierPictures(made)});
  return std::string(u8"出现了意外的错误，报价单图片没有生成。\r\n原来的报价单图片没有被改动，可以再试一次。"_gbk);
}

std::string picturesFolderNotOpened() {
  return std::string(u8"报价单图片已经做好了，但是没能打开它们所在的文件夹。请自己在“我的电脑”里打开它。"_gbk);
}

}  // namespace app::told
