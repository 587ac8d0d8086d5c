// The message box view offscreen: which buttons show, what each way of
// closing returns from Run(), texts and fonts, and the background picture.

#include <sys/stat.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <string>

#include "ShippedLanguage.h"
#include "common/msgbox/MessageBoxModel.h"
#include "common/ui/MessageBoxView.h"

// These declarations let the enums travel as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(quorvane::MessageBoxMode)
Q_DECLARE_METATYPE(quorvane::MessageBoxVariant)
Q_DECLARE_METATYPE(quorvane::MessageBoxButton)

namespace quorvane::ui {

using Button = MessageBoxButton;

// Each slot with a _data suffix supplies the rows for the slot of the same name. QTEST_MAIN runs
// every slot on one instance.
class MessageBoxViewTest : public QObject {
  Q_OBJECT

 private:
  // One temporary folder is shared by all slots, so a file written by one slot is still there in
  // later slots.
  testing::TempDir dir_;

  // A background path that does not exist, so no installed picture leaks in.
  std::string NoPicture() const { return dir_.File("missing.bmp"); }

  // Runs the box modally, does `action` once it is up and returns Run()'s
  // result; a box that does not end within the deadline fails the test.
  static int RunWhile(MessageBoxView& view, const std::function<void()>& action, bool& timedOut) {
    // The zero-delay timer fires only once Run() has entered its modal loop. If the exposure check
    // fails, QVERIFY returns only from this lambda, so the action is skipped and the deadline ends
    // the box.
    QTimer::singleShot(0, &view, [&view, action] {
      QVERIFY(QTest::qWaitForWindowExposed(&view));
      action();
    });
    // The deadline closes the box with 0 and marks timedOut, so a hang shows as a failure instead
    // of blocking. Both timers are parented to the view and are dropped with it.
    QTimer::singleShot(20000, &view, [&view, &timedOut] {
      timedOut = true;
      view.done(0);
    });
    return view.Run();
  }

 private slots:
  // Buttons are found by object name per variant: for DeviceManager, 1005 and 1006 are the yes/no
  // pair and 1007 is OK; for Wizard, 1102 and 1103 are the pair and 1027 is OK.
  void modeShowsOnlyItsButtons_data() {
    QTest::addColumn<MessageBoxVariant>("variant");
    QTest::addColumn<MessageBoxMode>("mode");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("devmanager yes/no") << MessageBoxVariant::DeviceManager << MessageBoxMode::YesNo
                                       << QStringList{"1005", "1006"} << QStringList{"1007"};
    QTest::newRow("devmanager ok") << MessageBoxVariant::DeviceManager << MessageBoxMode::OkOnly
                                   << QStringList{"1007"} << QStringList{"1005", "1006"};
    QTest::newRow("wizard yes/no") << MessageBoxVariant::Wizard << MessageBoxMode::YesNo
                                   << QStringList{"1102", "1103"} << QStringList{"1027"};
    QTest::newRow("wizard ok") << MessageBoxVariant::Wizard << MessageBoxMode::OkOnly << QStringList{"1027"}
                               << QStringList{"1102", "1103"};
  }
  // A shown button must be visible, carry an accessible name and lie wholly inside the box. A
  // hidden button must still exist as a child but not be visible.
  void modeShowsOnlyItsButtons() {
    QFETCH(MessageBoxVariant, variant);
    QFETCH(MessageBoxMode, mode);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    MessageBoxModel model(variant, mode);
    model.SetText("Remove this device?");
    MessageBoxView view(model, NoPicture());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (const QString& id : shown) {
      auto* b = view.findChild<QPushButton*>(id);
      QVERIFY2(b != nullptr, qPrintable(id));
      QVERIFY2(b->isVisible(), qPrintable(id));
      QVERIFY(!b->accessibleName().isEmpty());
      QVERIFY(view.rect().contains(b->geometry()));
    }
    for (const QString& id : hidden) {
      auto* b = view.findChild<QPushButton*>(id);
      QVERIFY2(b != nullptr, qPrintable(id));
      QVERIFY2(!b->isVisible(), qPrintable(id));
    }
    // Two shown buttons never overlap.
    if (shown.size() == 2) {
      // Compared only when exactly two buttons are shown, which is the yes/no pair.
      QVERIFY(!view.findChild<QPushButton*>(shown[0])->geometry().intersects(
          view.findChild<QPushButton*>(shown[1])->geometry()));
    }
    // The message label is found by the object name formed from the model's message control
    // number.
    QVERIFY(view.findChild<QLabel*>(QString::number(model.controls().message)) != nullptr);
    QVERIFY(view.windowFlags().testFlag(Qt::FramelessWindowHint));
  }

