// The renderer refuses a table and drawings that do not match before it
// writes anything, and writes what it draws in the format the table asks.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "tests/support/TempDir.h"
#include "tools/artwork/Canvas.h"
#include "tools/artwork/Renderer.h"

namespace quorvane::artwork {
namespace {

using P = ArtworkProgram;
using K = KeyColour;

// The ink fills each canvas and is also the matte that Flatten blends onto, so a picture drawn
// with it ends up one opaque colour apart from any keyed corner.
const QColor kInk(40, 60, 80);

// An opaque picture of the entry's size, with a keyed corner where it is
// keyed.
QImage Plain(const ArtworkEntry& e) {
  QImage canvas = NewCanvas(e.width, e.height, kInk);
  // Only colour-keyed entries get a transparent top-left pixel. Flatten turns that pixel into the
  // key colour, which is what the corner checks below look for. Alpha and unkeyed entries stay
  // fully covered.
  if (e.key == K::Magenta || e.key == K::White) canvas.setPixelColor(0, 0, Qt::transparent);
  return Flatten(canvas, e.key, kInk);
}

// Holds one entry per key kind (magenta, none, white, alpha), spread over two programs and both
// roots. The refusal cases pick entries by position, so reordering this list changes which entry
// each case breaks.
std::vector<ArtworkEntry> SmallTable() {
  return {
      {P::Scheduler, 1, "a/status.bmp", 24, 20, K::Magenta, ArtworkRoot::Data, "keyed"},
      {P::Keywise, 1, "b/plain.bmp", 10, 7, K::None, ArtworkRoot::Data, "plain"},
      {P::Keywise, 2, "b/list.bmp", 9, 9, K::White, ArtworkRoot::Data, "white keyed"},
      {P::Keywise, 3, "hicolor/8x8/apps/x.png", 8, 8, K::Alpha, ArtworkRoot::IconTheme, "icon"},
  };
}

// Gives every table entry the Plain drawer under its (program, resource) pair, so the unchanged
// table and map match exactly.
DrawerMap DrawersFor(const std::vector<ArtworkEntry>& table) {
  DrawerMap drawers;
  for (const ArtworkEntry& e : table) drawers[{e.program, e.resource}] = Plain;
  return drawers;
}

std::size_t FilesBelow(const std::string& folder) {
  // A folder that was never created counts as zero, so a refusal may either leave the folders
  // empty or never create them.
  if (!std::filesystem::exists(folder)) return 0;
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) n += entry.is_regular_file();
  return n;
}

std::string Bytes(const std::string& path) {
  // A file that cannot be opened reads as an empty string, which then fails the image and header
  // checks.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ArtworkRenderTest, WritesEachEntryInItsFormatBelowItsRoot) {
  testing::TempDir dir;
  const auto table = SmallTable();
  // Data entries go below "data" and icon-theme entries below "icons", both inside the temp dir,
  // so counting below the temp dir covers both roots.
  const auto rendered = RenderAll(table, DrawersFor(table), dir.File("data"), dir.File("icons"));
  ASSERT_TRUE(rendered) << rendered.error().message;
  // Exactly one file per entry, so no extra or temporary files may remain.
  EXPECT_EQ(FilesBelow(dir.path()), table.size());
  for (const ArtworkEntry& e : table) {
    const std::string file = ArtworkFile(e, dir.File("data"), dir.File("icons"));
    SCOPED_TRACE(file);
    const std::string bytes = Bytes(file);
    QImage read;
    // loadFromData detects the format from the bytes themselves, so this proves the content
    // decodes whatever the file is named.
    ASSERT_TRUE(read.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())));
    EXPECT_EQ(read.size(), QSize(e.width, e.height));
    if (e.key == K::Alpha) {
      // A PNG signature carries the letters "PNG" at offsets 1 to 3.
      EXPECT_EQ(bytes.substr(1, 3), "PNG");
      EXPECT_TRUE(read.hasAlphaChannel());
    } else {
      // Byte 28 is the bits-per-pixel field of the BMP info header that follows the 14-byte file
      // header. The size check makes sure the header reaches that far, and 24 means no alpha
      // channel is stored.
      ASSERT_GE(bytes.size(), 30u);
      EXPECT_EQ(bytes.substr(0, 2), "BM");
      EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24) << "bits per pixel";
    }
  }
  // The key colour survives the encoding.
  QImage keyed(ArtworkFile(table[0], dir.File("data"), dir.File("icons")).c_str());
  // table[0] is the magenta-keyed status icon. Masking off the alpha byte compares RGB only, so
  // the transparent corner Plain set must come back as 0xFF00FF.
  EXPECT_EQ(keyed.pixel(0, 0) & 0xFFFFFFu, 0xFF00FFu);
}

