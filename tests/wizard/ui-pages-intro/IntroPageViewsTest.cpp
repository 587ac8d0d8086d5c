// The identification and channel-entry page views offscreen, driven
// through the wizard sheet: white texts with accessible names, the naming
// page's Next, the answers' pictures, and the channel-123 question only for
// three-digit boxes, forward and back.

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "PageTestContext.h"
#include "common/settings/DeviceRegistry.h"
#include "wizard/ui/ConfirmPageView.h"
#include "wizard/ui/IntroPageViews.h"
#include "wizard/ui/IntroPages.h"

namespace quorvane::ui {

using wizard::PageIndex;

// The eight pages of these views in one sheet, the others left out.
struct IntroWizard {
  // Each view is made with the host as parent and its model handed to the sheet through Add, then
  // the sheet is started; Show has to follow Start so that only the sheet's current page is
  // visible and refreshed before the host appears.
  IntroWizard() {
    host.resize(640, 480);
    Add(PageIndex::kWelcome, MakeCIrLearningWelcomePageView(t.context(), &host));
    Add(PageIndex::kGetReady, MakeCGetReadyPageView(t.context(), &host));
    Add(PageIndex::kInputName, MakeCInputNamePageView(t.context(), &host));
    Add(PageIndex::kConfirmDisplay, MakeCConfirmDisplayView(t.context(), &host));
    Add(PageIndex::kConfirmDigit, MakeCConfirmDigitView(t.context(), &host));
    Add(PageIndex::kConfirmDigit2, MakeCConfirmDigit2View(t.context(), &host));
    Add(PageIndex::kConfirmInput, MakeCConfirmInputView(t.context(), &host));
    Add(PageIndex::kBeforeLearning, MakeCBeforeLearningPageView(t.context(), &host));
    t.sheet().Start();
    Show();
    host.show();
  }
  // The sheet is torn down while the views whose models it was given in Add still exist; only then
  // are the views released.
  ~IntroWizard() {
    t.sheet().Destroy();
    views.clear();
  }

  // Views start hidden and sit below a 40-pixel strip of the 640x480 host; if a factory returns
  // null, QVERIFY fails and returns from this method, so nothing is added to the sheet or the map.
  void Add(PageIndex index, std::unique_ptr<WizardPageView> view) {
    QVERIFY(view);
    view->hide();
    view->setGeometry(0, 40, 640, 400);
    t.sheet().AddPage(view->model());
    views[index] = std::move(view);
  }
  // Shows the current page as the sheet's window would.
  void Show() {
    for (auto& [index, view] : views) view->setVisible(t.sheet().current() == index);
    // Only the visible page is refreshed; with no current page, or one outside these eight views,
    // nothing is shown.
    if (auto* view = current()) view->Refresh();
  }
  WizardPageView* current() {
    const auto at = t.sheet().current();
    // Null when the sheet has no current page or its page was never added here, so callers must
    // check before using it.
    return at && views.count(*at) ? views.at(*at).get() : nullptr;
  }
  // qobject_cast gives null for views that are not question pages, and views.at throws for an
  // index never added.
  ConfirmPageView* question(PageIndex index) { return qobject_cast<ConfirmPageView*>(views.at(index).get()); }
  // Show runs even when the sheet refuses to move, so afterwards the visible view always matches
  // the sheet's current page.
  bool Next() {
    const bool moved = t.sheet().Next();
    Show();
    return moved;
  }
  bool Back() {
    const bool moved = t.sheet().Back();
    Show();
    return moved;
  }
  void Click(int answer) {
    auto* view = qobject_cast<ConfirmPageView*>(current());
    QVERIFY(view);
    // The click goes 8 pixels in from the radio's left edge at half its height, through the
    // widget's own mouse handling rather than setChecked.
    QTest::mouseClick(view->radio(answer), Qt::LeftButton, {}, QPoint(8, view->radio(answer)->height() / 2));
  }

  // Declared before host and views, so it is destroyed last, after the views and sheet built from
  // its context.
  testing::PageTestContext t;
  QWidget host;
  std::map<PageIndex, std::unique_ptr<WizardPageView>> views;
};

class IntroPageViewsTest : public QObject {
  Q_OBJECT

