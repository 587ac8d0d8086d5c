#pragma once
// The walk through Keywise's wizard that the end-to-end tests share: the
// tray window is asked for the wizard (as "Keywise tesk" asks it), and each
// page is handled once it is current. The learning page takes its codes
// from the simulated remote (q311-sim press --at sensor) whenever it waits
// for one; the test pages switch and tune the simulated box with the
// learned codes; the box is named "Cable", takes three digits without OK
// and no decimal channels; Finish registers it.

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/QtWait.h"
#include "wizard/learning/LearningPage.h"
#include "wizard/tray/TrayMessages.h"
#include "wizard/ui/IntervalKeypad.h"
#include "wizard/ui/TrayWindow.h"
#include "wizard/ui/WizardSheetView.h"

namespace quorvane::testing {

// The remote's key of a key position, as q311-sim names it.
inline const char* SimKey(int position) {
  static const char* const kKeys[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "OK", "POWER", "PLUS100", "DOT"};
  return position >= 0 && position < 14 ? kKeys[position] : "?";
}

template <typename T>
T* Child(QWidget* page, const char* name) {
  return page->findChild<T*>(QString::fromLatin1(name));
}

struct KeywiseWalk {
  std::vector<wizard::PageIndex> visited;  // each page once, in the order it became current
  QString failure;                         // empty when nothing went wrong
  bool finished = false;                   // Finish was clicked on the last page

  QString Pages() const {
    QStringList names;
    for (wizard::PageIndex p : visited) names << QString::number(static_cast<int>(p));
    return names.join(' ');
  }
};

// Walks the wizard of `tray` to its end. `sim` runs one q311-sim command
// (its words after the socket) against the test's simulator. A walk that
// gets stuck is cut off after `limit`.
inline KeywiseWalk WalkKeywiseWizard(ui::TrayWindow& tray, const std::function<void(const QStringList&)>& sim,
                                     std::chrono::milliseconds limit) {
  using wizard::PageIndex;
  const auto keypadKey = [](QWidget* page, int position) -> QAbstractButton* {
    for (ui::KeypadButton* button : page->findChildren<ui::KeypadButton*>()) {
      if (button->position() == position) return button;
    }
    return nullptr;
  };

  KeywiseWalk walk;
  std::set<PageIndex> handled;
  std::map<std::pair<int, int>, bool> pressed;  // (row, capture) pressed on the remote
  QTimer driver;
  driver.setInterval(50);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    ui::WizardSheetView* sheet = tray.openWizard();
    if (sheet == nullptr || !sheet->isVisible() || !walk.failure.isEmpty()) return;
    const PageIndex page = *sheet->sheet().current();
    QWidget* view = sheet->currentPageView();
    if (walk.visited.empty() || walk.visited.back() != page) walk.visited.push_back(page);
    auto next = [&] {
      if (sheet->nextButton()->isEnabled()) sheet->nextButton()->click();
    };
    if (page == PageIndex::kLearning) {
      auto& learning = dynamic_cast<wizard::LearningPage&>(sheet->pageView(page)->model());
      if (learning.complete()) return next();
      const int row = learning.acceptedCount();
      const auto& cells = learning.rows()[static_cast<std::size_t>(row)];
      const bool second = learning.phase() == wizard::LearningPage::Capture::kSecond;
      const std::string& awaited = second ? cells.second : cells.first;
      // Press once the page waits for this capture (its dots show).
      if (awaited.empty() || awaited[0] != '.' || pressed[{row, second}]) return;
      pressed[{row, second}] = true;
      sim({"press", "--at", "sensor", SimKey(cells.position)});
      return;
    }
    if (!handled.insert(page).second) return next();
    switch (page) {
      case PageIndex::kInputName:
        QTest::keyClicks(Child<QLineEdit>(view, "edit1029"), QStringLiteral("Cable"));
        break;
      case PageIndex::kConfirmDisplay:
        Child<QRadioButton>(view, "radio1013")->click();
        break;
      case PageIndex::kConfirmDigit:
        Child<QRadioButton>(view, "radio1017")->click();
        break;
      case PageIndex::kConfirmDigit2:
        Child<QRadioButton>(view, "radio1016")->click();
        break;
      case PageIndex::kConfirmInput:
        Child<QRadioButton>(view, "radio1020")->click();
        break;
      case PageIndex::kTestPowerKey: {
        QAbstractButton* power = keypadKey(view, 11);
        if (power == nullptr) {
          walk.failure = "no Power key on the power test";
          return;
        }
        power->click();
        Child<QRadioButton>(view, "radio1110")->click();
        break;
      }
      case PageIndex::kTestConduction:
        // Keys at a person's pace: the box misses keys that come too close.
        for (int digit : {1, 2, 3}) {
          QAbstractButton* key = keypadKey(view, digit);
          if (key == nullptr) {
            walk.failure = "no digit keys on the channel test";
            return;
          }
          QTest::qWait(400);
          key->click();
        }
        Child<QRadioButton>(view, "radio1025")->click();
        break;
      case PageIndex::kReadyToUse:
        walk.finished = true;
        sheet->finishButton()->click();
        return;
      default:
        break;
    }
  });
  driver.start();

  // The request returns when the wizard has closed; a walk that gets stuck
  // is ended by the deadline.
  bool returned = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&] {
    walk.failure = "the walk did not end in time";
    if (tray.openWizard() != nullptr) tray.openWizard()->done(QDialog::Rejected);
  });
  deadline.start(limit);
  QTimer::singleShot(0, [&] {
    tray.context().sendToTray(wizard::WM_START_WIZARD, 0, 0);
    returned = true;
  });
  RunQtUntil([&] { return returned; }, limit + std::chrono::seconds(60));
  driver.stop();
  deadline.stop();
  if (!returned && walk.failure.isEmpty()) walk.failure = "the wizard did not close";
  return walk;
}

}  // namespace quorvane::testing
