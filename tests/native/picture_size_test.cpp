#include <gtest/gtest.h>

#include "pages.h"
#include "pricelist/picture_size.h"
#include "tests/picture_files.h"

using namespace pricelist;

namespace {

using testing_support::FakePlatform;

using namespace picture_files;

// The walk over a file's bytes, each piece as a platform reads it; and how many pieces it took.
std::pair<std::optional<PictureSize>, int> walked(const Text& file) {
  HeaderWalk walk;
  int pieces = 0;
  while (!walk.done() && pieces++ < 100)
    walk.take(walk.offset() < file.size() ? std::string_view(file).substr(walk.offset(), walk.size()) : "");
  return {walk.found(), pieces};
}

TEST(PictureSize, IsReadFromTheHeaderOfEachKind) {
  const Text app2(60000, 'p');  // a colour profile, as a phone writes one
  struct Case {
    const char* what;
    Text file;
    std::optional<PictureSize> size;
  } cases[] = {
      {"PNG", png(800, 600), PictureSize{800, 600}},
      {"GIF", gif(320, 240), PictureSize{320, 240}},
      {"BMP", bmp(640, 480), PictureSize{640, 480}},
      {"BMP stored from its top row down", bmp(640, static_cast<unsigned>(-480)), PictureSize{640, 480}},
      {"OS/2 BMP", bmpCore(64, 32), PictureSize{64, 32}},
      {"JPEG", jpeg(jfif(), 1024, 768), PictureSize{1024, 768}},
      {"progressive JPEG", jpeg(jfif(), 1024, 768, 0xC2), PictureSize{1024, 768}},
      {"JPEG with fill bytes before a marker", jpeg("\xFF\xFF" + jfif(), 10, 20), PictureSize{10, 20}},
      {"JPEG turned a quarter by its camera (Intel order)", jpeg(exif(6, true), 4000, 3000), PictureSize{3000, 4000}},
      {"JPEG turned a quarter by its camera (Motorola order)", jpeg(exif(8, false), 4000, 3000), PictureSize{3000, 4000}},
      {"JPEG turned upside down", jpeg(exif(3, true), 4000, 3000), PictureSize{4000, 3000}},
      {"JPEG whose frame lies beyond big segments", jpeg(exif(6, true) + segment(0xE2, app2) + segment(0xE2, app2) + segment(0xDB, Text(65, 'q')), 4000, 3000),
       PictureSize{3000, 4000}},
      {"JPEG whose data begins before any frame", "\xFF\xD8" + jfif() + segment(0xDA, "x") + "data", std::nullopt},
      {"JPEG cut short in a segment", jpeg(jfif(), 10, 20).substr(0, 24), std::nullopt},
      {"JPEG whose frame says no height", jpeg(jfif(), 10, 0), std::nullopt},
      {"PNG cut short", png(800, 600).substr(0, 20), std::nullopt},
      {"PNG without its header chunk first", Text("\x89PNG\r\n\x1A\n", 8) + big32(0) + "IEND" + big32(800) + big32(600), std::nullopt},
      {"PNG of no width", png(0, 600), std::nullopt},
      {"a text file", "picture of a cup", std::nullopt},
      {"an empty file", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto [size, pieces] = walked(c.file);
    EXPECT_EQ(size, c.size);
    // The segments before the frame are stepped over, not read: the first piece holds most
    // headers, and one piece more lies beyond the segments that fill it.
    EXPECT_LE(pieces, 2);
  }
  // A frame beyond many such segments takes a piece for each that ends beyond the last.
  Text profiles;
  for (int i = 0; i < 6; ++i) profiles += segment(0xE2, app2);
  EXPECT_EQ(walked(jpeg(profiles, 640, 480)), std::pair(std::optional(PictureSize{640, 480}), 6));
}

TEST(PictureSize, TheHeightKeepsTheProportionsRounded) {
  EXPECT_EQ(heightAt(100, {800, 600}), 75u);
  EXPECT_EQ(heightAt(100, {3, 1}), 33u);
  EXPECT_EQ(heightAt(100, {3, 2}), 67u);
  EXPECT_EQ(heightAt(100, {8, 1}), 13u);   // 12.5 rounds up
  EXPECT_EQ(heightAt(1, {1000, 1}), 1u);   // never 0, which would hide the picture
  EXPECT_EQ(heightAt(999999, {1, 65535}), 65534934465u);
  EXPECT_EQ(heightAt(100, {0x80000000u, 0x10000000u}), 13u);  // a PNG's widths go that far
}

// Rows of a build over a folder whose pictures' files tell their sizes.
struct Heights : ::testing::Test {
  FakePlatform platform;
  Program program{platform};

  Text build(const Text& width, const std::map<std::u16string, Text>& pictures) {
    std::vector<std::u16string> names;
    for (const auto& [name, bytes] : pictures) {
      names.push_back(name);
      bool lossless = false;
      if (!bytes.empty()) platform.files[testing_support::folder + "\\" + platform.toGbk(name, lossless)] = bytes;
    }
    platform.folders[testing_support::folder + "\\*.*"] = names;
    platform.pickerAnswers.push_back(testing_support::folder);
    program.sheet().write(Field::imageWidth, width);
    program.build();
    return platform.files[testing_support::pagePath];
  }
};

void rebuildWithPicture(FakePlatform& platform, const Text& earlier) {
  platform.files[testing_support::folder + "\\b.png"] = png(40, 30);
  testing_support::rebuild(platform, {u"b.png"}, earlier, Answer::yes);
}

TEST_F(Heights, ARowGivesTheHeightWhereTheWidthIsPixelsAndTheFileTellsTheSize) {
  using expected_page::blankRow;
  using expected_page::page;
  std::map<std::u16string, Text> pictures = {
      {u"a.jpg", jpeg(exif(6, true), 4000, 3000)},
      {u"b.png", png(40, 30)},
      {u"c.txt", "notes"},
      {u"d.gif", ""},  // listed, but gone before it was read
  };
  EXPECT_EQ(build("100", pictures), page({blankRow("a.jpg", "100", "133"), blankRow("b.png", "100", "75"),
                                          blankRow("c.txt"), blankRow("d.gif")}));
  // The rows stand as the program writes them: the page is its own, replaced without a question.
  EXPECT_TRUE(platform.threeWayQuestions.empty() && platform.questions.empty());
  EXPECT_EQ(build("80", pictures), page({blankRow("a.jpg", "80", "107"), blankRow("b.png", "80", "60"),
                                         blankRow("c.txt", "80"), blankRow("d.gif", "80")}));
  EXPECT_TRUE(platform.threeWayQuestions.empty() && platform.questions.empty());
  // A width of no number of pixels is the browser's to size: the picture gets no height.
  for (const char* width : {"50%", "", "0", " 100", "100px", "1234567"}) {
    SCOPED_TRACE(width);
    EXPECT_EQ(build(width, pictures), page({blankRow("a.jpg", width), blankRow("b.png", width), blankRow("c.txt", width),
                                            blankRow("d.gif", width)}));
  }
}

TEST_F(Heights, EachPictureIsReadFromItsOwnFile) {
  using expected_page::blankRow;
  using expected_page::page;
  EXPECT_EQ(build("100", {{u"a&b #1 50%.png", png(100, 50)}, {u"\U0001F600.png", png(100, 20)}, {u" 乗 .png", png(50, 100)}}),
            page({blankRow("%20&#x4E57; .png", "100", "200"), blankRow("a&amp;b %231 50%25.png", "100", "50"),
                  blankRow("&#x1F600;.png", "100", "20")}));
  std::sort(platform.piecesRead.begin(), platform.piecesRead.end());
  EXPECT_EQ(platform.piecesRead, (std::vector<Text>{"C:\\图片\\ 乗 .png", "C:\\图片\\?.png", "C:\\图片\\a&b #1 50%.png"}));
}

TEST_F(Heights, TheFilesAreReadTogether) {
  std::map<std::u16string, Text> pictures;
  for (int i = 0; i < 100; ++i) pictures[u"图" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + std::u16string(1, static_cast<char16_t>(u'0' + i / 26)) + u".png"] = png(40, 30);
  pictures[u"说明.txt"] = png(40, 30);  // no picture, whatever it holds
  Text built = build("100", pictures);
  EXPECT_EQ(platform.piecesRead.size(), 100u);
  EXPECT_EQ(platform.pieceReadings, 1u) << "all at once";
  std::size_t heights = 0;
  for (std::size_t at = 0; (at = built.find("height=\"75\"", at)) != Text::npos; ++at) ++heights;
  EXPECT_EQ(heights, 100u);
}

TEST_F(Heights, TemplatesThatMakeTheWidthNoAttributeGetNoHeight) {
  using expected_page::blankRow;
  using expected_page::page;
  program.sheet().write(Field::widthAttributeText, "\" style=\"width:");
  Text built = build("100", {{u"a.png", png(40, 30)}});
  EXPECT_EQ(built.find("height=\"75"), Text::npos) << built;
  EXPECT_TRUE(platform.piecesRead.empty());
}

// Pages written before the program gave heights: still its own.
TEST_F(Heights, APageWrittenWithoutHeightsIsStillTheProgramsOwn) {
  using expected_page::blankRow;
  using expected_page::page;
  using expected_page::row;
  platform.files[testing_support::pagePath] = page({blankRow("b.png")});
  EXPECT_EQ(build("100", {{u"b.png", png(40, 30)}}), page({blankRow("b.png", "100", "75")}));
  EXPECT_TRUE(platform.threeWayQuestions.empty() && platform.questions.empty());

  // With a name and a price kept in it, it is asked about as what it holds, and kept.
  for (const Text& earlier : {page({row("1", "b.png", "茶杯", "10元")}), page({row("1", "b.png", "茶杯", "10元", "100", "75")})}) {
    FakePlatform fresh;
    rebuildWithPicture(fresh, earlier);
    ASSERT_EQ(fresh.threeWayQuestions.size(), 1u);
    EXPECT_TRUE(fresh.threeWayQuestions[0].starts_with("文件夹里已经有一份 报价单.html，是本程序上次做的，里面有 1 行")) << fresh.threeWayQuestions[0];
    EXPECT_EQ(fresh.files[testing_support::pagePath], page({row("1", "b.png", "茶杯", "10元", "100", "75")}));
  }
}

}  // namespace
