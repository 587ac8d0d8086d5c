#pragma once
// The scheduler's visible window: a frameless, skinned list of the
// service's schedules with a clock, the next recording and the buttons to
// add, change and delete. Its rules are ScheduleListModel's; this class
// draws them and forwards what the user does.

#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "common/lang/LanguageTable.h"
#include "common/log/InfoTracker.h"
#include "common/settings/SettingsStore.h"
#include "platform/clock/Clock.h"
#include "platform/loop/EventLoop.h"
#include "platform/process/ChildProcess.h"
#include "scheduler/client/ScheduleServiceConnection.h"
#include "scheduler/list/LearningStatusCheck.h"
#include "scheduler/list/ScheduleListModel.h"
#include "scheduler/skin/SkinStyle.h"
#include "scheduler/ui/SkinImages.h"

class QTimer;

namespace quorvane::ui {

class SkinButton;

class ScheduleListWindow final : public QWidget, public scheduler::ListWindowQueue {
  Q_OBJECT

 public:
  struct Context {
    const platform::Clock& clock;
    const LanguageTable& texts;
    const SettingsStore& store;
    platform::EventLoop& loop;
    TESKTV::LOG::Logger* logger = nullptr;
    // The installed data folder: skin and pictures below it.
    std::string dataFolder;
    scheduler::ScheduleServiceConnection::Connector connect = scheduler::ScheduleServiceConnection::DefaultConnector();
    platform::ProgramStarter* starter = nullptr;  // null: the wizard is not looked at
    scheduler::LearningStatusCheck::WizardTray wizardTray = scheduler::LearningStatusCheck::SessionWizardTray();
  };
  // What the window asks of the program: the add and update flows (the
  // editor), the iEPG import, and that it has gone.
  struct Flows {
    std::function<void(ScheduleListWindow&)> add;
    std::function<void(ScheduleListWindow&, const std::string& id)> update;
    std::function<std::int64_t(ScheduleListWindow&, std::int64_t fileNumber)> importIepg;
    std::function<void()> destroyed;
  };

  ScheduleListWindow(Context context, Flows flows, QWidget* parent = nullptr);
  ~ScheduleListWindow() override;

  // The window's messages (its handler): WM_SCHEDULE_ACTIVE,
  // WM_SCHEDULE_STOPPED, WM_CLOSE_LIST, WM_RELOAD_SCHEDULES, WM_IEPG_RECORD
  // and WM_CLOSE.
  std::int64_t HandleMessage(const platform::WindowMessage& message, scheduler::ActiveProgram program = {});
  // Queued on the loop, handled in turn.
  void PostToListWindow(const platform::WindowMessage& message, scheduler::ActiveProgram program) override;

  scheduler::ScheduleListModel& model() { return model_; }
  // The service, or null without a connection.
  TESKTV::SCHEDULE::ScheduleService* service() { return connection_.service(); }
  QTreeWidget* list() const { return list_; }
  SkinButton* skinButton(int controlId) const;
  bool hasSkin() const { return skinLoaded_; }
  // Refills the list from the service (WM_RELOAD_SCHEDULES).
  void ShowDatas();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildList();
  void BuildButtons();
  void PlaceControls(bool atStart);
  void FillRows();
  void UpdateRowLooks();
  void UpdateButtons();
  void OnTick();
  void OnDelete();
  void OnDeleteAll();
  void OnDoubleClick();
  bool AskOkCancel(const scheduler::ScheduleListModel::Question& question);
  QRect LabelArea(int controlId) const;
  bool InResizeSquare(QPoint p) const;

  Context context_;
  Flows flows_;
  skin::CSkinStyle style_;
  bool skinLoaded_ = false;
  SkinImages images_;
  scheduler::ScheduleListModel model_;
  scheduler::ScheduleServiceConnection connection_;
  std::unique_ptr<scheduler::LearningStatusCheck> learningCheck_;
  QTreeWidget* list_ = nullptr;
  std::vector<QIcon> statusIcons_;
  std::vector<SkinButton*> buttons_;
  QTimer* tick_ = nullptr;
  QTimer* recordingCheck_ = nullptr;
  QString nextText_;
  bool stateSaved_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvane::ui
