#include "app/list_pictures.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "app/careful_write.h"
#include "app/gbk.h"
#include "app/list_drawing.h"
#include "app/picture_set.h"
#include "app/win/files.h"
#include "app/win/handles.h"
#include "pricelist/earlier/list_reading.h"
#include "pricelist/names.h"

namespace app::pictures {
namespace {

using pricelist::ListCell;
using pricelist::ListReading;
using pricelist::ListRow;
using pricelist::Runs;
using Outcome = Made::Outcome;

// Sizes chosen to read well on a phone that shows the picture 750 pixels wide, whatever the
// screen's DPI here.
constexpr COLORREF ink = RGB(0x22, 0x22, 0x22);
constexpr TextLook cellLook{26, false, ink};
constexpr TextLook headerLook{26, true, ink};
constexpr TextLook headingLook{28, true, ink};
constexpr TextLook aboveLook{32, false, ink};
constexpr TextLook belowLook{24, false, RGB(0x44, 0x44, 0x44)};
constexpr TextLook missingLook{22, false, RGB(0x55, 0x55, 0x55)};
constexpr COLORREF lineColour = RGB(0x88, 0x88, 0x88);
constexpr COLORREF headerFill = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF headingFill = RGB(0xF7, 0xF7, 0xF7);
constexpr COLORREF missingFill = RGB(0xD9, 0xD9, 0xD9);
constexpr int margin = 16;  // left and right of the table
constexpr int tableWidth = width - 2 * margin;
constexpr int padding = 10;
constexpr int picturePadding = 8;
constexpr int pictureColumn = 300, narrowestPictureColumn = 160;
constexpr int longestWord = 120;  // a longer one is broken wherever the column ends
// Every piece of a picture is a whole number of JPEG blocks tall (16 rows with 2x2 subsampling):
// the long picture takes the rows of the numbered ones and encodes them again, and in the same
// blocks that costs nearly nothing of their quality.
constexpr int blockRows = 16;
constexpr float qualities[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};

int roundUp(int n) { return (n + blockRows - 1) / blockRows * blockRows; }

// GBK, as code page 936 has it, for the page's bytes: the thread's own converter.
struct Codec : pricelist::TextCodec {
  pricelist::Text toGbk(std::u16string_view name, bool& lossless) override { return app::toGbk(win::asWide(name), &lossless); }
  std::u16string fromGbk(std::string_view bytes) override {
    std::wstring w = toWide(bytes);
    return std::u16string(win::asU16(w));
  }
  std::u16string fromGb18030(std::string_view bytes) override {
    std::wstring w = app::fromGb18030(bytes);
    return std::u16string(win::asU16(w));
  }
};

// The path as the user and the shell know it, without \\?\.
std::wstring plainForm(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

std::wstring wholeForm(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), n, full.data(), nullptr));
  if (full.size() < MAX_PATH || full.starts_with(L"\\\\?\\")) return full;
  return full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
}

// Where a picture of the page is, for reading it: nothing for a web address.
std::optional<std::wstring> pathOf(const pricelist::ListPicture& picture, const std::wstring& folder) {
  std::wstring name(win::asWide(picture.name));
  if (picture.inFolder) return folder + L"\\" + name;
  std::size_t colon = name.find(L':');
  if (colon != std::wstring::npos && colon != 1) return std::nullopt;  // a scheme, not a drive
  if (name.empty()) return std::nullopt;
  std::replace(name.begin(), name.end(), L'/', L'\\');
  bool whole = colon == 1 || name.starts_with(L"\\\\");
  return wholeForm(whole ? name : plainForm(folder) + L"\\" + name);
}

std::vector<Runs> linesOf(const Runs& runs) {
  std::vector<Runs> lines(1);
  for (const pricelist::TextRun& run : runs) {
    std::size_t start = 0;
    for (std::size_t end; (end = run.text.find(u'\n', start)) != std::u16string::npos; start = end + 1) {
      if (end > start) lines.back().push_back({run.text.substr(start, end - start), run.bold, run.colour});
      lines.emplace_back();
    }
    if (start < run.text.size()) lines.back().push_back({run.text.substr(start), run.bold, run.colour});
  }
  std::erase_if(lines, [](const Runs& r) { return r.empty(); });
  return lines;
}

