// The page the program writes with the templates it starts with, spelled out byte for byte here
// instead of taken from those templates: a test that built its expectation from them would agree
// with a template that had gone wrong. Shared by the native and the Win32 tests.
#pragma once

#include <string>
#include <vector>

namespace expected_page {

// Up to and including the header row.
inline const std::string header =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\r\n"
    "<title>价目表</title>\r\n"
    "</head>\r\n"
    "\r\n"
    "<body>\r\n"
    " \r\n"
    "<table width=\"563\" height=\"146\" border=\"1\">\r\n"
    "  <tr>\r\n"
    "    <td width=\"42\" height=\"34\">序号</td>\r\n"
    "    <td width=\"93\">图片</td>\r\n"
    "    <td width=\"178\">名称</td>\r\n"
    "    <td width=\"222\">价格</td>\r\n"
    "  </tr>";
inline const std::string footer = "</table>\r\n</body>\r\n</html>";

// A row with these cell contents; the program writes "&nbsp;" into the three it leaves blank. A
// picture whose size the program read has a height beside its width.
inline std::string row(const std::string& number, const std::string& source, const std::string& name,
                       const std::string& price, const std::string& width = "100", const std::string& height = "") {
  return "  <tr>\r\n    <td height=\"104\">" + number + "</td>\r\n    <td><img src=\"" + source + "\" width=\"" +
         width + (height.empty() ? "" : "\" height=\"" + height) + "\"  /></td>\r\n    <td>" + name +
         "</td>\r\n    <td>" + price + "</td>\r\n  </tr>";
}
inline std::string blankRow(const std::string& source, const std::string& width = "100", const std::string& height = "") {
  return row("&nbsp;", source, "&nbsp;", "&nbsp;", width, height);
}

inline std::string page(const std::vector<std::string>& rows) {
  std::string p = header;
  for (const std::string& r : rows) p += r;
  return p + footer;
}

// A fresh page: one blank row for each image source, all at this width.
inline std::string fresh(const std::vector<std::string>& sources, const std::string& width = "100") {
  std::string p = header;
  for (const std::string& source : sources) p += blankRow(source, width);
  return p + footer;
}

}  // namespace expected_page
