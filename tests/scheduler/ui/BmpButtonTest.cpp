// The editor's bitmap button offscreen: loading its faces, the shape from
// a transparent colour, the face of each state, and the hover, leave,
// press and release notifications as a signal and as window messages.

#include <sys/stat.h>

#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/EventLoop.h"
#include "platform/loop/MessageWindow.h"
#include "scheduler/ui/BmpButton.h"
#include "tests/support/TempDir.h"

namespace quorvane::ui {
namespace {

// Opaque ARGB colours used for the faces. kMagenta is also used as the transparent colour.
constexpr QRgb kMagenta = 0xFFFF00FF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGrey = 0xFF808080;
// Button id, expected back as the second value of every notification and as the posted message's
// wParam.
constexpr int kId = 1041;

// Writes the image as a BMP in the temporary folder and ends the whole run if that fails.
std::string SaveBmp(const testing::TempDir& dir, const std::string& name, const QImage& image) {
  const std::string path = dir.File(name);
  if (!image.save(QString::fromStdString(path), "BMP")) qFatal("cannot write %s", path.c_str());
  return path;
}

// An RGB32 image reports every pixel with alpha 0xFF, so pixel() compares equal to the constants
// above.
QImage Solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// 40 x 20: the left quarter magenta (outside the button), the rest `colour`.
QImage Shaped(QRgb colour) {
  QImage image = Solid(40, 20, colour);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 10; ++x) image.setPixel(x, y, kMagenta);
  }
  return image;
}

using Notification = std::pair<quint32, int>;

// Drains the spy into (message, id) pairs. Clearing it lets each step see only its own
// notifications.
std::vector<Notification> Taken(QSignalSpy& spy) {
  std::vector<Notification> out;
  for (const QList<QVariant>& args : spy) out.emplace_back(args.at(0).value<quint32>(), args.at(1).toInt());
  spy.clear();
  return out;
}

}  // namespace

class BmpButtonTest : public QObject {
  Q_OBJECT

 private:
  // The folder lives for the whole test object; initTestCase writes the faces into it once for all
  // slots.
  testing::TempDir dir_;
  std::string normal_, pressed_, focused_, disabled_;