// A piece of a picture, one whole number of blocks tall: text above or below the table, the
// header row, or a row of the table.
struct Strip {
  enum Kind { text, header, row } kind;
  std::shared_ptr<Canvas> canvas;
  int height() const { return canvas->height(); }
};

struct Placed {
  std::size_t column, columns;
  const ListCell* cell;
};

// What a failure of the set's files comes to for the seller.
void told(Made& made, const SetFailure& failure) {
  switch (failure.kind) {
    case SetFailure::none: made.outcome = Outcome::made; break;
    case SetFailure::diskFull: made.outcome = Outcome::diskFull; break;
    case SetFailure::accessDenied: made.outcome = Outcome::accessDenied; break;
    case SetFailure::held: made.outcome = Outcome::held; break;
    case SetFailure::folderMissing: made.outcome = Outcome::setFolderGone; break;
    case SetFailure::other: made.outcome = Outcome::failed; break;
  }
  made.held = failure.name;
  made.astray = failure.astray;
  made.placedNew = failure.placedNew;
  made.unsettled = failure.unsettled;
}

class Drawer {
 public:
  Drawer(IWICImagingFactory* factory, const Job& job, PictureSet& set, Made& made)
      : factory_(factory), job_(job), set_(set), made_(made),
        tallestPage_(std::max(blockRows, job.limits.tallest / blockRows * blockRows)), measuring_(1, 1), photos_(factory) {}

  // False when the run ends here; made_ says why.
  bool draw(const ListReading& list) {
    list_ = &list;
    sizeColumns();
    if (list.header) header_ = rowStrip(*list.header, Strip::header);
    for (const Runs& line : linesOf(list.above))
      if (!add({Strip::text, textStrip(line, aboveLook, true)})) return false;
    std::size_t done = 0;
    for (const ListRow& row : list.rows) {
      if (WaitForSingleObject(job_.stop, 0) == WAIT_OBJECT_0) return stop(Outcome::stopped);
      std::shared_ptr<Canvas> strip = rowStrip(row, Strip::row);
      if (!strip) return stop(Outcome::failed);
      if (!add({Strip::row, strip})) return false;
      if (job_.progress) job_.progress(++done, list.rows.size());
    }
    for (const Runs& line : linesOf(list.below))
      if (!add({Strip::text, textStrip(line, belowLook, false)})) return false;
    while (!page_.empty())
      if (!finishPage()) return false;
    return drawLong();
  }

  std::vector<std::wstring> names() const {
    std::vector<std::wstring> out;
    for (std::size_t i = 1; i <= pages_.size(); ++i) out.push_back(numberedName(i, pages_.size()));
    for (std::size_t i = 1; i <= longParts_; ++i) out.push_back(longName(i, longParts_));
    return out;
  }
  std::size_t pages() const { return pages_.size(); }
  std::size_t longParts() const { return longParts_; }

 private:
  bool stop(Outcome why) {
    made_.outcome = why;
    return false;
  }
  bool stored(const SetFailure& failure) {
    if (failure.kind == SetFailure::none) return true;
    told(made_, failure);
    return false;
  }

  // Columns from their content: each at least its narrowest, the rest of the width shared in
  // proportion to what each would take unbroken.
  void sizeColumns() {
    std::size_t count = 1;
    auto rows = allRows();
    for (const ListRow* r : rows) {
      std::size_t n = 0;
      for (const ListCell& c : r->cells) n += c.columns;
      count = std::max(count, n);
    }
    std::vector<int> least(count, 2 * padding + 8), natural(count, 2 * padding + 8);
    std::vector<bool> pictures(count, false);
    for (const ListRow* r : rows) {
      if (r->heading) continue;
      for (const Placed& p : placed(*r)) {
        if (p.columns != 1) continue;
        if (!p.cell->pictures.empty()) pictures[p.column] = true;
        Widths w = measure(measuring_.dc(), fonts_, p.cell->runs, list_->header && r == &*list_->header ? headerLook : cellLook, longestWord);
        least[p.column] = std::max(least[p.column], w.least + 2 * padding);
        natural[p.column] = std::max(natural[p.column], w.natural + 2 * padding);
      }
    }
    for (std::size_t c = 0; c < count; ++c)
      if (pictures[c]) {
        least[c] = std::max(least[c], narrowestPictureColumn);
        natural[c] = std::max(natural[c], pictureColumn);
      }
    long sumLeast = 0, sumNatural = 0;
    for (std::size_t c = 0; c < count; ++c) {
      sumLeast += least[c];
      sumNatural += natural[c];
    }
    std::vector<double> share(count);
    for (std::size_t c = 0; c < count; ++c) {
      if (sumNatural <= tableWidth)
        share[c] = double(natural[c]) * tableWidth / sumNatural;
      else if (sumLeast >= tableWidth)
        share[c] = double(least[c]) * tableWidth / sumLeast;
      else
        share[c] = least[c] + double(natural[c] - least[c]) * (tableWidth - sumLeast) / (sumNatural - sumLeast);
    }
    columnX_.assign(count + 1, margin);
    double at = margin;
    for (std::size_t c = 0; c < count; ++c) {
      at += share[c];
      columnX_[c + 1] = static_cast<int>(at + 0.5);
    }
    columnX_[count] = margin + tableWidth;
  }