TEST(ArtworkRenderTest, RefusesMismatchesWithNothingWritten) {
  using Change = std::function<void(std::vector<ArtworkEntry>&, DrawerMap&)>;
  const struct {
    const char* name;
    Change change;
    const char* message;
  } cases[] = {
      {"entry without drawing",
       [](auto&, DrawerMap& d) {
         // Keywise 1 stays in the table but loses its drawer.
         d.erase({P::Keywise, 1});
       },
       "nothing draws keywise 1"},
      {"drawing without entry",
       [](auto&, DrawerMap& d) {
         // Iepg has no entry in SmallTable, so this drawer has nothing to draw.
         d[{P::Iepg, 9}] = Plain;
       },
       "iepg 9 has no table entry"},
      {"wrong size",
       [](auto&, DrawerMap& d) {
         // Keywise 1 is 10 x 7. A picture one pixel wider must be reported with the size it was
         // actually drawn at.
         d[{P::Keywise, 1}] = [](const ArtworkEntry&) { return Flatten(NewCanvas(11, 7, kInk), K::None, kInk); };
       },
       "drawn at 11 x 7"},
      {"bitmap left with alpha",
       [](auto&, DrawerMap& d) {
         // An unflattened canvas for a .bmp entry is refused, and the message must point at
         // flattening.
         d[{P::Keywise, 1}] = [](const ArtworkEntry& e) { return NewCanvas(e.width, e.height); };
       },
       "flatten"},
      {"magenta key nowhere at a corner",
       [](auto&, DrawerMap& d) {
         // The picture is flattened with the magenta key but has no transparent pixel, so no
         // corner carries the key colour.
         d[{P::Scheduler, 1}] = [](const ArtworkEntry& e) {
           return Flatten(NewCanvas(e.width, e.height, kInk), K::Magenta, kInk);
         };
       },
       "no corner is magenta"},
      {"white key nowhere at a corner",
       [](auto&, DrawerMap& d) {
         // Keywise 2 is white-keyed, but flattening without a key leaves every corner the ink
         // colour.
         d[{P::Keywise, 2}] = [](const ArtworkEntry& e) {
           return Flatten(NewCanvas(e.width, e.height, kInk), K::None, kInk);
         };
       },
       "no corner is white"},
      {"alpha picture named .bmp", [](auto& t, DrawerMap&) { t[3].path = "hicolor/8x8/apps/x.bmp"; }, "is a .png"},
      {"keyed bitmap named .png", [](auto& t, DrawerMap&) { t[0].path = "a/status.png"; }, "is a .bmp"},
      {"path leaving its folder", [](auto& t, DrawerMap&) { t[1].path = "../plain.bmp"; }, "stay inside"},
      {"absolute path", [](auto& t, DrawerMap&) { t[1].path = "/tmp/plain.bmp"; }, "stay inside"},
      {"empty path part", [](auto& t, DrawerMap&) { t[1].path = "b//plain.bmp"; }, "stay inside"},
      {"resource listed twice",
       [](auto& t, DrawerMap&) {
         // Copies keywise 1 under a new path: the same (program, resource) appears twice with
         // different files.
         t.push_back(t[1]);
         t.back().path = "b/other.bmp";
       },
       "listed twice"},
      {"two entries, one file",
       [](auto& t, DrawerMap& d) {
         // Copies keywise 1 under new resource 7 with its own drawer, so the only conflict is the
         // shared path b/plain.bmp.
         t.push_back(t[1]);
         t.back().resource = 7;
         d[{P::Keywise, 7}] = Plain;
       },
       "same file"},
  };
  // Each case starts from a fresh temp dir, table and drawer map and applies one change. RenderAll
  // must fail with the expected phrase and write zero files, so every check has to happen before
  // any output.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    auto table = SmallTable();
    auto drawers = DrawersFor(table);
    c.change(table, drawers);
    const auto rendered = RenderAll(table, drawers, dir.File("data"), dir.File("icons"));
    ASSERT_FALSE(rendered);
    EXPECT_NE(rendered.error().message.find(c.message), std::string::npos) << rendered.error().message;
    EXPECT_EQ(FilesBelow(dir.path()), 0u);
  }
}