 private slots:
  // A machine database folder holding BoxInfo.xml is registered as the machine-hive DBPath;
  // creating the view must set the user-hive DBPath to <appData>/Quorvane and put BoxInfo.xml
  // there.
  void welcomeShowsWhiteNamedTextsAndPreparesTheUserFolder() {
    testing::PageTestContext t;
    const std::string machineDb = t.dir().File("share/db");
    std::filesystem::create_directories(machineDb);
    { std::ofstream(machineDb + "/BoxInfo.xml") << "<BoxInfo/>"; }
    QVERIFY(t.store().WriteString(Hive::LocalMachine, kQuorvaneKeyPath, "DBPath", machineDb));
    const std::string appData = t.dir().File("data");
    WelcomePageView view(t.context(), keydb::UserFolders{appData, std::nullopt});
    QCOMPARE(t.store().ReadString(Hive::CurrentUser, kQuorvaneKeyPath, "DBPath").value_or(""), appData + "/Quorvane");
    QVERIFY(std::filesystem::exists(appData + "/Quorvane/BoxInfo.xml"));

    // Each header text must be white, carry its text as its accessible name and have no background
    // of its own.
    const std::map<QString, QString> expected = {
        {"text1002", "Welcome"},
        {"text1004", "1. Connect all devices via cables accordingly."},
        {"text1005", "2. Plug in the IR blaster cable."},
        {"text1133", "3. Boot all devices."},
    };
    for (const auto& [name, text] : expected) {
      auto* label = view.findChild<QLabel*>(name);
      QVERIFY2(label, qPrintable(name));
      QCOMPARE(label->text(), text);
      QCOMPARE(label->accessibleName(), text);
      QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
      QVERIFY(!label->autoFillBackground());
    }
    auto* intro = view.findChild<QLabel*>("text1003");
    QVERIFY(intro->text().contains("help Q310 change channel"));
    // The heading text1002 must use a larger pixel size than the intro text.
    QVERIFY(view.findChild<QLabel*>("text1002")->font().pixelSize() > intro->font().pixelSize());
    QCOMPARE(intro->font().family(), QString("Verdana"));
    QVERIFY(!view.autoFillBackground());
  }

  void theProgramsWelcomePageUsesTheUsersDataFolder() {
    testing::PageTestContext t;
    auto view = MakeCIrLearningWelcomePageView(t.context(), nullptr);
    QCOMPARE(view->model().index(), PageIndex::kWelcome);
    const std::string expected = t.dir().File("data") + "/Quorvane";  // XDG_DATA_HOME of the test
    QCOMPARE(t.store().ReadString(Hive::CurrentUser, kQuorvaneKeyPath, "DBPath").value_or(""), expected);
    QVERIFY(std::filesystem::is_directory(expected));
  }

  void translatedTexts() {
    testing::PageTestContext t;
    // The user-hive language is set before the view is made, so the answer texts come from that
    // language's shipped file.
    t.UseLanguage("rcger");
    auto view = MakeCConfirmDigitView(t.context(), nullptr);
    auto* page = qobject_cast<ConfirmPageView*>(view.get());
    QCOMPARE(page->radio(1)->text(), QString("Drei Ziffern"));
    QCOMPARE(page->radio(1)->accessibleName(), QString("Drei Ziffern"));
  }