  std::vector<const ListRow*> allRows() const {
    std::vector<const ListRow*> rows;
    if (list_->header) rows.push_back(&*list_->header);
    for (const ListRow& r : list_->rows) rows.push_back(&r);
    return rows;
  }

  std::vector<Placed> placed(const ListRow& row) const {
    std::vector<Placed> out;
    std::size_t count = columnX_.empty() ? 0 : columnX_.size() - 1, at = 0;
    if (row.heading) {
      for (const ListCell& c : row.cells)
        if (!c.runs.empty()) out.push_back({0, std::max<std::size_t>(count, 1), &c});
      return out;
    }
    for (const ListCell& c : row.cells) {
      out.push_back({at, c.columns, &c});
      at += c.columns;
    }
    return out;
  }

  int x(std::size_t column) const { return columnX_[std::min(column, columnX_.size() - 1)]; }

  std::shared_ptr<Canvas> textStrip(const Runs& line, const TextLook& look, bool centred) {
    Laid laid = layOut(measuring_.dc(), fonts_, line, look, tableWidth);
    auto strip = std::make_shared<Canvas>(width, roundUp(laid.height() + 2 * padding));
    if (!*strip) return nullptr;
    if (centred)
      drawCentred(strip->dc(), laid, margin, padding, tableWidth);
    else
      pictures::draw(strip->dc(), laid, margin, padding);
    return fitted(strip);
  }

