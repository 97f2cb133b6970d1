#include "pricelist/worksheet.h"

#include <gtest/gtest.h>

#include "pricelist/text.h"

using namespace pricelist;

namespace {

// The columns of the table's rows: those whose cells keep what is written into them (a copy of
// the sheet is probed, the sheet itself stays as it is).
std::size_t columnCount(WorkSheet sheet, Table t) {
  std::size_t row = sheet.insertRow(t);
  std::size_t columns = 0;
  while (columns < 16) {
    sheet.writeCell(t, row, columns, "x");
    if (sheet.cell(t, row, columns) != "x") break;
    ++columns;
  }
  return columns;
}

TEST(WorkSheet, TemplatesHoldTheirExactBytes) {
  struct Case {
    Field field;
    std::size_t length;
    std::string_view start, end;
  } cases[] = {
      {Field::headerTemplate, 487,
       "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
       "<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\r\n",
       "<body>\r\n \r\n<table width=\"563\" height=\"146\" border=\"1\">\r\n  <tr>\r\n"
       "    <td width=\"42\" height=\"34\">序号</td>\r\n    <td width=\"93\">图片</td>\r\n"
       "    <td width=\"178\">名称</td>\r\n    <td width=\"222\">价格</td>\r\n  </tr>"},
      {Field::rowHeadTemplate, 72, "  <tr>\r\n    <td height=\"104\">&nbsp;</td>\r\n    <td><img src=\"", "方形图片标注"},
      {Field::widthAttributeText, 9, "\" width=\"", "\" width=\""},
      {Field::imageWidth, 3, "100", "100"},
      {Field::rowTailTemplate, 61, "\"  /></td>\r\n    <td>&nbsp;</td>\r\n    <td>&nbsp;</td>\r\n  </tr>", "  </tr>"},
      {Field::footerTemplate, 26, "</table>\r\n</body>\r\n</html>", "</html>"},
      {Field::lastRow, 157,
       "  <tr>\r\n    <td height=\"104\">&nbsp;</td>\r\n    <td><img src=\"方形图片标注\" width=\"100\" height=\"100\" "
       "/></td>\r\n    <td>&nbsp;</td>\r\n    <td>&nbsp;</td>\r\n  </tr>",
       "  </tr>"},
  };
  WorkSheet sheet;
  for (const Case& c : cases) {
    const Text& text = sheet.read(c.field);
    SCOPED_TRACE(static_cast<int>(c.field));
    EXPECT_EQ(text.size(), c.length);
    EXPECT_TRUE(text.starts_with(c.start));
    EXPECT_TRUE(text.ends_with(c.end));
  }
  // The middle of the header, and the GBK bytes of the placeholder stem.
  EXPECT_NE(sheet.read(Field::headerTemplate).find("\r\n<title>价目表</title>\r\n</head>\r\n\r\n<body>"), Text::npos);
  EXPECT_EQ(sheet.read(Field::rowHeadTemplate).substr(60),
            "\xB7\xBD\xD0\xCE\xCD\xBC\xC6\xAC\xB1\xEA\xD7\xA2");
}

TEST(WorkSheet, StartsEmptyAndRaisesNothingAtCreation) {
  WorkSheet sheet;
  for (Caption c : {Caption::lineCountCaption, Caption::fileCountCaption, Caption::echoCaption}) EXPECT_EQ(sheet.caption(c), "");
  for (Table t : {Table::addressTable, Table::fileTable, Table::pairingTable}) EXPECT_EQ(sheet.rowCount(t), 0u);
  EXPECT_EQ(sheet.read(Field::folderField), "");
  EXPECT_EQ(sheet.read(Field::imageWidth), "100");
  EXPECT_EQ(columnCount(sheet, Table::fileTable), 2u);
  EXPECT_EQ(tableDefinition(Table::fileTable).columns[0].width, 0);
  EXPECT_EQ(tableDefinition(Table::fileTable).columns[1].width, 210);
}

TEST(WorkSheet, EveryWriteAndAppendRunsTheReactionInsideIt) {
  WorkSheet sheet;
  std::vector<Text> seen;
  sheet.onChange(Field::placeholderList, [&] { seen.push_back(sheet.read(Field::placeholderList)); });
  sheet.write(Field::placeholderList, "a\r\nb");
  sheet.write(Field::placeholderList, "a\r\nb");  // unchanged text: still a change
  sheet.append(Field::placeholderList, "\r\nc");
  sheet.append(Field::placeholderList, "");
  EXPECT_EQ(seen, (std::vector<Text>{"a\r\nb", "a\r\nb", "a\r\nb\r\nc", "a\r\nb\r\nc"}));

  // Captions, tables and the multi-line setting raise nothing.
  sheet.writeCaption(Caption::lineCountCaption, "x");
  sheet.setMultiLine(Field::placeholderList);
  sheet.insertRow(Table::addressTable, std::nullopt, "r");
  sheet.writeCell(Table::addressTable, 0, 0, "s");
  sheet.deleteAllRows(Table::addressTable);
  EXPECT_EQ(seen.size(), 4u);
}

TEST(WorkSheet, TablesAppendInOrderAndReadMissingCellsAsEmpty) {
  WorkSheet sheet;
  Table t = Table::pairingTable;
  EXPECT_EQ(sheet.insertRow(t), 0u);
  EXPECT_EQ(sheet.insertRow(t, std::nullopt, "first"), 1u);
  EXPECT_EQ(sheet.insertRow(t, 2, "second"), 2u);
  sheet.writeCell(t, 0, 1, "name");
  EXPECT_EQ(sheet.cell(t, 0, 0), "");
  EXPECT_EQ(sheet.cell(t, 0, 1), "name");
  EXPECT_EQ(sheet.cell(t, 1, 0), "first");
  EXPECT_EQ(sheet.cell(t, 2, 0), "second");
  EXPECT_EQ(sheet.cell(t, 3, 0), "");   // no such row
  EXPECT_EQ(sheet.cell(t, 0, 2), "");   // no such column
  sheet.deleteAllRows(t);
  EXPECT_EQ(sheet.rowCount(t), 0u);
  EXPECT_EQ(columnCount(sheet, t), 2u);
  EXPECT_EQ(sheet.insertRow(t), 0u);
}

TEST(WorkSheet, FieldsGiveBackEveryByte) {
  WorkSheet sheet;
  Text text = "line\r\n\r\n\n\r 乗\\ \x80\xFF";
  text += '\0';
  sheet.write(Field::codeText, text);
  EXPECT_EQ(sheet.read(Field::codeText), text);
}

TEST(WorkSheet, PieceCountFollowsAppendsAsAWholeSplitWould) {
  // Appends that split a CR LF between them, and texts with and without a final CR LF.
  std::vector<std::vector<Text>> appendSequences = {
      {}, {"a"}, {"a\r\n"}, {"a\r", "\nb"}, {"\r", "\n"}, {"\r\n", "\r\n"}, {"a\r\nb", "\r", "", "\n"},
      {"x\n", "\ry"}, {"\r\r", "\n\n"},
  };
  // Asked after every append, or only after the last, and after a write of a text of its own.
  for (const auto& appends : appendSequences) {
    for (bool askEveryTime : {true, false}) {
      WorkSheet sheet;
      sheet.write(Field::placeholderList, "\r\n\r\nold\r");
      sheet.pieceCount(Field::placeholderList);
      sheet.write(Field::placeholderList, {});
      Text whole;
      for (const Text& piece : appends) {
        sheet.append(Field::placeholderList, piece);
        whole += piece;
        if (askEveryTime) {
          EXPECT_EQ(sheet.pieceCount(Field::placeholderList), splitCrLf(whole).size()) << whole;
        }
      }
      EXPECT_EQ(sheet.pieceCount(Field::placeholderList), splitCrLf(whole).size()) << whole;
      sheet.write(Field::placeholderList, whole + "\r");
      sheet.append(Field::placeholderList, "\n");
      EXPECT_EQ(sheet.pieceCount(Field::placeholderList), splitCrLf(whole + "\r\n").size()) << whole;
    }
  }
}

TEST(WorkSheet, ViewSeesWhatChangedButNotAControlsOwnEdit) {
  WorkSheet sheet;
  sheet.takeChanges();
  sheet.writeFromControl(Field::folderField, "typed");
  EXPECT_FALSE(sheet.takeChanges().any());
  sheet.write(Field::folderField, "written");
  sheet.writeCaption(Caption::echoCaption, "c");
  Changes changes = sheet.takeChanges();
  EXPECT_TRUE(changes.fields[static_cast<std::size_t>(Field::folderField)]);
  EXPECT_TRUE(changes.captions[static_cast<std::size_t>(Caption::echoCaption)]);
  EXPECT_FALSE(sheet.takeChanges().any());
}

}  // namespace