  // Result 1 means yes or OK; result 2 covers no, Escape, a window close, and a press on a button
  // that the mode hides.
  void everyWayOfClosingGivesTheModelsResult_data() {
    QTest::addColumn<MessageBoxMode>("mode");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("yes") << MessageBoxMode::YesNo << "click 1005" << 1;
    QTest::newRow("no") << MessageBoxMode::YesNo << "click 1006" << 2;
    QTest::newRow("ok") << MessageBoxMode::OkOnly << "click 1007" << 1;
    QTest::newRow("esc, yes/no") << MessageBoxMode::YesNo << "esc" << 2;
    QTest::newRow("esc, ok") << MessageBoxMode::OkOnly << "esc" << 2;
    QTest::newRow("close, yes/no") << MessageBoxMode::YesNo << "close" << 2;
    QTest::newRow("close, ok") << MessageBoxMode::OkOnly << "close" << 2;
    // Enter presses the first shown button.
    QTest::newRow("enter, yes/no") << MessageBoxMode::YesNo << "enter" << 1;
    QTest::newRow("enter, ok") << MessageBoxMode::OkOnly << "enter" << 1;
    // A hidden button pressed by other means still does not accept.
    QTest::newRow("hidden ok") << MessageBoxMode::YesNo << "press 1007" << 2;
    // click() works on a hidden button where mouseClick would not, and the box must still end with
    // 2, within the deadline.
    QTest::newRow("hidden yes") << MessageBoxMode::OkOnly << "press 1005" << 2;
  }
  // Run()'s return value and the model's result must agree, and the box must be hidden once it has
  // ended.
  void everyWayOfClosingGivesTheModelsResult() {
    QFETCH(MessageBoxMode, mode);
    QFETCH(QString, how);
    QFETCH(int, result);
    MessageBoxModel model(MessageBoxVariant::DeviceManager, mode);
    model.SetText("Remove this device?");
    MessageBoxView view(model, NoPicture());
    bool timedOut = false;
    const int got = RunWhile(
        view,
        [&view, how] {
          // mid(6) drops the six-character prefix "click " or "press ", so "click 1005" leaves
          // "1005".
          if (how.startsWith("click ")) {
            QTest::mouseClick(view.findChild<QPushButton*>(how.mid(6)), Qt::LeftButton);
          } else if (how.startsWith("press ")) {
            view.findChild<QPushButton*>(how.mid(6))->click();
          } else if (how == "esc") {
            QTest::keyClick(&view, Qt::Key_Escape);
          } else if (how == "enter") {
            QTest::keyClick(&view, Qt::Key_Return);
          } else {
            // Any other value of how, that is "close", closes the window.
            view.close();
          }
        },
        timedOut);
    // Checked before the result, because a timed-out box returns 0 from done(0), which matches no
    // row.
    QVERIFY2(!timedOut, "the box did not end");
    QCOMPARE(got, result);
    QCOMPARE(model.result(), result);
    QVERIFY(!view.isVisible());
  }

