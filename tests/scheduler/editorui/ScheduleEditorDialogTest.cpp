// The schedule editor and the bit-rate dialog driven offscreen: typing into
// the fields, Save against a service that accepts or refuses, the focus on
// the field at fault, Cancel's question, the Advanced toggle's two sizes,
// the device's channel limits, the pickers, and the bit-rate dialog.

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <vector>

#include "EditorUiSupport.h"
#include "common/artwork/ArtworkTable.h"
#include "scheduler/ui/RecordParamDialog.h"
#include "scheduler/ui/ScheduleEditorDialog.h"

Q_DECLARE_METATYPE(quorvane::scheduler::EditorField)

namespace quorvane::ui {

using scheduler::EditorMessage;
using scheduler::EditorPurpose;
using testing::EditorEnvironment;
using testing::RecordingService;

class ScheduleEditorDialogTest : public QObject {
  Q_OBJECT

 private:
  // Members are destroyed in reverse order, so `dialog`, declared last, goes before `service` and
  // `env`; the dialog holds a pointer to `service` and was built from `env`'s context.
  struct Editor {
    EditorEnvironment env;
    RecordingService service;
    // Every message the dialog would have shown, in order; empty after a Save means no check
    // complained.
    std::vector<EditorMessage> asked;
    // What the replacement prompt returns to the dialog, e.g. the answer to Cancel's question.
    bool answer = false;
    std::unique_ptr<ScheduleEditorDialog> dialog;

    // Opens the editor; without artwork unless a data folder is given.
    void Open(std::string dataFolder = {}, std::optional<wire::SCHEDULE_PROGRAM_BOX> record = std::nullopt) {
      ScheduleEditorDialog::Options options;
      // A given record means editing an existing schedule (Update); none means a new one (Add).
      options.purpose = record ? EditorPurpose::Update : EditorPurpose::Add;
      options.record = record;
      options.service = &service;
      // An empty folder is replaced by a path under the environment's folder where no bitmaps are
      // written, so the toggle falls back to its text form.
      options.dataFolder = dataFolder.empty() ? env.dir().File("no-artwork") : dataFolder;
      dialog = std::make_unique<ScheduleEditorDialog>(env.context(), std::move(options));
      // Stands in for the message box: it records the message and answers with `answer`, so tests
      // run without a modal loop. The third argument is ignored.
      dialog->SetMessagePrompt([this](QWidget*, const EditorMessage& message, bool) {
        asked.push_back(message);
        return answer;
      });
      dialog->show();
      dialog->activateWindow();
      // The window must be exposed before key and mouse events reach it; QVERIFY returns from Open
      // on timeout.
      QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    template <class T>
    T* Find(const char* name) const {
      T* found = dialog->findChild<T*>(QLatin1String(name));
      // A missing child is logged by name and nullptr returned; the test then fails on its own
      // check.
      if (found == nullptr) qWarning("no child %s", name);
      return found;
    }
  };

  // Replaces an edit's text by typing.
  static void Type(QLineEdit* edit, const QString& text) {
    // Clearing with select-all and Backspace, then sending real key clicks, puts the new text
    // through the edit's validator and length limit, so the channel tests see what the field
    // actually keeps rather than what was typed.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }

  // Runs `open` (which starts a nested modal loop) and, once a modal widget
  // of type T is up, `inside` on it; false when none came within 20 s.
  template <class T>
  static bool WhileModal(const std::function<void()>& open, const std::function<void(T*)>& inside) {
    // Set from inside the timer while `open()`'s nested loop runs; read only after `open()`
    // returns.
    bool seen = false;
    QTimer poll;
    // The poll fires inside the modal loop started by `open()`, since that loop also dispatches
    // timers.
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
        // Stopping first keeps `inside` from running a second time if the modal stays up while
        // `inside` works.
        poll.stop();
        seen = true;
        inside(modal);
      }
    });
    poll.start();
    // Closing the modal lets `open()` return, so a dialog that never appears or never closes ends
    // the test instead of hanging it; `seen` then tells which it was.
    QTimer::singleShot(20000, [&] {
      poll.stop();
      if (auto* modal = QApplication::activeModalWidget()) modal->close();
    });
    open();
    // Also covers `open()` returning without any modal having been seen.
    poll.stop();
    return seen;
  }

