// The skin's Qt side offscreen: the background plan drawn with a painter,
// the window outline as mask, skin buttons showing the face of each state,
// their tooltip and accessible name from a language file, and labels.

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <string>

#include "common/lang/LanguageKeys.h"
#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "scheduler/skin/SkinStyle.h"
#include "scheduler/ui/SkinBackground.h"
#include "scheduler/ui/SkinButton.h"
#include "scheduler/ui/SkinImages.h"
#include "scheduler/ui/SkinLabel.h"
#include "scheduler/ui/SkinWindowMask.h"
#include "tests/support/TempDir.h"

namespace quorvane::ui {
namespace {

// Opaque colours used both to paint the test bitmaps and to compare pixels; QImage::pixel on a
// Format_RGB32 image reports alpha 0xFF, so these values compare equal to what is read back.
constexpr QRgb kGrey = 0xFF808080;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kYellow = 0xFFFFFF00;

// The returned path goes straight into skin records; qFatal stops the whole run when the bitmap
// cannot be written, so no check ever runs against a file that is missing by accident.
std::string SaveBmp(const testing::TempDir& dir, const std::string& name, const QImage& image) {
  const std::string path = dir.File(name);
  if (!image.save(QString::fromStdString(path), "BMP")) qFatal("cannot write %s", path.c_str());
  return path;
}

QImage Solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The align and height sit on the outer piece and the bitmap on its one child; every other field
// keeps its default.
skin::SkinPiece Piece(skin::SkinAlign align, int h, const std::string& bitmap) {
  skin::SkinPiece holder;
  holder.align = align;
  holder.h = h;
  skin::SkinPiece child;
  child.bitmap = bitmap;
  holder.children.push_back(child);
  return holder;
}

}  // namespace

// dir_ lives as long as the test object, so files from every slot stay side by side; each slot
// uses its own file names to avoid overwriting another's bitmaps.
class SkinViewTest : public QObject {
  Q_OBJECT

 private:
  testing::TempDir dir_;

 private slots:
  void backgroundFollowsTheEdgeThenFillRule() {
    // Title 40 x 10: red with a green last column. Body 40 x 4: blue, its
    // last row white on the left half (transparent when stretched) and
    // black on the right.
    QImage top = Solid(40, 10, kRed);
    for (int y = 0; y < 10; ++y) top.setPixel(39, y, kGreen);
    QImage fill = Solid(40, 4, kBlue);
    for (int x = 0; x < 40; ++x) fill.setPixel(x, 3, x < 20 ? kWhite : kBlack);

    skin::CSkinStyle style;
    style.layouts.push_back(Piece(skin::SkinAlign::Top, 10, SaveBmp(dir_, "top.bmp", top)));
    style.layouts.push_back(Piece(skin::SkinAlign::Fill, 0, SaveBmp(dir_, "fill.bmp", fill)));
    style.layouts.push_back(Piece(skin::SkinAlign::Bottom, 5, dir_.File("missing.bmp")));

    // Grey marks pixels the painter never touched: the title covers rows 0–9, the 5-row bottom
    // band rows 45–49, and the body is left rows 10–44.
    QImage canvas = Solid(100, 50, kGrey);
    SkinImages images;
    {
      // The painter ends at the close of this block, so all drawing is finished before the probes
      // read the canvas.
      QPainter painter(&canvas);
      PaintSkinBackground(painter, style, canvas.size(), images);
    }
    struct Probe {
      int x, y;
      QRgb colour;
      const char* what;
    } probes[] = {
        {5, 5, kRed, "title in its own size"},
        {39, 5, kGreen, "title's last column"},
        {90, 5, kGreen, "title's last column stretched"},
        {5, 11, kBlue, "body in its own size"},
        {5, 30, kGrey, "white of the body's last row is transparent"},
        {30, 30, kBlack, "body's last row stretched"},
        {90, 11, kBlue, "body's last column stretched"},
        {90, 13, kBlack, "body's last column, last row"},
        {90, 40, kBlack, "last pixel in the corner"},
        {30, 44, kBlack, "body ends above the bottom band"},
        {30, 47, kGrey, "missing bottom bitmap leaves its band alone"},
    };
    // On failure the message shows the pixel actually found as 8 hex digits beside the probe's
    // description.
    for (const Probe& p : probes) {
      QVERIFY2(canvas.pixel(p.x, p.y) == p.colour,
               qPrintable(QString("%1 at %2,%3: %4").arg(p.what).arg(p.x).arg(p.y).arg(canvas.pixel(p.x, p.y), 8, 16)));
    }
  }