  // The button texts come from the shipped German language file, while the OK button keeps "OK".
  // The size passed to SetText, 24, must reach both the label and the buttons. The label shows
  // markup literally, centred, in white.
  void textsFontAndLanguage() {
    testing::ShippedLanguage language;
    QVERIFY(language.Use("rcger"));
    MessageBoxModel model(MessageBoxVariant::Wizard, MessageBoxMode::YesNo);
    model.LoadButtonTexts(language.table());
    // Markup stays text: a message never formats itself.
    model.SetText("<b>Gerät</b> entfernen?", 24);
    MessageBoxView view(model, NoPicture());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.button(Button::Yes)->text(), QString("Ja"));
    QCOMPARE(view.button(Button::No)->text(), QString("Nein"));
    QCOMPARE(view.button(Button::Yes)->accessibleName(), QString("Ja"));
    QCOMPARE(view.button(Button::Ok)->text(), QString("OK"));
    QLabel* label = view.messageLabel();
    // In the Wizard variant, the message label has the object name "1104".
    QCOMPARE(label->objectName(), QString("1104"));
    QCOMPARE(label->text(), QString("<b>Gerät</b> entfernen?"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->accessibleName(), label->text());
    QCOMPARE(label->font().pixelSize(), 24);
    QCOMPARE(view.button(Button::No)->font().pixelSize(), 24);
    QVERIFY(label->alignment().testFlag(Qt::AlignHCenter));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
  }

  // Three situations are covered: no picture gives a painted gradient; a valid bitmap is scaled
  // over the whole box; and a folder, a FIFO or a broken file each count as no picture.
  void backgroundPictureOrPaintedFallback() {
    MessageBoxModel model(MessageBoxVariant::DeviceManager, MessageBoxMode::OkOnly);
    model.SetText("x");
    {
      MessageBoxView view(model, NoPicture());
      QVERIFY(!view.hasBackgroundPicture());
      const QImage shot = view.grab().toImage();
      // The painted fallback is blue-grey, darker at the bottom.
      const QColor top = shot.pixelColor(shot.width() / 2, 10);
      const QColor bottom = shot.pixelColor(shot.width() / 2, shot.height() - 10);
      // Sampled 10 pixels from the top and from the bottom, at the centre column.
      QVERIFY(top.blue() > top.red());
      QVERIFY(bottom.lightness() < top.lightness());
    }
    {
      // A picture of the source size, stretched over the whole box.
      QImage picture(605, 485, QImage::Format_RGB32);
      // A single flat colour, so any sampled pixel shows whether the picture was drawn.
      picture.fill(QColor(200, 30, 40));
      const std::string path = dir_.File("bg.bmp");
      QVERIFY(picture.save(QString::fromStdString(path), "BMP"));
      MessageBoxView view(model, path);
      QVERIFY(view.hasBackgroundPicture());
      const QImage shot = view.grab().toImage();
      // The 605×485 source is scaled to the box's fixed size, so the grab has that size, not the
      // picture's.
      QCOMPARE(shot.size(), QSize(MessageBoxView::kWidth, MessageBoxView::kHeight));
      // Pixels 2 in from opposite corners show that the picture covers the box edge to edge.
      for (const QPoint p : {QPoint(2, 2), QPoint(shot.width() - 3, shot.height() - 3)}) {
        QCOMPARE(shot.pixelColor(p), QColor(200, 30, 40));
      }
    }
    // Neither a folder, a FIFO nor garbage counts as a picture.
    const std::string fifo = dir_.File("fifo.bmp");
    // A FIFO in the shared folder; it must be rejected as a background picture.
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    {
      QFile garbage(QString::fromStdString(dir_.File("garbage.bmp")));
      QVERIFY(garbage.open(QIODevice::WriteOnly));
      // The file starts like a bitmap but has no valid body. Closing the QFile at the brace makes
      // sure the bytes are on disk before the views read them.
      garbage.write("BM not really a bitmap");
    }
    for (const std::string& path : {dir_.path(), fifo, dir_.File("garbage.bmp")}) {
      MessageBoxView view(model, path);
      QVERIFY2(!view.hasBackgroundPicture(), path.c_str());
    }
  }
};

}  // namespace quorvane::ui

// QTEST_MAIN creates the application and runs the slots, and the .moc include supplies the
// meta-object code that Q_OBJECT needs in a .cpp file.
QTEST_MAIN(quorvane::ui::MessageBoxViewTest)
#include "MessageBoxViewTest.moc"