  // Magenta-keyed arrow bitmaps where the artwork table puts them.
  static std::string WriteArrows(const std::string& dataFolder) {
    // One bitmap for each of the four toggle states, numbered on from kAdvanceArrowBase.
    for (int state = 0; state < 4; ++state) {
      const std::string path = artwork::ArtworkPath(artwork::ArtworkProgram::Scheduler,
                                                    artwork::res::kAdvanceArrowBase + state, dataFolder);
      // The artwork path can lie in folders that do not exist yet; the image save would fail
      // without them.
      QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
      QImage image(20, 20, QImage::Format_RGB32);
      // The magenta ground stays in the corners around the ellipse; the mask checks in
      // advancedToggleResizesTheWindow depend on that.
      image.fill(QColor(255, 0, 255));
      QPainter painter(&image);
      // Each state gets a different blue, 140, 170, 200 and 230, so the four files differ.
      painter.setBrush(QColor(40, 80, 140 + 30 * state));
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(QRect(2, 2, 16, 16));
      painter.end();
      // An empty return tells the caller the artwork is incomplete; the test checks for it before
      // opening.
      if (!image.save(QString::fromStdString(path), "BMP")) return {};
    }
    return dataFolder;
  }

 private slots:
  void addAcceptedStoresWhatWasTyped() {
    Editor e;
    QVERIFY(e.env.ok());
    e.Open();
    Type(e.Find<QLineEdit>("programName"), QStringLiteral("Tagesschau"));
    Type(e.Find<QLineEdit>("majorChannel"), QStringLiteral("12"));
    Type(e.Find<QLineEdit>("minorChannel"), QStringLiteral("3"));
    QTest::mouseClick(e.Find<QPushButton>("save"), Qt::LeftButton);

    // Valid input goes straight to the service with no prompt shown.
    QVERIFY(e.asked.empty());
    QCOMPARE(e.dialog->result(), int(QDialog::Accepted));
    QVERIFY(!e.dialog->isVisible());
    // `reload` is set only when the service accepted the record; the refused case checks it stays
    // false.
    QVERIFY(e.dialog->submitResult().reload);
    QCOMPARE(e.service.added.size(), std::size_t(1));
    const wire::SCHEDULE_PROGRAM_BOX& box = e.service.added.front();
    QCOMPARE(wire::GetText(box.description), std::string("Tagesschau"));
    QCOMPARE(wire::GetText(box.szMajorCh), std::string("12"));
    QCOMPARE(wire::GetText(box.szMinorCh), std::string("3"));
    // The folder defaults to the environment's recordings folder.
    QCOMPARE(wire::GetText(box.recpath), e.env.recordings());
    // The ID is the environment clock's local time as yymmddHHMMSS, the same form the IEPG tests
    // check.
    QCOMPARE(wire::GetText(box.ID), std::string("250131090703"));
    QCOMPARE(box.timelen, 30);
    // 09:12 comes from the start picker; the seconds, 3, come along unchanged, as the 11:00 save
    // further down shows again.
    QCOMPARE(box.startdtime, (wire::Date_Time{2025, 1, 31, 9, 12, 3}));
    // 8000 is the default average video bit rate, the same value the bit-rate dialog opens with.
    QCOMPARE(box.lVideoAverageBitRate, 8000);
  }