  // At 400 x 245 the corners are cut away: (3,3) is outside while (10,3) on the same row is
  // inside. After a resize, ApplySkinOutline must build the mask from the new size.
  void outlineBecomesTheWindowMask() {
    QWidget window;
    window.resize(400, 245);
    ApplySkinStartOutline(window);
    struct Probe {
      int x, y;
      bool inside;
    } atStart[] = {{200, 120, true}, {0, 0, false},  {3, 3, false},    {396, 2, false},
                   {2, 241, false},  {397, 242, false}, {10, 3, true}, {390, 240, true}};
    for (const Probe& p : atStart) {
      QVERIFY2(window.mask().contains(QPoint(p.x, p.y)) == p.inside, qPrintable(QString("%1,%2").arg(p.x).arg(p.y)));
    }
    window.resize(640, 480);
    ApplySkinOutline(window, window.size());
    const QRegion mask = window.mask();
    QCOMPARE(mask.boundingRect(), QRect(0, 0, 640, 480));
    QVERIFY(mask.contains(QPoint(630, 470)));
    QVERIFY(!mask.contains(QPoint(638, 478)));
    QVERIFY(!mask.contains(QPoint(638, 1)));
    QVERIFY(!mask.contains(QPoint(1, 478)));
    QVERIFY(mask.contains(QPoint(320, 0)));
  }

  // The 8 x 6 bitmaps are drawn over a 72 x 24 button. The line edit gives the focus somewhere
  // else to go, and the window must be exposed and active before setFocus has any effect.
  void skinButtonShowsTheFaceOfEachState() {
    skin::SkinControl record;
    record.id = 1002;
    record.type = "button";
    record.x = 10;
    record.y = 10;
    record.w = 72;
    record.h = 24;
    record.up = SaveBmp(dir_, "up.bmp", Solid(8, 6, kRed));
    record.down = SaveBmp(dir_, "down.bmp", Solid(8, 6, kGreen));
    record.focus = SaveBmp(dir_, "focus.bmp", Solid(8, 6, kBlue));
    record.disable = SaveBmp(dir_, "disable.bmp", Solid(8, 6, kGrey));

    QWidget window;
    window.resize(200, 100);
    SkinImages images;
    // The window owns the button; no language table is passed here, unlike the tooltip test.
    auto* button = new SkinButton(record, images, nullptr, &window);
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 60, 80, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QCOMPARE(button->geometry(), QRect(10, 10, 72, 24));

    struct Step {
      const char* what;
      std::function<void()> act;
      skin::SkinFace face;
      QRgb colour;
    } steps[] = {
        {"shown", [] {}, skin::SkinFace::Up, kRed},
        {"pressed", [&] { QTest::mousePress(button, Qt::LeftButton); }, skin::SkinFace::Down, kGreen},
        // Released while it has the focus: a select redraw shows up.
        {"released", [&] { QTest::mouseRelease(button, Qt::LeftButton); }, skin::SkinFace::Up, kRed},
        {"focus away", [&] { other->setFocus(Qt::TabFocusReason); }, skin::SkinFace::Up, kRed},
        {"focus in", [&] { button->setFocus(Qt::TabFocusReason); }, skin::SkinFace::Focus, kBlue},
        {"disabled", [&] { button->setEnabled(false); }, skin::SkinFace::Disable, kGrey},
        {"enabled", [&] { button->setEnabled(true); }, skin::SkinFace::Up, kRed},
    };
    // Each step acts first, then checks both the reported face and two pixels near opposite
    // corners of a grab of the button.
    for (const Step& step : steps) {
      step.act();
      QCOMPARE_EQ(static_cast<int>(button->face()), static_cast<int>(step.face));
      const QImage shot = button->grab().toImage();
      // The face is stretched over the whole button.
      for (QPoint p : {QPoint(1, 1), QPoint(70, 22)}) {
        QVERIFY2(shot.pixel(p) == step.colour, qPrintable(QString("%1 at %2,%3").arg(step.what).arg(p.x()).arg(p.y())));
      }
    }
  }

  // A down bitmap loads, but the up bitmap does not, so the face is None and painting must leave
  // the canvas as it was.
  void skinButtonWithoutUpDrawsNothing() {
    skin::SkinControl record;
    record.id = 1003;
    record.type = "button";
    record.w = 20;
    record.h = 20;
    record.down = SaveBmp(dir_, "down-only.bmp", Solid(4, 4, kGreen));
    record.up = dir_.File("no-such-up.bmp");  // named, but not loadable
    QWidget window;
    window.resize(50, 50);
    SkinImages images;
    SkinButton button(record, images, nullptr, &window);
    QCOMPARE_EQ(static_cast<int>(button.face()), static_cast<int>(skin::SkinFace::None));
    QImage canvas = Solid(20, 20, kYellow);
    // An empty source region renders the whole widget, and with no render flags Qt draws no window
    // background, so any colour change on the yellow canvas could only come from the button's own
    // painting.
    button.render(&canvas, QPoint(), QRegion(), QWidget::RenderFlags());
    QCOMPARE_EQ(canvas.pixel(10, 10), kYellow);
  }

