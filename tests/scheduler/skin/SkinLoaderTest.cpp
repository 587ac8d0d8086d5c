// Reading skin descriptions: the shipped list-window skin, the format's
// details, the number and colour rules, bitmap resolution, and broken or
// hostile files, after which what was read stays in use.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "SkinTestFiles.h"
#include "scheduler/skin/SkinControlIds.h"
#include "scheduler/skin/SkinLoader.h"
#include "scheduler/skin/SkinOutline.h"
#include "tests/support/TempDir.h"

namespace quorvane::skin {
namespace {

using testing::ScheduleSkinBitmapNames;
using testing::TempDir;
using testing::TouchBitmaps;
using testing::WriteTextFile;

// Folder, below the app folder, where the shipped description and its bitmaps are written in the
// temporary tree. It is the shipped imagepath written with forward slashes, so resolved bitmap
// paths land here.
constexpr const char* kImageFolder = "skin/Harbor Mist/schedule";

// Reads the shipped description byte for byte in binary mode, so tests can copy it unchanged into
// a temporary app folder. A file that cannot be opened yields an empty string.
std::string ShippedDescription() {
  std::ifstream in(testing::SourceFolder() + "/data/skin/Harbor Mist/schedule/schedule.xml", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One expected record of the shipped skin. The bitmap stem is what a button's four state files are
// built from, by adding "-up.bmp", "-down.bmp", "-focus.bmp" and "-disable.bmp".
struct ExpectedControl {
  int id;
  const char* type;
  int fix;
  SkinRect rect;
  const char* tooltip;
  const char* face;  // bitmap stem of a button, else nullptr
};

// Eight expected controls, each looked up by id, so the file may list them in any order.
const ExpectedControl kShippedControls[] = {
    {kSkinAddButton, "button", 2, {12, 211, 72, 24}, "LAB_ADD_NEW_SCHEDULE", "btn-add"},
    {kSkinUpdateButton, "button", 2, {90, 211, 72, 24}, "LAB_UPDATE_SCHEDULE", "btn-update"},
    {kSkinDeleteButton, "button", 2, {168, 211, 72, 24}, "LAB_DELETE_SCHEDULE", "btn-delete"},
    {kSkinDeleteAllButton, "button", 3, {316, 211, 72, 24}, "LAB_DELETE_ALL_SCHEDULES", "btn-deleteall"},
    {kSkinCloseButton, "button", 1, {372, 8, 20, 20}, "LAB_CLOSE", "btn-close"},
    {kSkinScheduleList, "list", 4, {8, 40, 384, 138}, "", nullptr},
    {kSkinClockLabel, "label", 2, {12, 182, 180, 16}, "", nullptr},
    {kSkinNextLabel, "label", 3, {196, 182, 192, 16}, "", nullptr},
};

// Strict overlap of half-open rectangles, so sharing an edge does not count. For example,
// {0,0,10,10} and {10,0,5,5} fail on b.x (10) < a.x + a.w (10).
bool Overlap(const SkinRect& a, const SkinRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Loads the real description from QUORVANE_SOURCE_DIR, or from the working folder when that is
// unset. No bitmaps exist there, so only the numbers, texts and colours are checked.
TEST(SkinLoaderTest, ShippedListWindowSkinInTheSourceTree) {
  const std::string app = testing::SourceFolder() + "/data";
  CSkinStyle style;
  const platform::Status status = LoadSkinStyle(app, kScheduleSkinFile, style);
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(style.minwidth, kSkinStartWidth);
  EXPECT_EQ(style.minheight, kSkinStartHeight);
  // imagepath is kept exactly as written, backslashes included. Separators are only converted when
  // a bitmap path is resolved.
  EXPECT_EQ(style.imagepath, "skin\\Harbor Mist\\schedule\\");
  // Equal size plus a successful Find for each of the eight distinct expected ids proves there are
  // no extra records and no duplicate ids.
  ASSERT_EQ(style.controls.size(), std::size(kShippedControls));

  for (const ExpectedControl& want : kShippedControls) {
    SCOPED_TRACE(want.id);
    const SkinControl* c = style.Find(want.id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, want.type);
    EXPECT_EQ(c->fix, want.fix);
    // Compared as one SkinRect so a failure prints the whole rectangle.
    EXPECT_EQ((SkinRect{c->x, c->y, c->w, c->h}), want.rect);
    EXPECT_EQ(c->tooltip, want.tooltip);
    // The bitmaps are rendered into the build tree, not the source tree.
    EXPECT_TRUE(c->up.empty() && c->down.empty() && c->focus.empty() && c->disable.empty());
    // Inside the window, clear of the cut corners (8 pixels) and of each other.
    EXPECT_GE(c->x, 8);
    // The close button is exactly on this limit: 372 + 20 = 392 = minwidth - 8 at a 400-pixel
    // width.
    EXPECT_LE(c->x + c->w, style.minwidth - 8);
    EXPECT_GE(c->y, 8);
    EXPECT_LE(c->y + c->h, style.minheight - 8);
    for (const SkinControl& other : style.controls) {
      if (other.id != c->id) {
        // Uses the expected rectangle against every other loaded control. The id check skips the
        // control itself.
        EXPECT_FALSE(Overlap(want.rect, {other.x, other.y, other.w, other.h})) << other.id;
      }
    }
  }
  // Buttons sit in the 44-pixel bottom band, the close button in the 36-pixel title band.
  for (int id : {kSkinAddButton, kSkinUpdateButton, kSkinDeleteButton, kSkinDeleteAllButton}) {
    // The buttons' y of 211 must be at least minheight - 44.
    EXPECT_GE(style.Find(id)->y, style.minheight - 44) << id;
  }
  // The close button's bottom is 8 + 20 = 28, inside the 36-pixel band.
  EXPECT_LE(style.Find(kSkinCloseButton)->y + style.Find(kSkinCloseButton)->h, 36);
  // White text on blue-grey for both labels.
  for (int id : {kSkinClockLabel, kSkinNextLabel}) {
    const SkinControl* label = style.Find(id);
    EXPECT_EQ(label->textcolor, MakeSkinColor(255, 255, 255)) << id;
    // Blue-grey is checked loosely: red below blue, and blue below 160.
    EXPECT_LT(SkinRed(label->bgcolor), SkinBlue(label->bgcolor)) << id;
    EXPECT_LT(SkinBlue(label->bgcolor), 160) << id;
  }
  const SkinControl* list = style.Find(kSkinScheduleList);
  // Only requires that the list's text stays readable against its background, not particular
  // colours.
  EXPECT_NE(list->bgcolor, list->textcolor);

  // The band heights here match the limits used above: a 36-pixel top band and a 44-pixel bottom
  // band, followed by a fill piece.
  ASSERT_EQ(style.layouts.size(), 3u);
  EXPECT_EQ(style.layouts[0].align, SkinAlign::Top);
  EXPECT_EQ(style.layouts[0].h, 36);
  EXPECT_EQ(style.layouts[1].align, SkinAlign::Bottom);
  EXPECT_EQ(style.layouts[1].h, 44);
  EXPECT_EQ(style.layouts[2].align, SkinAlign::Fill);
}

TEST(SkinLoaderTest, ShippedSkinFindsEveryBitmapOfTheArtwork) {
  TempDir app;
  WriteTextFile(app.File("skin/Harbor Mist/schedule/schedule.xml"), ShippedDescription());
  // Creates every name from ScheduleSkinBitmapNames in the folder the description's imagepath
  // points to.
  TouchBitmaps(app.File(kImageFolder), ScheduleSkinBitmapNames());
  // Resolved paths are the app folder, the imagepath with forward slashes, then the name.
  const std::string folder = app.File(kImageFolder) + "/";

  CSkinStyle style;
  ASSERT_TRUE(LoadSkinStyle(app.path(), kScheduleSkinFile, style));
  for (const ExpectedControl& want : kShippedControls) {
    const SkinControl* c = style.Find(want.id);
    ASSERT_NE(c, nullptr);
    // Lists and labels have no faces, so their up path must stay empty even with all files
    // present.
    if (want.face == nullptr) {
      EXPECT_TRUE(c->up.empty()) << want.id;
      continue;
    }
    // For example, "btn-add" must give .../schedule/btn-add-up.bmp, and likewise for down, focus
    // and disable.
    const std::string stem = folder + want.face;
    EXPECT_EQ(c->up, stem + "-up.bmp");
    EXPECT_EQ(c->down, stem + "-down.bmp");
    EXPECT_EQ(c->focus, stem + "-focus.bmp");
    EXPECT_EQ(c->disable, stem + "-disable.bmp");
  }
  // Band images in layout order: top, bottom, fill.
  const char* bands[] = {"bg-top.bmp", "bg-bottom.bmp", "bg-fill.bmp"};
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(style.layouts[i].children.size(), 1u) << i;
    // A top piece has no bitmap itself. Its single child piece carries the band image.
    EXPECT_TRUE(style.layouts[i].bitmap.empty()) << i;
    EXPECT_EQ(style.layouts[i].children[0].bitmap, folder + bands[i]);
  }
}

// Removing a file, or turning it into a folder, empties just that one path. The load as a whole
// still succeeds.
TEST(SkinLoaderTest, MissingBitmapsLeaveOnlyThoseEmpty) {
  TempDir app;
  WriteTextFile(app.File("skin/Harbor Mist/schedule/schedule.xml"), ShippedDescription());
  TouchBitmaps(app.File(kImageFolder), ScheduleSkinBitmapNames());
  std::filesystem::remove(app.File(kImageFolder) + "/btn-add-down.bmp");
  std::filesystem::remove(app.File(kImageFolder) + "/bg-fill.bmp");
  // A folder of a bitmap's name is not a bitmap.
  std::filesystem::remove(app.File(kImageFolder) + "/btn-close-focus.bmp");
  // A directory with the bitmap's exact name must resolve to an empty path, so resolution requires
  // a regular file, not just an existing path.
  std::filesystem::create_directory(app.File(kImageFolder) + "/btn-close-focus.bmp");

  CSkinStyle style;
  ASSERT_TRUE(LoadSkinStyle(app.path(), kScheduleSkinFile, style));
  const SkinControl* add = style.Find(kSkinAddButton);
  EXPECT_TRUE(add->down.empty());
  EXPECT_FALSE(add->up.empty());
  EXPECT_FALSE(add->focus.empty());
  EXPECT_TRUE(style.Find(kSkinCloseButton)->focus.empty());
  EXPECT_FALSE(style.Find(kSkinCloseButton)->up.empty());
  // layouts[2] is the fill band, whose bg-fill.bmp was removed.
  EXPECT_TRUE(style.layouts[2].children[0].bitmap.empty());
  EXPECT_FALSE(style.layouts[0].children[0].bitmap.empty());
}

// Each case writes a one-control description and checks where its up bitmap resolves. Backslash
// and slash both separate, a missing trailing separator is supplied, and a name may hold
// subfolders. A path that climbs out of the app folder, an absolute path, an empty name or a file
// that does not exist gives an empty string.
TEST(SkinLoaderTest, ImageFolderSeparatorsAndEscapes) {
  struct Case {
    const char* imagepath;
    const char* name;
    const char* expected;  // below the app folder; nullptr: no bitmap
  } cases[] = {
      {"skin\\a\\", "b.bmp", "skin/a/b.bmp"},
      {"skin/a/", "b.bmp", "skin/a/b.bmp"},
      {"skin\\a", "b.bmp", "skin/a/b.bmp"},
      {"skin\\a/", "sub\\b.bmp", "skin/a/sub/b.bmp"},
      {"", "skin\\a\\b.bmp", "skin/a/b.bmp"},
      {"skin\\a\\", "..\\..\\secret.bmp", nullptr},
      {"skin\\..\\..\\", "secret.bmp", nullptr},
      {"/skin/a/", "b.bmp", nullptr},
      {"skin\\a\\", "/etc/b.bmp", nullptr},
      {"skin\\a\\", "", nullptr},
      {"skin\\a\\", "missing.bmp", nullptr},
  };
  TempDir root;
  const std::string app = root.File("app");
  // sub/b.bmp exists so the nested-name case has a real target.
  TouchBitmaps(app + "/skin/a", {"b.bmp", "sub/b.bmp"});
  // secret.bmp sits one level above the app folder. The "skin\\..\\..\\" case would therefore
  // reach an existing file if its ".." steps were followed.
  TouchBitmaps(root.path(), {"secret.bmp"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.imagepath) + " + " + c.name);
    // The same s.xml is rewritten for each case, and each case loads into a fresh style.
    WriteTextFile(app + "/s.xml", std::string("<style imagepath=\"") + c.imagepath +
                                      "\"><controls><c id=\"1\"><up>" + c.name + "</up></c></controls></style>");
    CSkinStyle style;
    // A rejected path still gives a successful load; only that bitmap is left empty.
    ASSERT_TRUE(LoadSkinStyle(app, "s.xml", style));
    ASSERT_EQ(style.controls.size(), 1u);
    EXPECT_EQ(style.controls[0].up, c.expected == nullptr ? std::string() : app + "/" + c.expected);
  }
}

// The number rule: skip leading whitespace, take an optional sign, read decimal digits up to the
// first non-digit, and clamp to the int range. No digits gives 0. So "0x10" stops at x after 0, "1
// 2" stops at the space, and "- 3" has a sign with no digit after it.
TEST(SkinLoaderTest, NumberRule) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"12", 12},     {"  7px", 7},           {"-1", -1},          {"+5", 5},        {"abc", 0},
      {"", 0},        {"0x10", 0},            {"1 2", 1},          {"- 3", 0},       {"\n 40\n", 40},
      {"2147483647", INT_MAX}, {"99999999999999999999", INT_MAX}, {"-99999999999999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(SkinNumber(c.text), c.value) << '"' << c.text << '"';
}

// MakeSkinColor clamps each channel to 0..255 and packs red into the low byte, green into the
// middle byte and blue into the high byte. For example, 1,2,3 gives 0x030201, and 300,-5,255
// becomes 255,0,255, which gives 0xFF00FF. SkinRed, SkinGreen and SkinBlue unpack the channels.
TEST(SkinLoaderTest, ColourRuleAndColourElements) {
  struct Case {
    int r, g, b;
    SkinColor packed;
  } cases[] = {
      {1, 2, 3, 0x030201u}, {255, 0, 0, 0x0000FFu}, {0, 0, 255, 0xFF0000u}, {300, -5, 255, 0xFF00FFu},
  };
  for (const Case& c : cases) {
    const SkinColor colour = MakeSkinColor(c.r, c.g, c.b);
    EXPECT_EQ(colour, c.packed) << c.r << "," << c.g << "," << c.b;
  }
  EXPECT_EQ(SkinRed(0x030201u), 1);
  EXPECT_EQ(SkinGreen(0x030201u), 2);
  EXPECT_EQ(SkinBlue(0x030201u), 3);

  TempDir app;
  // Colour elements take r, g and b attributes read by the number rule. A missing or unreadable
  // attribute counts as 0, so g='x' gives 0 and b='7px' gives 7.
  WriteTextFile(app.File("s.xml"),
                "<style><controls>"
                "<c id='1'><bgcolor r='10' g='20' b='30'/><textcolor r='255' g='x' b='7px'/></c>"
                "<c id='2'><bgcolor g='9'/></c>"
                "</controls></style>");
  CSkinStyle style;
  ASSERT_TRUE(LoadSkinStyle(app.path(), "s.xml", style));
  EXPECT_EQ(style.Find(1)->bgcolor, MakeSkinColor(10, 20, 30));
  EXPECT_EQ(style.Find(1)->textcolor, MakeSkinColor(255, 0, 7));
  EXPECT_EQ(style.Find(2)->bgcolor, MakeSkinColor(0, 9, 0));
  // A control without a textcolor element keeps 0.
  EXPECT_EQ(style.Find(2)->textcolor, 0u);
}

// One file exercising the format's details: the number rule on style attributes, repeated
// sections, the first record winning, case-free align names, and which children count as pieces.
TEST(SkinLoaderTest, FormatDetails) {
  TempDir app;
  TouchBitmaps(app.File("img"), {"a.bmp", "b.bmp"});
  // Sections in any order and number; any element name for a control or a
  // top piece; unknown elements ignored.
  WriteTextFile(app.File("s.xml"), R"(<?xml version="1.0"?>
<style minwidth="300px" minheight="x" maxwidth="900" imagepath="img\">
  <layouts>
    <band align="TOP" x="1" y="2" w="3" h="4">
      <a align="Left" w="5"><file>a.bmp</file><layout align="bottom" h="6"><file>b.bmp</file></layout><note/></a>
      <file align="right">b.bmp</file>
    </band>
  </layouts>
  <ignored><c id="99"/></ignored>
  <controls>
    <button id="7" type="BUTTON"><tooltip>LAB_X</tooltip><x>1</x><y>2</y><w>3</w><h>4</h><fix>-1</fix></button>
    <control id="7" type="label"/>
  </controls>
  <controls><anything id="8"><x>9</x><x>10</x></anything></controls>
  <layouts><piece align="middle"/><piece/><piece align="Bottom" h="44"/></layouts>
</style>)");
  CSkinStyle style;
  const platform::Status status = LoadSkinStyle(app.path(), "s.xml", style);
  ASSERT_TRUE(status) << status.error().message;
  // "300px" reads 300 by the number rule, "x" reads 0, and maxheight is absent so it stays 0.
  EXPECT_EQ(style.minwidth, 300);
  EXPECT_EQ(style.minheight, 0);
  EXPECT_EQ(style.maxwidth, 900);
  EXPECT_EQ(style.maxheight, 0);

  // Three records: both id-7 elements and the id-8 element. The c inside <ignored> is not read, so
  // Find(99) fails.
  ASSERT_EQ(style.controls.size(), 3u);
  EXPECT_EQ(style.Find(99), nullptr);
  const SkinControl* seven = style.Find(7);
  ASSERT_NE(seven, nullptr);
  // Find returns the first record with an id. The later id-7 label stays in controls but is never
  // found.
  EXPECT_EQ(seven, &style.controls[0]);  // the first record of an id
  // The type "BUTTON" must come back as "button".
  EXPECT_EQ(seven->type, "button");
  EXPECT_EQ(seven->tooltip, "LAB_X");
  EXPECT_EQ((SkinRect{seven->x, seven->y, seven->w, seven->h}), (SkinRect{1, 2, 3, 4}));
  // A fix of -1 in the file must read as kFixNever.
  EXPECT_EQ(seven->fix, kFixNever);
  // The first <x> wins: 9, not 10.
  EXPECT_EQ(style.Find(8)->x, 9);
  // A control with no <fix> element gets kFixKeep.
  EXPECT_EQ(style.Find(8)->fix, kFixKeep);

  // Layouts sections add up in file order: the band, then the three pieces of the second section.
  ASSERT_EQ(style.layouts.size(), 4u);
  const SkinPiece& band = style.layouts[0];
  // Align names match without regard to case: "TOP", "Left", "bottom" and "right" are all
  // accepted.
  EXPECT_EQ(band.align, SkinAlign::Top);
  EXPECT_EQ((SkinRect{band.x, band.y, band.w, band.h}), (SkinRect{1, 2, 3, 4}));
  EXPECT_TRUE(band.bitmap.empty());
  // Every child of a top piece is a piece, even one named "file".
  ASSERT_EQ(band.children.size(), 2u);
  const SkinPiece& a = band.children[0];
  EXPECT_EQ(a.align, SkinAlign::Left);
  EXPECT_EQ(a.w, 5);
  EXPECT_EQ(a.bitmap, app.File("img") + "/a.bmp");
  // Below the top level only <layout> elements are children.
  ASSERT_EQ(a.children.size(), 1u);
  // <note/> is skipped; only the nested <layout> becomes a child.
  EXPECT_EQ(a.children[0].align, SkinAlign::Bottom);
  EXPECT_EQ(a.children[0].bitmap, app.File("img") + "/b.bmp");
  EXPECT_EQ(band.children[1].align, SkinAlign::Right);
  EXPECT_TRUE(band.children[1].bitmap.empty());
  // An unknown align ("middle") and a missing align both fall back to Fill.
  EXPECT_EQ(style.layouts[1].align, SkinAlign::Fill);
  EXPECT_EQ(style.layouts[2].align, SkinAlign::Fill);
  EXPECT_EQ(style.layouts[3].align, SkinAlign::Bottom);
}

// Files that cannot be read as a skin must fail with a message and leave the style empty. The
// cases are bad XML, a root other than style, a DOCTYPE with an external entity, a FIFO, a folder,
// a file over kMaxSkinFileBytes, and a missing file.
TEST(SkinLoaderTest, UnreadableFilesFailAndLeaveNoSkin) {
  TempDir app;
  WriteTextFile(app.File("notxml.xml"), "this is not <xml");
  WriteTextFile(app.File("wrongroot.xml"), "<skin minwidth='400'><controls><c id='1'/></controls></skin>");
  WriteTextFile(app.File("entity.xml"),
                "<!DOCTYPE style [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><style minwidth='1'>&e;</style>");
  // Opening a FIFO for reading blocks until a writer appears, so this case only finishes if the
  // load fails without reading it.
  ASSERT_EQ(::mkfifo(app.File("fifo.xml").c_str(), 0600), 0);
  std::filesystem::create_directory(app.File("folder.xml"));
  {
    std::string huge = "<style><controls>";
    while (huge.size() <= kMaxSkinFileBytes) huge += "<c id='1'><x>1</x></c>";
    WriteTextFile(app.File("huge.xml"), huge + "</controls></style>");
  }
  const char* files[] = {"notxml.xml", "wrongroot.xml", "entity.xml", "fifo.xml", "folder.xml", "huge.xml", "none.xml"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    CSkinStyle style;
    style.minwidth = 5;  // a load starts from nothing
    style.controls.push_back({});
    const platform::Status status = LoadSkinStyle(app.path(), file, style);
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.error().message.empty());
    // The style was given a width and a control beforehand, and both must be gone after the failed
    // load.
    EXPECT_TRUE(style.Empty());
    EXPECT_EQ(style.minwidth, 0);
  }
}

// Unlike an unreadable file, a file that hits a count or depth limit fails the load but keeps
// everything read up to the limit.
TEST(SkinLoaderTest, LimitsEndTheLoadKeepingWhatWasRead) {
  TempDir app;
  std::string many = "<style minwidth='400' minheight='245'><layouts><top align='top' h='36'/></layouts><controls>";
  // kMaxSkinControls + 5 controls with ids from 2000 and x equal to their index, so the last kept
  // record shows exactly where reading stopped.
  for (std::size_t i = 0; i < kMaxSkinControls + 5; ++i) {
    many += "<c id='" + std::to_string(2000 + i) + "'><x>" + std::to_string(i) + "</x></c>";
  }
  // A layouts section after the controls, which must not be reached once the control limit ends
  // the load.
  many += "</controls><layouts><never align='bottom'/></layouts></style>";
  WriteTextFile(app.File("many.xml"), many);

  CSkinStyle style;
  EXPECT_FALSE(LoadSkinStyle(app.path(), "many.xml", style));
  EXPECT_EQ(style.minwidth, 400);
  EXPECT_EQ(style.minheight, 245);
  // Exactly kMaxSkinControls records are kept: the last has id 2000 + kMaxSkinControls - 1 and x
  // kMaxSkinControls - 1.
  ASSERT_EQ(style.controls.size(), kMaxSkinControls);
  EXPECT_EQ(style.controls.back().id, static_cast<int>(2000 + kMaxSkinControls - 1));
  EXPECT_EQ(style.controls.back().x, static_cast<int>(kMaxSkinControls - 1));
  ASSERT_EQ(style.layouts.size(), 1u);  // the piece after the failure is not read
  EXPECT_EQ(style.layouts[0].h, 36);

  // Nesting beyond the depth limit: the levels above it stay.
  std::string deep = "<style><layouts><top align='top' h='10'>";
  // kMaxSkinPieceDepth + 3 nested layout elements below the top piece.
  for (int i = 0; i < kMaxSkinPieceDepth + 3; ++i) deep += "<layout align='fill' h='" + std::to_string(i) + "'>";
  for (int i = 0; i < kMaxSkinPieceDepth + 3; ++i) deep += "</layout>";
  deep += "</top></layouts></style>";
  WriteTextFile(app.File("deep.xml"), deep);
  // The same style object is reused. A new load replaces its content, so the results below come
  // from deep.xml alone.
  EXPECT_FALSE(LoadSkinStyle(app.path(), "deep.xml", style));
  ASSERT_EQ(style.layouts.size(), 1u);
  int depth = 0;
  // Counts levels below the top piece by following the first child. The top piece plus
  // kMaxSkinPieceDepth nested levels must be kept.
  for (const SkinPiece* p = &style.layouts[0]; !p->children.empty(); p = &p->children[0]) ++depth;
  EXPECT_EQ(depth, kMaxSkinPieceDepth);
  // The controls left over from many.xml are cleared by the new load.
  EXPECT_TRUE(style.controls.empty());

  // Too many pieces in total.
  std::string wide = "<style><layouts>";
  // kMaxSkinPieces + 1 sibling top pieces. Exactly kMaxSkinPieces are kept and the load fails.
  for (std::size_t i = 0; i < kMaxSkinPieces + 1; ++i) wide += "<p align='fill'/>";
  WriteTextFile(app.File("wide.xml"), wide + "</layouts></style>");
  EXPECT_FALSE(LoadSkinStyle(app.path(), "wide.xml", style));
  EXPECT_EQ(style.layouts.size(), kMaxSkinPieces);
}

}  // namespace
}  // namespace quorvane::skin