  void namingPageNextFollowsTheTypedName() {
    // Two Next presses lead from the welcome page through get-ready to the naming page, where an
    // empty name allows only Back.
    IntroWizard w;
    QVERIFY(w.Next());
    QVERIFY(w.Next());
    QCOMPARE(w.t.sheet().current(), std::optional(PageIndex::kInputName));
    QCOMPARE(w.t.sheet().buttons(), unsigned{wizard::kButtonBack});
    auto* view = qobject_cast<InputNamePageView*>(w.current());
    QVERIFY(view);
    QLineEdit* edit = view->nameEdit();
    QCOMPARE(edit->accessibleName(), QString("Name"));
    QSignalSpy buttons(view, &WizardPageView::buttonsChanged);

    QTest::keyClicks(edit, "Sat");
    // Three key clicks give three signals, the last allowing Back and Next.
    QCOMPARE(buttons.size(), 3);
    QCOMPARE(buttons.last().at(0).toUInt(), unsigned{wizard::kButtonBack | wizard::kButtonNext});
    edit->selectAll();
    // Clearing the whole text withdraws Next again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(buttons.last().at(0).toUInt(), unsigned{wizard::kButtonBack});
    QTest::keyClicks(edit, "Kabel 1");
    QCOMPARE(buttons.last().at(0).toUInt(), unsigned{wizard::kButtonBack | wizard::kButtonNext});

    // Leaving the page stores the typed name and "User Defined" as the brand.
    QVERIFY(w.Next());
    QCOMPARE(w.t.data().deviceName, std::string("Kabel 1"));
    QCOMPARE(w.t.data().brandName, std::string("User Defined"));
    // Back again: the name is still there, and Next with it.
    QVERIFY(w.Back());
    QCOMPARE(edit->text(), QString("Kabel 1"));
    QCOMPARE(w.t.sheet().buttons(), unsigned{wizard::kButtonBack | wizard::kButtonNext});
    const auto before = buttons.size();
    w.Show();  // showing the kept name is no edit
    QCOMPARE(buttons.size(), before);
  }

  // Each row gives the page, the pictureIndex each answer selects (the first is the default, with
  // answer 0 checked) and the object names the radios must have.
  void answersShowTheirPictures_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<int>>("pictures");
    QTest::addColumn<QStringList>("radios");
    QTest::newRow("display") << int(PageIndex::kConfirmDisplay) << QList<int>{11, 9}
                             << QStringList{"radio1013", "radio1014"};
    QTest::newRow("digits") << int(PageIndex::kConfirmDigit) << QList<int>{11, 13, 14}
                            << QStringList{"radio1016", "radio1017", "radio1018"};
    QTest::newRow("channel 123") << int(PageIndex::kConfirmDigit2) << QList<int>{7, 6, 8}
                                 << QStringList{"radio1016", "radio1017", "radio1018"};
    QTest::newRow("OK/Enter") << int(PageIndex::kConfirmInput) << QList<int>{4, 5}
                              << QStringList{"radio1020", "radio1021"};
  }
  void answersShowTheirPictures() {
    QFETCH(int, page);
    QFETCH(QList<int>, pictures);
    QFETCH(QStringList, radios);
    IntroWizard w;
    QVERIFY(w.t.sheet().SetActivePage(static_cast<PageIndex>(page)));
    w.Show();
    auto* view = qobject_cast<ConfirmPageView*>(w.current());
    QVERIFY(view);
    QCOMPARE(w.t.data().pictureIndex, pictures[0]);
    QVERIFY(view->radio(0)->isChecked());
    QSignalSpy changed(view, &WizardPageView::sheetChanged);
    // Answers are clicked from the last down to the first, so every click changes the selection,
    // the final one included; three answers give three sheetChanged signals.
    for (int answer = static_cast<int>(pictures.size()) - 1; answer >= 0; --answer) {
      QRadioButton* radio = view->radio(answer);
      QCOMPARE(radio->objectName(), radios[answer]);
      QVERIFY(!radio->accessibleName().isEmpty());
      QCOMPARE(radio->palette().color(QPalette::WindowText), QColor(Qt::white));
      // The page-coloured patch of bitmap 210 behind the button.
      QVERIFY(radio->autoFillBackground());
      // A non-null texture means the window brush is a pixmap.
      QVERIFY(!radio->palette().brush(QPalette::Window).texture().isNull());
      w.Click(answer);
      QVERIFY(radio->isChecked());
      QCOMPARE(w.t.data().pictureIndex, pictures[answer]);
    }
    QCOMPARE(changed.size(), pictures.size());
    QVERIFY(view->questionLabel()->palette().color(QPalette::WindowText) == QColor(Qt::white));
  }