  void refusedAddShowsItsTextAndStaysOpen() {
    Editor e;
    e.Open();
    // An empty prompt puts the dialog back on its own QMessageBox, which WhileModal then finds and
    // answers.
    e.dialog->SetMessagePrompt({});  // the real message box
    // A non-zero error makes the recording service refuse; the text checked below is the one shown
    // for code 7.
    e.service.nErr = 7;
    QString text;
    QString title;
    const bool shown = WhileModal<QMessageBox>(
        [&] { QTest::mouseClick(e.Find<QPushButton>("save"), Qt::LeftButton); },
        [&](QMessageBox* box) {
          text = box->text();
          title = box->windowTitle();
          box->button(QMessageBox::Ok)->click();
        });
    QVERIFY(shown);
    QCOMPARE(text, QStringLiteral("This schedule setting conflicts with another existing schedule."));
    QCOMPARE(title, QStringLiteral("Velmora Scheduler"));
    QVERIFY(e.dialog->isVisible());
    // The refused attempt is still recorded by the service, which is why the count is 1 here and 2
    // after the retry.
    QCOMPARE(e.service.added.size(), std::size_t(1));
    QVERIFY(!e.dialog->submitResult().reload);

    // The user changes the time; the service takes it now.
    e.service.nErr = 0;
    // Only the hour and minute change; the seconds stay 3 in the record that is saved.
    e.Find<QTimeEdit>("startTime")->setTime(QTime(11, 0));
    QTest::mouseClick(e.Find<QPushButton>("save"), Qt::LeftButton);
    QCOMPARE(e.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(e.service.added.size(), std::size_t(2));
    QCOMPARE(e.service.added.back().startdtime, (wire::Date_Time{2025, 1, 31, 11, 0, 3}));
  }

  void saveChecksMoveTheFocus_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty name") << "programName" << "" << "Program name cannot be empty";
    QTest::newRow("12a") << "majorChannel" << "12a" << "Please enter a number";
    // A channel of 0 gets the same message as an empty one.
    QTest::newRow("channel 0") << "majorChannel" << "0" << "Channel number cannot be empty";
    QTest::newRow("empty channel") << "majorChannel" << "" << "Channel number cannot be empty";
    QTest::newRow("bad minor") << "minorChannel" << "x" << "Please enter a number";
    // The folder is checked for existence on Save; the message ends with the path as typed.
    QTest::newRow("missing folder") << "folder" << "/no/such/folder"
                                    << "Specified folder is not exist: /no/such/folder";
  }
  void saveChecksMoveTheFocus() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Editor e;
    e.Open();
    auto* advanced = e.dialog->advancedToggle();
    // The folder lies in the Advanced area: open it to type, close it again.
    QTest::mouseClick(advanced, Qt::LeftButton);
    Type(e.Find<QLineEdit>(qPrintable(field)), typed);
    // Closing Advanced again makes Save find the folder error while its field is hidden, so the
    // check must open the area to give it focus, as isVisible below confirms.
    QTest::mouseClick(advanced, Qt::LeftButton);
    QVERIFY(!e.dialog->advancedArea()->isVisible());
    QTest::mouseClick(e.Find<QPushButton>("save"), Qt::LeftButton);