  // A row of the table: its cells' pictures and texts, and the lines around them.
  std::shared_ptr<Canvas> rowStrip(const ListRow& row, Strip::Kind kind) {
    const TextLook& look = kind == Strip::header ? headerLook : row.heading ? headingLook : cellLook;
    std::vector<Placed> cells = placed(row);
    struct Content {
      Laid text;
      std::vector<std::pair<int, int>> sizes;  // of each picture
      std::vector<std::optional<std::wstring>> paths;
      std::vector<Laid> names;  // of the pictures that cannot be read
      int height = 0;
    };
    std::vector<Content> contents(cells.size());
    const int tallestContent = tallestPage_ - (header_ ? header_->height() : 0) - 2 * picturePadding;
    int height = 0;
    bool opened = false;  // the one picture of the row stays open from measuring to drawing
    std::size_t pictures = 0;
    for (const Placed& p : cells) pictures += p.cell->pictures.size();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Placed& p = cells[i];
      Content& c = contents[i];
      int cellWidth = x(p.column + p.columns) - x(p.column);
      c.text = layOut(measuring_.dc(), fonts_, p.cell->runs, look, std::max(1, cellWidth - 2 * padding));
      for (const pricelist::ListPicture& picture : p.cell->pictures) {
        std::optional<std::wstring> path = pathOf(picture, job_.folder);
        std::optional<PhotoReader::Opened> size = path ? photos_.open(*path) : std::nullopt;
        int room = std::max(1, cellWidth - 2 * picturePadding);
        int w, h;
        if (size) {
          double scale = std::min({1.0, double(room) / size->width, double(std::max(1, tallestContent - c.text.height())) / size->height});
          w = std::max(1, static_cast<int>(size->width * scale + 0.5));
          h = std::max(1, static_cast<int>(size->height * scale + 0.5));
          opened = pictures == 1;
          if (!opened) photos_.close();
        } else {
          w = std::min(room, 240);
          h = w * 3 / 4;
          std::wstring shown(win::asWide(picture.name));
          if (std::find(made_.missing.begin(), made_.missing.end(), shown) == made_.missing.end())
            made_.missing.push_back(shown);
        }
        c.sizes.emplace_back(w, h);
        c.paths.push_back(size ? path : std::nullopt);
        c.names.push_back(size ? Laid{} : layOut(measuring_.dc(), fonts_, {{picture.name, false, std::nullopt}}, missingLook, std::max(1, w - 8)));
        c.height += h + picturePadding;
      }
      c.height += c.text.height();
      height = std::max(height, c.height + 2 * padding);
    }
    height = std::max(height, 2 * padding + (look.pixels * 3 + 1) / 2);
    auto strip = std::make_shared<Canvas>(width, roundUp(height));
    if (!*strip) return nullptr;
    Canvas& s = *strip;
    if (kind == Strip::header) s.fill(margin, 0, tableWidth, s.height(), headerFill);
    if (row.heading) s.fill(margin, 0, tableWidth, s.height(), headingFill);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Placed& p = cells[i];
      Content& c = contents[i];
      int left = x(p.column), cellWidth = x(p.column + p.columns) - left;
      int y = (s.height() - c.height) / 2;
      for (std::size_t k = 0; k < c.sizes.size(); ++k) {
        auto [w, h] = c.sizes[k];
        int px = left + (cellWidth - w) / 2;
        bool drawn = false;
        if (c.paths[k]) {
          if (!opened) photos_.open(*c.paths[k]);
          drawn = photos_.draw(s, px, y, w, h);
          photos_.close();
          opened = false;
        }
        if (!drawn) {
          s.fill(px, y, w, h, missingFill);
          if (c.names[k].pieces.empty()) {
            std::wstring shown(win::asWide(p.cell->pictures[k].name));
            c.names[k] = layOut(measuring_.dc(), fonts_, {{p.cell->pictures[k].name, false, std::nullopt}}, missingLook, std::max(1, w - 8));
            if (std::find(made_.missing.begin(), made_.missing.end(), shown) == made_.missing.end())
              made_.missing.push_back(shown);
          }
          drawCentred(s.dc(), c.names[k], px + 4, y + std::max(0, (h - c.names[k].height()) / 2), w - 8);
        }
        y += h + picturePadding;
      }
      if (kind == Strip::header || row.heading)
        drawCentred(s.dc(), c.text, left + padding, y, cellWidth - 2 * padding);
      else
        pictures::draw(s.dc(), c.text, left + padding, y);
    }
    // The lines: above the row, and left of each cell and at the right end.
    s.fill(margin, 0, tableWidth, 1, lineColour);
    for (const Placed& p : cells) s.fill(x(p.column), 0, 1, s.height(), lineColour);
    s.fill(margin + tableWidth - 1, 0, 1, s.height(), lineColour);
    return fitted(strip);
  }

  // A strip taller than a picture can hold beside the header, scaled down to fit.
  std::shared_ptr<Canvas> fitted(std::shared_ptr<Canvas> strip) {
    int room = std::max(blockRows, tallestPage_ - (header_ ? header_->height() : 0));
    if (!strip || strip->height() <= room) return strip;
    return scaled(*strip, room);
  }
  // The strip `room` rows tall, in proportion, in the middle of the width.
  std::shared_ptr<Canvas> scaled(Canvas& strip, int room) {
    int w = std::max(1, static_cast<int>(double(width) * room / strip.height()));
    auto small = std::make_shared<Canvas>(width, room);
    if (!*small) return nullptr;
    AreaScaler scaler(width, strip.height(), w, room);
    for (int y = 0; y < strip.height(); ++y) scaler.add(strip.row(y), 4, false, *small, (width - w) / 2, 0);
    return small;
  }

  bool add(Strip strip) {
    if (!strip.canvas) return stop(Outcome::failed);
    for (;;) {
      bool withHeader = strip.kind == Strip::row && header_ && !pageHasHeader();
      int needed = strip.height() + (withHeader ? header_->height() : 0);
      if (page_.empty() || pageHeight() + needed <= tallestPage_) {
        if (withHeader) page_.push_back({Strip::header, header_});
        page_.push_back(std::move(strip));
        return true;
      }
      if (!finishPage()) return false;
    }
  }
  bool pageHasHeader() const {
    return std::any_of(page_.begin(), page_.end(), [](const Strip& s) { return s.kind == Strip::header; });
  }
  int pageHeight() const {
    int h = 0;
    for (const Strip& s : page_) h += s.height();
    return h;
  }

  // The page so far as one picture, with the line that closes the table under each last row.
  std::unique_ptr<Canvas> composed(const std::vector<Strip>& strips) {
    int h = 0;
    for (const Strip& s : strips) h += s.height();
    auto canvas = std::make_unique<Canvas>(width, std::max(h, blockRows));
    if (!*canvas) return nullptr;
    int y = 0;
    for (std::size_t i = 0; i < strips.size(); ++i) {
      canvas->put(*strips[i].canvas, 0, y);
      y += strips[i].height();
      bool tableGoesOn = i + 1 < strips.size() && strips[i + 1].kind == Strip::row;
      if (strips[i].kind != Strip::text && !tableGoesOn) canvas->fill(margin, y - 1, tableWidth, 1, lineColour);
    }
    return canvas;
  }

  // Encoded in memory; over the limit, again at a lower quality, or, where the quality does not
  // change the size, with its last rows left for the next page; a row alone over it, smaller.
  bool finishPage() {
    std::vector<Strip> carried;
    for (;;) {
      std::unique_ptr<Canvas> canvas = composed(page_);
      if (!canvas) return stop(Outcome::failed);
      std::optional<std::string> bytes;
      std::size_t before = 0;
      for (float q : qualities) {
        bytes = JpegWriter::encode(factory_, *canvas, canvas->height(), q);
        if (!bytes) return stop(Outcome::failed);
        if (bytes->size() <= job_.limits.largest || bytes->size() == before) break;
        before = bytes->size();
      }
      std::size_t contents = static_cast<std::size_t>(
          std::count_if(page_.begin(), page_.end(), [](const Strip& s) { return s.kind != Strip::header; }));
      if (bytes->size() > job_.limits.largest && contents > 1) {
        carried.insert(carried.begin(), std::move(page_.back()));
        page_.pop_back();
        continue;
      }
      if (bytes->size() > job_.limits.largest && page_.back().height() > blockRows) {
        int smaller = std::max(blockRows, page_.back().height() * 3 / 4 / blockRows * blockRows);
        page_.back().canvas = scaled(*page_.back().canvas, smaller);
        if (!page_.back().canvas) return stop(Outcome::failed);
        continue;
      }
      if (!stored(set_.add(numberedName(pages_.size() + 1, 1), *bytes))) return false;
      // What the long picture needs of it: its pixels are in the picture now.
      std::vector<Shelf>& shelves = pages_.emplace_back();
      for (const Strip& strip : page_) shelves.push_back({strip.kind, strip.height()});
      page_.clear();
      for (Strip& s : carried)
        if (!add(std::move(s))) return false;
      return true;
    }
  }

  // The long picture from the numbered ones: their rows read back, the header once at the top
  // of each part. A part ends within the limits' rows and bytes.
  bool drawLong() {
    struct Span {
      std::size_t page;  // the page it is read from; none: the header itself
      int y, height;
      Strip::Kind kind;
    };
    std::vector<Span> spans;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
      int y = 0;
      for (const Shelf& s : pages_[p]) {
        if (!(p > 0 && s.kind == Strip::header)) spans.push_back({p, y, s.height, s.kind});
        y += s.height;
      }
    }
    int longest = std::max(blockRows, job_.limits.longestPart / blockRows * blockRows);
    std::size_t next = 0;
    while (next < spans.size()) {
      // The spans of this part.
      bool withHeader = next > 0 && header_ && spans[next].kind == Strip::row;
      int h = withHeader ? header_->height() : 0;
      std::size_t end = next;
      while (end < spans.size() && (end == next || h + spans[end].height <= longest)) h += spans[end++].height;
      std::optional<std::string> bytes;
      std::size_t before = 0;
      for (float q : qualities) {
        if (WaitForSingleObject(job_.stop, 0) == WAIT_OBJECT_0) return stop(Outcome::stopped);
        JpegWriter writer(factory_);
        if (!writer.begin(width, h, q)) return stop(Outcome::failed);
        if (withHeader) writer.write(header_->row(0), header_->height(), width * 4);
        PageReader reader(factory_);
        std::size_t open = pages_.size();
        for (std::size_t i = next; i < end; ++i) {
          if (WaitForSingleObject(job_.stop, 0) == WAIT_OBJECT_0) return stop(Outcome::stopped);
          if (spans[i].page != open && !reader.open(set_.temporaryOf(numberedName(spans[i].page + 1, 1))))
            return stop(Outcome::failed);
          open = spans[i].page;
          if (!reader.copy(spans[i].y, spans[i].height, writer)) return stop(Outcome::failed);
        }
        bytes = writer.finish();
        if (!bytes) return stop(Outcome::failed);
        if (bytes->size() <= job_.limits.largestPart || bytes->size() == before) break;
        before = bytes->size();
      }
      if (bytes->size() > job_.limits.largestPart && end - next > 1) {
        longest = std::max(blockRows, h / 2 / blockRows * blockRows);
        continue;
      }
      if (!stored(set_.add(L"报价单-长图-" + std::to_wstring(++longParts_) + L".jpg", *bytes))) return false;
      next = end;
    }
    return true;
  }

  IWICImagingFactory* factory_;
  const Job& job_;
  PictureSet& set_;
  Made& made_;
  const int tallestPage_;  // a whole number of blocks
  const ListReading* list_ = nullptr;
  Canvas measuring_;
  Fonts fonts_;
  PhotoReader photos_;
  std::vector<int> columnX_;
  std::shared_ptr<Canvas> header_;
  std::vector<Strip> page_;
  // The strips of each picture made, as their kinds and heights.
  struct Shelf {
    Strip::Kind kind;
    int height;
  };
  std::vector<std::vector<Shelf>> pages_;
  std::size_t longParts_ = 0;
};