  void channel123QuestionOnlyForThreeDigits_data() {
    QTest::addColumn<QString>("actions");  // n Next, b Back, 0-2 click that answer
    QTest::addColumn<QList<int>>("visited");
    QTest::addColumn<QList<int>>("values");  // DisplayMode, Digital, HundredKey, InputType
    // Integer values of the PageIndex entries, compared with the sheet's current page; pages below
    // 3 are never recorded, because of the at >= 3 test.
    const int display = 3, digit = 4, digit2 = 5, input = 6, before = 7;
    QTest::newRow("two digits forward and back")
        << "nnnn0nbb" << QList<int>{display, digit, input, digit, display} << QList<int>{0, 0, 0, 0};
    // Trace: nnnn reaches Digit (4), 1 picks three digits, n goes to Digit2 (5), 0 keeps the first
    // answer, n goes to Input (6), bb returns through 5 to 4; with two digits the same steps skip
    // 5 in both directions.
    QTest::newRow("three digits forward and back")
        << "nnnn1n0nbb" << QList<int>{display, digit, digit2, input, digit2, digit} << QList<int>{0, 1, 0, 0};
    QTest::newRow("four digits forward and back")
        << "nnnn2nbn" << QList<int>{display, digit, input, digit, input} << QList<int>{0, 2, 0, 0};
    // The channel-123 answer of 1 stays in hundredKey after going back and choosing four digits,
    // whose Next then skips Digit2.
    QTest::newRow("three digits, 100 + 2 + 3, back, four digits")
        << "nnnn1n1nbb2nn" << QList<int>{display, digit, digit2, input, digit2, digit, input, before}
        << QList<int>{0, 2, 1, 0};
    // Answer 2 on the channel-123 page also leads to hundredKey 1, as answer 1 does in the row
    // above.
    QTest::newRow("decimal, either way, OK")
        << "nnn1n1n2n1n" << QList<int>{display, digit, digit2, input, before} << QList<int>{1, 1, 1, 1};
  }
  void channel123QuestionOnlyForThreeDigits() {
    QFETCH(QString, actions);
    QFETCH(QList<int>, visited);
    QFETCH(QList<int>, values);
    IntroWizard w;
    // The naming page needs a name before its Next.
    QList<int> seen;
    for (QChar action : actions) {
      // "Box" is typed only when the field is empty, so a name kept from an earlier visit is used
      // as it is.
      if (w.t.sheet().current() == PageIndex::kInputName && action == 'n') {
        auto* naming = qobject_cast<InputNamePageView*>(w.current());
        if (naming->nameEdit()->text().isEmpty()) QTest::keyClicks(naming->nameEdit(), "Box");
      }
      if (action == 'n') {
        QVERIFY(w.Next());
      } else if (action == 'b') {
        QVERIFY(w.Back());
      } else {
        w.Click(action.digitValue());
      }
      const int at = static_cast<int>(*w.t.sheet().current());
      // A page is recorded only when it differs from the last one recorded, so clicks that stay on
      // a page add nothing.
      if (at >= 3 && (seen.isEmpty() || seen.last() != at)) seen.push_back(at);
    }
    QCOMPARE(seen, visited);
    QCOMPARE(w.t.data().displayMode, values[0]);
    QCOMPARE(w.t.data().digital, values[1]);
    QCOMPARE(w.t.data().hundredKey, values[2]);
    QCOMPARE(w.t.data().inputType, values[3]);
    // Show must have left the final page visible.
    QVERIFY(w.current()->isVisible());
  }

  void thePreparationPageStartsLearningAfresh() {
    IntroWizard w;
    // Jumps straight to the preparation page without passing the earlier ones.
    QVERIFY(w.t.sheet().SetActivePage(PageIndex::kBeforeLearning));
    w.Show();
    auto* text = w.current()->findChild<QLabel*>("text1055");
    QVERIFY(text);
    QVERIFY(text->text().contains("within 10-cm distance"));
    QCOMPARE(w.t.sheet().buttons(), unsigned{wizard::kButtonBack | wizard::kButtonNext});
    // startAfresh must be true after this page was shown and Next was tried, even though the sheet
    // did not move.
    QVERIFY(!w.Next());  // the learning page is not in this sheet
    QVERIFY(w.t.data().startAfresh);
  }
};

}  // namespace quorvane::ui

QTEST_MAIN(quorvane::ui::IntroPageViewsTest)
#include "IntroPageViewsTest.moc"