    // Save stops at the first failing field, so exactly one message is shown.
    QCOMPARE(e.asked.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(e.asked[0].text), message);
    QCOMPARE(QString::fromStdString(e.asked[0].caption), QStringLiteral("Velmora Scheduler"));
    QVERIFY(e.dialog->isVisible());
    QVERIFY(e.service.added.empty());
    QWidget* expected = e.Find<QLineEdit>(qPrintable(field));
    // Focus may move only once events are processed, so the comparison is retried until it holds
    // or times out.
    QTRY_COMPARE(QApplication::focusWidget(), expected);
    QVERIFY(expected->isVisible());
  }

  void cancelAsksFirst_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("answer");
    // Three ways to leave, each answered yes and no: six rows.
    for (const char* how : {"cancel", "esc", "close"}) {
      QTest::newRow(qPrintable(QStringLiteral("%1, yes").arg(how))) << QString::fromLatin1(how) << true;
      QTest::newRow(qPrintable(QStringLiteral("%1, no").arg(how))) << QString::fromLatin1(how) << false;
    }
  }
  void cancelAsksFirst() {
    QFETCH(QString, how);
    QFETCH(bool, answer);
    Editor e;
    e.Open();
    e.answer = answer;
    if (how == QLatin1String("cancel")) {
      QTest::mouseClick(e.Find<QPushButton>("cancel"), Qt::LeftButton);
    } else if (how == QLatin1String("esc")) {
      QTest::keyClick(e.dialog.get(), Qt::Key_Escape);
    } else {
      // A close request goes through the same question as Cancel and Escape.
      e.dialog->close();
    }
    QCOMPARE(e.asked.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(e.asked[0].text),
             QStringLiteral("The Schedule is not finish yet! Exit the program now?"));
    QCOMPARE(QString::fromStdString(e.asked[0].caption), QStringLiteral("Velmora Scheduler"));
    // Yes closes the dialog as Rejected; no leaves it open with nothing saved.
    QCOMPARE(e.dialog->isVisible(), !answer);
    if (answer) QCOMPARE(e.dialog->result(), int(QDialog::Rejected));
    QVERIFY(e.service.added.empty());
  }

  void advancedToggleResizesTheWindow_data() {
    QTest::addColumn<bool>("bitmaps");
    QTest::newRow("arrow bitmaps") << true;
    QTest::newRow("no bitmaps: text button") << false;
  }
  void advancedToggleResizesTheWindow() {
    QFETCH(bool, bitmaps);
    Editor e;
    // With bitmaps the artwork goes to a fresh data folder; without, Open uses its no-artwork
    // path.
    const std::string data = bitmaps ? WriteArrows(e.env.dir().File("data")) : std::string();
    // Fails here if WriteArrows could not write all four bitmaps.
    QVERIFY(!bitmaps || !data.empty());
    e.Open(data);
    QCOMPARE(e.dialog->advancedHasBitmap(), bitmaps);
    QAbstractButton* toggle = e.dialog->advancedToggle();
    // Both forms carry an accessible name, since the bitmap form has no text.
    QVERIFY(!toggle->accessibleName().isEmpty());
    if (bitmaps) {
      // Shaped by the magenta: the corners are not part of the button.
      QVERIFY(!toggle->mask().isEmpty());
      QVERIFY(!toggle->mask().contains(QPoint(0, 0)));
      QVERIFY(toggle->mask().contains(QPoint(10, 10)));
    } else {
      QCOMPARE(toggle->text(), QStringLiteral("Advanced"));
    }
    auto* save = e.Find<QPushButton>("save");
    // Pixels between Save's bottom edge and the window's bottom; geometry().bottom() is the last
    // row, hence the + 1.
    const auto bottomGap = [&] { return e.dialog->height() - (save->geometry().bottom() + 1); };

    QVERIFY(!e.dialog->advancedArea()->isVisible());
    const int collapsed = e.dialog->height();
    // The 10-pixel margin under Save is kept in both sizes, so the window is resized around the
    // area rather than the area being laid over the buttons.
    QCOMPARE(bottomGap(), 10);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    QTRY_VERIFY(e.dialog->advancedArea()->isVisible());
    // The growth may happen after the click's events are processed, so the checks retry; 40 is a
    // lower bound on the area's height.
    QTRY_VERIFY(e.dialog->height() > collapsed + 40);
    QCOMPARE(bottomGap(), 10);
    QVERIFY(e.Find<QLineEdit>("folder")->isVisible());
    // Save moves below the open area instead of being covered by it.
    QVERIFY(save->geometry().top() > e.dialog->advancedArea()->geometry().bottom());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    // Collapsing returns to exactly the first height, not an estimate of it.
    QTRY_COMPARE(e.dialog->height(), collapsed);
    QVERIFY(!e.Find<QLineEdit>("folder")->isVisible());
    QCOMPARE(bottomGap(), 10);
  }

  void channelFieldsFollowTheDevice_data() {
    QTest::addColumn<uint>("digital");
    QTest::addColumn<uint>("displayMode");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("minorShown");
    // The digital setting 0, 1 and 2 gives a major field of two, three and four digits; the
    // initial value is padded to that width and typing six digits keeps the first ones that fit.
    QTest::newRow("Digital 0: two") << 0u << 1u << "04" << "12" << true;
    QTest::newRow("Digital 1: three") << 1u << 1u << "004" << "123" << true;
    QTest::newRow("Digital 2: four") << 2u << 1u << "0004" << "1234" << true;
    // Display mode 0 hides the minor field whatever the digital setting.
    QTest::newRow("without decimal") << 2u << 0u << "0004" << "1234" << false;
  }
  void channelFieldsFollowTheDevice() {
    QFETCH(uint, digital);
    QFETCH(uint, displayMode);
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(bool, minorShown);
    Editor e;
    // SetDevice takes the device name, digital setting, display mode and input type.
    QVERIFY(e.env.SetDevice("Receiver", digital, displayMode, 0));
    e.Open();
    auto* major = e.Find<QLineEdit>("majorChannel");
    QCOMPARE(major->text(), initial);
    Type(major, QStringLiteral("123456"));
    QCOMPARE(major->text(), typed);
    // Visibility is read before `minor` is looked up; the same child is found both times.
    QCOMPARE(e.Find<QLineEdit>("minorChannel")->isVisible(), minorShown);
    auto* minor = e.Find<QLineEdit>("minorChannel");
    if (minorShown) {
      Type(minor, QStringLiteral("98765"));
      // The minor field keeps at most three digits on every device shown here.
      QCOMPARE(minor->text(), QStringLiteral("987"));
    }
  }

  void channelOfAnotherDeviceIsNotCut() {
    Editor e;
    QVERIFY(e.env.SetDevice("Receiver", 0, 1, 0));
    wire::SCHEDULE_PROGRAM_BOX record;
    wire::SetText(record.ID, "SI_1");
    wire::SetText(record.description, "Old");
    // Five digits where this device allows only two: a record from elsewhere.
    wire::SetText(record.szMajorCh, "12345");
    record.dtime = {2025, 2, 1, 20, 0, 0};
    record.startdtime = record.dtime;
    record.timelen = 60;
    wire::SetText(record.recpath, e.env.recordings());
    e.Open({}, record);
    auto* major = e.Find<QLineEdit>("majorChannel");
    // The length limit applies to typing only; the stored channel is shown as it is.
    QCOMPARE(major->text(), QStringLiteral("12345"));
    QTest::mouseClick(e.Find<QPushButton>("save"), Qt::LeftButton);
    QCOMPARE(e.dialog->result(), int(QDialog::Accepted));
    // An opened record goes through update, not add, with its ID kept.
    QCOMPARE(e.service.updated.size(), std::size_t(1));
    QCOMPARE(wire::GetText(e.service.updated[0].szMajorCh), std::string("12345"));
    QCOMPARE(wire::GetText(e.service.updated[0].ID), std::string("SI_1"));
  }

  // Alt+<letter> on a caption focuses the field it names, in any language;
  // no two captions share a letter.
  void mnemonicsFocusTheirFields_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Program Name") << "" << int(Qt::Key_P) << "programName" << "&Program Name";
    QTest::newRow("Channel") << "" << int(Qt::Key_C) << "majorChannel" << "&Channel";
    QTest::newRow("After End Record") << "" << int(Qt::Key_A) << "afterRecord" << "&After End Record";
    QTest::newRow("Video Source") << "" << int(Qt::Key_V) << "source" << "&Video Source";
    QTest::newRow("Start Time") << "" << int(Qt::Key_S) << "startTime" << "&Start Time";
    QTest::newRow("Duration") << "" << int(Qt::Key_D) << "duration" << "&Duration";
    QTest::newRow("End Time") << "" << int(Qt::Key_E) << "endTime" << "&End Time";
    // S is already taken by Start Time, so this caption uses the first letter left over.
    QTest::newRow("Save Destination: first free letter") << "" << int(Qt::Key_T) << "folder" << "Save Des&tination";
    QTest::newRow("Kanal") << "rcger" << int(Qt::Key_K) << "majorChannel" << "&Kanal";
    QTest::newRow("Nach Aufnahmeende") << "rcger" << int(Qt::Key_N) << "afterRecord" << "&Nach Aufnahmeende";
    // In the rcger texts S is already used by the program name caption, so Startzeit takes t.
    QTest::newRow("Startzeit after Sendungsname") << "rcger" << int(Qt::Key_T) << "startTime" << "S&tartzeit";
  }
  void mnemonicsFocusTheirFields() {
    QFETCH(QString, language);
    QFETCH(int, key);
    QFETCH(QString, field);
    QFETCH(QString, caption);
    Editor e;
    if (!language.isEmpty()) QVERIFY(e.env.UseLanguage(language.toStdString()));
    e.Open();
    // Opens Advanced so the folder field, and the captions in that area, can take focus.
    QTest::mouseClick(e.dialog->advancedToggle(), Qt::LeftButton);
    QWidget* target = e.dialog->findChild<QWidget*>(field);
    QVERIFY(target != nullptr);
    QPushButton* cancel = e.Find<QPushButton>("cancel");
    // Starting from Cancel makes sure the Alt key, not an initial focus, moves focus to the
    // target.
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key(key), Qt::AltModifier);
    QCOMPARE(e.dialog->focusWidget(), target);

    QStringList letters;
    bool captionSeen = false;
    for (QLabel* label : e.dialog->findChildren<QLabel*>()) {
      // Only captions tied to a field are checked; plain labels have no mnemonic.
      if (label->buddy() == nullptr) continue;
      const QKeySequence mnemonic = QKeySequence::mnemonic(label->text());
      QVERIFY2(!mnemonic.isEmpty(), qPrintable(label->text()));
      // A letter shared by two captions would make Alt+letter ambiguous.
      QVERIFY2(!letters.contains(mnemonic.toString()), qPrintable(label->text()));
      letters << mnemonic.toString();
      // Checks also that the target is reached through the expected caption text in this language.
      captionSeen = captionSeen || (label->buddy() == target && label->text() == caption);
    }
    QVERIFY2(captionSeen, qPrintable(caption));
  }

  void pickersAndRecurrenceFollowTheRules() {
    Editor e;
    e.Open();
    auto* start = e.Find<QTimeEdit>("startTime");
    auto* duration = e.Find<QTimeEdit>("duration");
    auto* end = e.Find<QTimeEdit>("endTime");
    auto* date = e.Find<QDateEdit>("date");
    // The editor opens at 9:12 with 30 minutes, so the end is 9:42.
    QCOMPARE(start->time(), QTime(9, 12));
    QCOMPARE(duration->time(), QTime(0, 30));
    QCOMPARE(end->time(), QTime(9, 42));
    QCOMPARE(start->displayFormat(), QStringLiteral("H : m"));
    // The duration's format starts with a space, unlike the start's.
    QCOMPARE(duration->displayFormat(), QStringLiteral(" H : m"));
    QCOMPARE(date->date(), QDate(2025, 1, 31));
    // The start picker has focus on opening, so the Up key below goes to it.
    QVERIFY(start->hasFocus());

    // The arrow key steps the hour; the end follows.
    QTest::keyClick(start, Qt::Key_Up);
    QCOMPARE(start->time(), QTime(10, 12));
    QCOMPARE(end->time(), QTime(10, 42));
    // An end before the start becomes start + 1 minute.
    end->setTime(QTime(8, 0));
    QCOMPARE(end->time(), QTime(10, 13));
    // The duration is recomputed from the corrected end: 10:13 − 10:12 is one minute.
    QCOMPARE(duration->time(), QTime(0, 1));
    // 0:00 is no duration.
    duration->setTime(QTime(0, 0));
    // The shortest duration is one minute, so 0:00 is raised to 0:01.
    QCOMPARE(duration->time(), QTime(0, 1));
    duration->setTime(QTime(2, 5));
    // 10:12 + 2:05 = 12:17.
    QCOMPARE(end->time(), QTime(12, 17));

    auto* once = e.Find<QCheckBox>("once");
    auto* monday = e.Find<QCheckBox>("weekday1");
    QCOMPARE(monday->text(), QStringLiteral("Every Monday"));
    QVERIFY(once->isChecked());
    QTest::mouseClick(once, Qt::LeftButton);
    // Once cannot be cleared by clicking it; it goes only when a weekday is chosen.
    QVERIFY(once->isChecked());
    QTest::mouseClick(monday, Qt::LeftButton);
    QVERIFY(monday->isChecked());
    QVERIFY(!once->isChecked());
    // A weekly schedule has no single date, so the date picker is disabled.
    QVERIFY(!date->isEnabled());
    QTest::mouseClick(monday, Qt::LeftButton);
    // Clearing the last weekday brings back Once and the date with it.
    QVERIFY(once->isChecked());
    QVERIFY(date->isEnabled());
  }

  void bitRateDialogFromTheEditor() {
    Editor e;
    e.Open();
    // The quality button lies in the Advanced area, so the area is opened first.
    QTest::mouseClick(e.dialog->advancedToggle(), Qt::LeftButton);
    const bool shown = WhileModal<RecordParamDialog>(
        [&] { QTest::mouseClick(e.Find<QPushButton>("quality"), Qt::LeftButton); },
        [&](RecordParamDialog* dialog) {
          // The constant-mode range for this source runs from 2000 to 10000.
          QCOMPARE(dialog->slider()->minimum(), 2000);
          QCOMPARE(dialog->slider()->maximum(), 10000);
          QCOMPARE(dialog->averageEdit()->text(), QStringLiteral("8000"));
          Type(dialog->averageEdit(), QStringLiteral("9000"));
          QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
    QVERIFY(shown);
    // Composite at 9000: 5400 .. 10000 (12600 capped).
    QCOMPARE(e.dialog->model().quality(), (scheduler::QualityValues{1, 9000, 10000, 5400, 64}));
    // The disks table shows each recording drive with the time left at the chosen rate.
    auto* disks = e.Find<QTableWidget>("disks");
    QCOMPARE(disks->rowCount(), 1);
    QCOMPARE(disks->item(0, 0)->text(), QStringLiteral("/srv"));
    // 120 GiB at 9000 kbit/s: 122880 / 1.125 s.
    QCOMPARE(disks->item(0, 1)->text(), QStringLiteral("1  6:20"));
  }

  void recordParamDialogRules() {
    EditorEnvironment env;
    // A zero bit rate makes ForEditor fill in the source's defaults, here an average of 8000.
    scheduler::QualityValues quality{1, 0, 0, 0, 64};
    scheduler::RecordParamModel model = scheduler::RecordParamModel::ForEditor(quality, scheduler::kSourceSVideo);
    // The dialog writes into `quality` through the model, which is why `quality` itself is
    // compared below.
    RecordParamDialog dialog(model, scheduler::RecordParamTexts::Load(env.texts()));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Bitrate Setting"));
    QCOMPARE(dialog.modeList()->currentText(), QStringLiteral("Constant"));
    // The list shows 224 Kbps for a stored audio value of 64; the value saved below is a code, not
    // the rate shown.
    QCOMPARE(dialog.audioList()->currentText(), QStringLiteral("224 Kbps"));
    QCOMPARE(dialog.slider()->value(), 8000);

    // Constant to variable with the keyboard: written at once.
    dialog.modeList()->setFocus();
    QTest::keyClick(dialog.modeList(), Qt::Key_Up);
    QCOMPARE(dialog.modeList()->currentText(), QStringLiteral("Variable"));
    QCOMPARE(dialog.slider()->minimum(), 3000);
    QCOMPARE(dialog.slider()->maximum(), 6000);
    QCOMPARE(dialog.slider()->value(), 5000);
    QCOMPARE(dialog.averageEdit()->text(), QStringLiteral("5000"));
    // The mode switch writes the variable defaults to `quality` at once, before OK.
    QCOMPARE(quality, (scheduler::QualityValues{0, 5000, 6000, 3000, 64}));

    Type(dialog.averageEdit(), QStringLiteral("4500"));
    QCOMPARE(dialog.slider()->value(), 4500);
    Type(dialog.averageEdit(), QStringLiteral("12000"));
    // 12000 lies outside 3000 to 6000, so the slider keeps 4500.
    QCOMPARE(dialog.slider()->value(), 4500);
    dialog.slider()->setFocus();
    QTest::keyClick(dialog.slider(), Qt::Key_PageUp);
    // PageUp steps 1000: 4500 becomes 5500, and the edit follows the slider.
    QCOMPARE(dialog.slider()->value(), 5500);
    QCOMPARE(dialog.averageEdit()->text(), QStringLiteral("5500"));
    dialog.audioList()->setFocus();
    QTest::keyClick(dialog.audioList(), Qt::Key_Down);
    QCOMPARE(dialog.audioList()->currentText(), QStringLiteral("256 Kbps"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // OK keeps the rate and the audio choice: 256 Kbps is stored as 128.
    QCOMPARE(quality, (scheduler::QualityValues{0, 5500, 6000, 3000, 128}));

    // Cancelled after a mode change: the mode's writes stay, nothing else.
    scheduler::RecordParamModel again = scheduler::RecordParamModel::ForEditor(quality, scheduler::kSourceSVideo);
    RecordParamDialog second(again, scheduler::RecordParamTexts::Load(env.texts()));
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    second.modeList()->setFocus();
    // Down moves back from Variable to Constant, which writes the constant defaults 8000, 10000
    // and 2000 at once.
    QTest::keyClick(second.modeList(), Qt::Key_Down);
    second.audioList()->setFocus();
    QTest::keyClick(second.audioList(), Qt::Key_Down);
    QTest::mouseClick(second.cancelButton(), Qt::LeftButton);
    QCOMPARE(second.result(), int(QDialog::Rejected));
    // Cancel does not undo the mode's defaults; the audio change made afterwards is dropped, so
    // 128 stays.
    QCOMPARE(quality, (scheduler::QualityValues{1, 8000, 10000, 2000, 128}));
  }

  void everyControlHasAnAccessibleName() {
    Editor e;
    e.Open();
    // Opens Advanced so the controls in that area are included too.
    QTest::mouseClick(e.dialog->advancedToggle(), Qt::LeftButton);
    scheduler::QualityValues quality{1, 0, 0, 0, 64};
    scheduler::RecordParamModel model = scheduler::RecordParamModel::ForEditor(quality, 1);
    // The bit-rate dialog is built but not shown; findChildren sees its widgets either way.
    RecordParamDialog rates(model, scheduler::RecordParamTexts::Load(e.env.texts()));
    int checked = 0;
    for (QWidget* root : {static_cast<QWidget*>(e.dialog.get()), static_cast<QWidget*>(&rates)}) {
      for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QAbstractItemView*>(w) || qobject_cast<QSlider*>(w);
        // Parts of a compound control (a spin box's edit, a table's header)
        // are named through their owner.
        bool part = false;
        // Walks the parent chain up to the root only, so the root itself never makes a widget
        // count as a part.
        for (QWidget* up = w->parentWidget(); up != nullptr && up != root; up = up->parentWidget()) {
          part = part || qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up) ||
                 qobject_cast<QAbstractItemView*>(up);
        }
        if (!control || part) continue;
        ++checked;
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName() + " " + w->metaObject()->className()));
      }
    }
    // Guards against the filter skipping nearly everything and passing with no real checks.
    QVERIFY(checked > 25);
  }

  void textsInTheUsersLanguage() {
    Editor e;
    QVERIFY(e.env.UseLanguage("rcger"));
    e.Open();
    const QString title = QString::fromStdString(e.env.texts().Text("LAB", "LAB_ADD_NEW_SCHEDULE"));
    QCOMPARE(e.dialog->windowTitle(), title);
    // Makes sure the rcger texts were actually loaded and not the English fallback.
    QVERIFY(title != QStringLiteral("Add New Schedule"));
    QCOMPARE(e.Find<QPushButton>("save")->text(), QString::fromStdString(e.env.texts().Text("LAB", "LAB_SAVE")));
    // The source names stay the same in every language.
    QCOMPARE(e.Find<QComboBox>("source")->itemText(2), QStringLiteral("YPbPr"));
  }
};

}  // namespace quorvane::ui

QTEST_MAIN(quorvane::ui::ScheduleEditorDialogTest)
#include "ScheduleEditorDialogTest.moc"