TEST(ArtworkRenderTest, RefusesAnOutputFolderThatIsAFile) {
  testing::TempDir dir;
  // The data folder's name is taken by a regular file. The final check shows RenderAll neither
  // removed nor overwrote it.
  std::ofstream(dir.File("data")) << "not a folder";
  const auto table = SmallTable();
  EXPECT_FALSE(RenderAll(table, DrawersFor(table), dir.File("data"), dir.File("icons")));
  EXPECT_EQ(Bytes(dir.File("data")), "not a folder");
}

TEST(ArtworkRenderTest, FlatteningKeysThinCoverAndKeepsCoveredPixelsOffTheKey) {
  // The matte differs from both key colours, so a blend onto it cannot be mistaken for a keyed
  // pixel.
  const QColor matte(10, 20, 30);
  const struct {
    const char* name;
    QRgb premultiplied;
    K key;
    QRgb expected;
  } cases[] = {
      {"empty, magenta key", qRgba(0, 0, 0, 0), K::Magenta, qRgb(255, 0, 255)},
      {"empty, white key", qRgba(0, 0, 0, 0), K::White, qRgb(255, 255, 255)},
      {"empty, no key: the matte", qRgba(0, 0, 0, 0), K::None, qRgb(10, 20, 30)},
      {"thin cover is keyed", qRgba(100, 0, 0, 100), K::Magenta, qRgb(255, 0, 255)},
      {"half cover blends onto the matte", qRgba(128, 0, 0, 128), K::Magenta, qRgb(133, 10, 15)},
      {"opaque magenta is not the key", qRgba(255, 0, 255, 255), K::Magenta, qRgb(254, 0, 255)},
      {"opaque white is not the key", qRgba(255, 255, 255, 255), K::White, qRgb(254, 255, 254)},
      {"opaque white stays without a key", qRgba(255, 255, 255, 255), K::None, qRgb(255, 255, 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QImage drawn(1, 1, QImage::Format_ARGB32_Premultiplied);
    drawn.setPixel(0, 0, c.premultiplied);
    // Half cover, traced: premultiplied red 128 at alpha 128 over the matte gives red 128 +
    // 10*127/255 ≈ 133, green 20*127/255 ≈ 10 and blue 30*127/255 ≈ 15. Alpha 100 is keyed while
    // 128 blends. Opaque pixels equal to the key move one step off it.
    const QImage flat = Flatten(drawn, c.key, matte);
    // Whatever the key, the result of Flatten carries no alpha channel.
    EXPECT_FALSE(flat.hasAlphaChannel());
    EXPECT_EQ(flat.pixel(0, 0) & 0xFFFFFFu, c.expected & 0xFFFFFFu)
        << std::hex << (flat.pixel(0, 0) & 0xFFFFFFu) << " vs " << (c.expected & 0xFFFFFFu);
  }
  // WithoutPureWhite turns a pure white pixel into 0xFEFEFE, one step below white on every
  // channel.
  const QImage clean = WithoutPureWhite(Flatten(NewCanvas(2, 1, Qt::white), K::None, matte));
  EXPECT_EQ(clean.pixel(0, 0) & 0xFFFFFFu, 0xFEFEFEu);
}

}  // namespace
}  // namespace quorvane::artwork