// The set's folder: made by the run, or one there already that is truly a folder here.
Outcome setFolder(const std::wstring& path, bool& made) {
  made = CreateDirectoryW(path.c_str(), nullptr) != FALSE;
  if (made) return Outcome::made;
  DWORD error = GetLastError();
  DWORD attributes = win::attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (error == ERROR_DISK_FULL) return Outcome::diskFull;
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) return Outcome::accessDenied;
    return Outcome::failed;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Outcome::setIsAFile;
  if (isLinked(path, true)) return Outcome::setIsALink;
  return Outcome::made;
}

Made run(const Job& job) {
  Made made;
  DWORD attributes = win::attributesOf(job.folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    made.outcome = Outcome::noFolder;
    return made;
  }
  pricelist::FileContent page = readCarefully(job.folder + L"\\" + std::wstring(win::asWide(pricelist::pageFileName)));
  if (page.state == pricelist::FileContent::State::missing) {
    made.outcome = Outcome::noPage;
    return made;
  }
  if (page.state == pricelist::FileContent::State::unreadable) {
    made.outcome = Outcome::pageHeld;
    return made;
  }
  Codec codec;
  std::wstring shown = plainForm(job.folder);
  std::optional<ListReading> list = pricelist::readList(page.bytes, codec, win::asU16(shown), &made.charset);
  page = {};
  if (!list) {
    made.outcome = Outcome::unreadableCharset;
    return made;
  }
  if (list->pictureRows == 0) {
    made.outcome = Outcome::noPictureRows;
    return made;
  }

  win::ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(windows7ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.out()))))
    return made;
  std::wstring folder = job.folder + L"\\" + std::wstring(setFolderName);
  bool madeFolder = false;
  if (Outcome o = setFolder(folder, madeFolder); o != Outcome::made) {
    made.outcome = o;
    return made;
  }
  made.outcome = Outcome::made;
  {
    PictureSet set(folder, job.calls);
    if (set.left().kind != SetFailure::none) {
      // Nothing may go in over a killed run's set that is not back in place.
      told(made, set.left());
      made.lastRunsSet = true;
      return made;
    }
    Drawer drawer(factory.p, job, set, made);
    if (drawer.draw(*list)) {
      SetFailure put = set.put(drawer.names());
      told(made, put);
      if (put.kind == SetFailure::none) {
        made.numbered = drawer.pages();
        made.longParts = drawer.longParts();
        return made;
      }
      if (!put.earlierWhole()) return made;
    }
  }
  // Nothing half made: the temporaries are gone with the set, and a folder made for them too.
  if (madeFolder) RemoveDirectoryW(folder.c_str());
  return made;
}

}  // namespace

Made makePictures(const Job& job) {
  try {
    return run(job);
  } catch (...) {
    // Memory running out over a huge page, say: nothing was put in place.
    return {};
  }
}

}  // namespace app::pictures