  void tooltipAndAccessibleNameFromTheLanguageFile() {
    // Both settings folders sit inside the temp dir. The language path is written to the machine
    // hive and the language name to the user hive; the table reads them to find rcfre.lng.
    platform::RegistryLocations locations;
    locations.machineDir = dir_.File("machine");
    locations.userConfigDir = dir_.File("config");
    const SettingsStore store(locations);
    QVERIFY(store.WriteString(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath, dir_.path()));
    QVERIFY(store.WriteString(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage, "rcfre"));
    {
      QFile file(QString::fromStdString(dir_.File("rcfre.lng")));
      QVERIFY(file.open(QIODevice::WriteOnly));
      // One [LAB] section with CRLF line ends holds two of the keys used below;
      // LAB_UPDATE_SCHEDULE is left out on purpose.
      file.write("[LAB]\r\nLAB_ADD_NEW_SCHEDULE=Nouvelle programmation\r\nLAB_CLOSE=Fermer\r\n");
    }
    const LanguageTable language(store);

    // Cases: a key found in the file translates both texts; a key missing from it shows the key
    // itself; a label gets an accessible name but no tooltip; an empty key leaves no tooltip and
    // the accessible name falls back to "Button" plus the id.
    struct Case {
      const char* type;
      const char* key;
      QString tooltip;
      QString accessible;
    } cases[] = {
        {"button", "LAB_ADD_NEW_SCHEDULE", "Nouvelle programmation", "Nouvelle programmation"},
        {"button", "LAB_UPDATE_SCHEDULE", "LAB_UPDATE_SCHEDULE", "LAB_UPDATE_SCHEDULE"},
        {"label", "LAB_CLOSE", "", "Fermer"},
        {"button", "", "", "Button 1004"},
    };
    SkinImages images;
    for (const Case& c : cases) {
      skin::SkinControl record;
      record.id = 1004;
      record.type = c.type;
      record.tooltip = c.key;
      // No parent is given here, and every case gets a fresh button with the same id 1004.
      SkinButton button(record, images, &language);
      QCOMPARE(button.toolTip(), c.tooltip);
      QCOMPARE(button.accessibleName(), c.accessible);
      QCOMPARE(button.objectName(), QString("1004"));
      QVERIFY(button.text().isEmpty());
    }
  }

  // The area is QRect(20,10,160,20), whose centre is (99,19), so the text's midpoint must fall
  // within 96–102 across and 15–23 down.
  void labelFillsItsAreaAndCentresTheText() {
    skin::SkinControl record;
    record.bgcolor = skin::MakeSkinColor(74, 92, 112);
    record.textcolor = skin::MakeSkinColor(255, 255, 255);
    QCOMPARE(ToQColor(record.bgcolor), QColor(74, 92, 112));
    QImage canvas = Solid(200, 40, kBlack);
    const QRect area(20, 10, 160, 20);
    {
      QPainter painter(&canvas);
      PaintSkinLabel(painter, record, area, "2026/01/01 12:00:00");
    }
    // (21,11) lies just inside the area's top-left corner, where the background colour shows.
    QCOMPARE_EQ(canvas.pixel(21, 11), qRgb(74, 92, 112));
    QCOMPARE_EQ(canvas.pixel(10, 5), kBlack);  // nothing outside the area
    // The brightest pixels are the text; their extent is centred in the area.
    int left = 200, right = -1, top = 40, bottom = -1;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 200; ++x) {
        // The background's grey is (74*11 + 92*16 + 112*5) / 32 = 88, and the black outside is 0,
        // so only the white text passes the 200 threshold.
        if (qGray(canvas.pixel(x, y)) > 200) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    QVERIFY2(right > left, "no text drawn");
    QVERIFY(area.contains(QRect(left, top, right - left + 1, bottom - top + 1)));
    QVERIFY(std::abs((left + right) / 2 - area.center().x()) <= 3);
    QVERIFY(std::abs((top + bottom) / 2 - area.center().y()) <= 4);
  }
};

}  // namespace quorvane::ui

// QTEST_MAIN creates the application object and runs the private slots in declaration order.
QTEST_MAIN(quorvane::ui::SkinViewTest)
#include "SkinViewTest.moc"