 private slots:
  void initTestCase() {
    normal_ = SaveBmp(dir_, "normal.bmp", Shaped(kRed));
    pressed_ = SaveBmp(dir_, "pressed.bmp", Shaped(kGreen));
    focused_ = SaveBmp(dir_, "focused.bmp", Shaped(kBlue));
    disabled_ = SaveBmp(dir_, "disabled.bmp", Shaped(kGrey));
    // The FIFO and a text file with a .bmp name are faces that exist but cannot be read as
    // pictures.
    QVERIFY(::mkfifo(dir_.File("fifo.bmp").c_str(), 0600) == 0);
    QFile text(QString::fromStdString(dir_.File("text.bmp")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
  }

  // Only the normal face decides the result: a pressed face that is missing or not a picture still
  // loads.
  void loadingFailsOnlyWithoutTheNormalFace_data() {
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<bool>("loads");
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    QTest::newRow("all faces") << q(normal_) << q(pressed_) << true;
    QTest::newRow("other faces missing") << q(normal_) << q(dir_.File("none.bmp")) << true;
    QTest::newRow("other face not a picture") << q(normal_) << q(dir_.File("text.bmp")) << true;
    QTest::newRow("normal missing") << q(dir_.File("none.bmp")) << q(pressed_) << false;
    QTest::newRow("normal is a FIFO") << q(dir_.File("fifo.bmp")) << q(pressed_) << false;
    QTest::newRow("normal not a picture") << q(dir_.File("text.bmp")) << q(pressed_) << false;
    QTest::newRow("normal is a folder") << q(dir_.path()) << q(pressed_) << false;
  }
  void loadingFailsOnlyWithoutTheNormalFace() {
    QFETCH(QString, normal);
    QFETCH(QString, pressed);
    QFETCH(bool, loads);
    BmpButton button(kId);
    const platform::Status status = button.LoadBitmaps(normal.toStdString(), pressed.toStdString());
    QCOMPARE(status.ok(), loads);
    // A failed load must carry a message.
    if (!loads) QVERIFY(!status.error().message.empty());
  }

  void transparentColourShapesTheButton() {
    BmpButton button(kId);
    QVERIFY(button.LoadBitmaps(normal_).ok());
    // Takes the normal face's size, 40 by 20.
    button.SizeToContent();
    QCOMPARE(button.size(), QSize(40, 20));
    QVERIFY(button.mask().isEmpty());  // no colour given: the whole rectangle
    button.SetTransparentColor(qRgb(255, 0, 255));
    const QRegion mask = button.mask();
    // Columns 0 to 9 are magenta and cut away, so the mask covers x 10 to 39.
    QCOMPARE(mask.boundingRect(), QRect(10, 0, 30, 20));
    QVERIFY(!mask.contains(QPoint(5, 10)));
    QVERIFY(mask.contains(QPoint(10, 0)));
    QVERIFY(mask.contains(QPoint(39, 19)));
    // Only the exact colour is cut out.
    QImage almost = Shaped(qRgb(255, 0, 254));
    BmpButton other(kId);
    QVERIFY(other.LoadBitmaps(SaveBmp(dir_, "almost.bmp", almost)).ok());
    // qRgb(255, 0, 255) and kMagenta are the same value, so either form selects the colour.
    other.SetTransparentColor(kMagenta);
    QCOMPARE(other.mask().boundingRect(), QRect(10, 0, 30, 20));

    // An irregular shape with holes and several runs per row: the region
    // is exactly the pixels of another colour.
    QImage ragged = Solid(33, 17, kRed);
    for (int y = 0; y < 17; ++y) {
      for (int x = 0; x < 33; ++x) {
        // Magenta on the diagonal, wherever x * y is a multiple of 7 (all of row 0 and column 0,
        // plus rows and columns 7 and 14), and in the block below and right of (20, 10).
        if (x == y || (x * y) % 7 == 0 || (y > 10 && x > 20)) ragged.setPixel(x, y, kMagenta);
      }
    }
    BmpButton shaped(kId);
    QVERIFY(shaped.LoadBitmaps(SaveBmp(dir_, "ragged.bmp", ragged)).ok());
    shaped.SetTransparentColor(kMagenta);
    const QRegion region = shaped.mask();
    for (int y = 0; y < 17; ++y) {
      for (int x = 0; x < 33; ++x) {
        QVERIFY2(region.contains(QPoint(x, y)) == (ragged.pixel(x, y) != kMagenta), qPrintable(QString("%1,%2").arg(x).arg(y)));
      }
    }
    // A pixel just outside the image is outside the mask.
    QVERIFY(!region.contains(QPoint(33, 5)));
  }

  void notifiesHoverLeavePressAndRelease() {
    auto loop = platform::EventLoop::Create();
    QVERIFY(loop.ok());
    std::vector<platform::WindowMessage> posted;
    // Records every message posted to this window and answers 0.
    platform::MessageWindow parentWindow(**loop, [&](const platform::WindowMessage& m) {
      posted.push_back(m);
      return 0;
    });

    QWidget parent;
    parent.resize(200, 100);
    // Owned by parent through the Qt parent, so it is not deleted here.
    auto* button = new BmpButton(kId, &parent);
    QVERIFY(button->LoadBitmaps(normal_, pressed_, focused_, disabled_).ok());
    button->SizeToContent();
    button->SetTransparentColor(kMagenta);
    button->move(50, 30);
    // Notifications are also posted to this window, and they are checked after the steps.
    button->SetParentWindow(parentWindow.Handle());
    parent.show();
    // Waits for exposure and activation so mouse and focus events are delivered.
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    parent.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    // The focus starts elsewhere, so the button shows its normal face.
    auto* other = new QLineEdit(&parent);
    other->setGeometry(0, 80, 40, 20);
    other->show();
    other->setFocus();
    QSignalSpy spy(button, &BmpButton::notified);

    const std::vector<Notification> none;
    struct Step {
      const char* what;
      std::function<void()> act;
      std::vector<Notification> expected;
      bool hovered;
      // The face colour sampled at button-local (30, 10), which is inside the shaped part.
      QRgb colour;  // at (30, 10) of the button
    } steps[] = {
        {"move outside", [&] { QTest::mouseMove(&parent, QPoint(5, 5)); }, none, false, kRed},
        {"move onto the magenta part", [&] { QTest::mouseMove(&parent, QPoint(55, 40)); }, none, false, kRed},
        {"move onto the button", [&] { QTest::mouseMove(&parent, QPoint(80, 40)); }, {{0x0626, kId}}, true, kBlue},
        {"move within", [&] { QTest::mouseMove(&parent, QPoint(85, 42)); }, none, true, kBlue},
        {"press", [&] { QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 10)); }, {{0x0624, kId}}, true, kGreen},
        {"release", [&] { QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 10)); }, {{0x0625, kId}}, true,
         kBlue},
        {"right press", [&] { QTest::mousePress(button, Qt::RightButton, {}, QPoint(30, 10)); }, none, true, kBlue},
        {"right release", [&] { QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(30, 10)); }, none, true, kBlue},
        {"move away", [&] { QTest::mouseMove(&parent, QPoint(150, 90)); }, {{0x0627, kId}}, false, kBlue},
        {"disabled", [&] { button->setEnabled(false); }, none, false, kGrey},
    };
    std::vector<Notification> all;
    for (const Step& step : steps) {
      // Steps run in order and each depends on the previous state. Moving onto parent point (55,
      // 40) hits button-local (5, 10), which is magenta and so not hovered, while (80, 40) hits
      // (30, 10), which is.
      step.act();
      const std::vector<Notification> got = Taken(spy);
      QVERIFY2(got == step.expected, step.what);
      QVERIFY2(button->hovered() == step.hovered, step.what);
      // grab() renders the button as shown, which reveals the face drawn in each state.
      QVERIFY2(button->grab().toImage().pixel(30, 10) == step.colour, step.what);
      all.insert(all.end(), got.begin(), got.end());
    }
    // The same notifications reach the parent window as posted messages.
    (*loop)->RunUntilIdle();
    QCOMPARE(posted.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
      QCOMPARE(posted[i].message, all[i].first);
      // wParam carries the button id and lParam is always 0.
      QCOMPARE(posted[i].wParam, static_cast<std::uint64_t>(all[i].second));
      QCOMPARE(posted[i].lParam, std::int64_t{0});
    }
  }
};

}  // namespace quorvane::ui

QTEST_MAIN(quorvane::ui::BmpButtonTest)
#include "BmpButtonTest.moc"
