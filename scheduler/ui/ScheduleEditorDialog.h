#pragma once
// The schedule editor: shows the ScheduleEditorModel, forwards every user
// action to it, shows the messages it returns and focuses the field a
// failed check names. After a successful Save it stores the schedule
// through the service (add, update or import).

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "interface/record/ScheduleProgramBox.h"
#include "scheduler/editor/ScheduleEditorModel.h"
#include "scheduler/editor/ScheduleEditorTexts.h"
#include "scheduler/editor/ScheduleSubmit.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class QWidget;

namespace quorvane::ui {

class ScheduleEditorDialog : public QDialog {
  Q_OBJECT

 public:
  // Asks a question or shows a message; true for Yes (or OK).
  using MessagePrompt = std::function<bool(QWidget* parent, const scheduler::EditorMessage&, bool yesNo)>;
  // Asks for a folder, starting at the given one; nothing when cancelled.
  using FolderPrompt = std::function<std::optional<QString>(QWidget* parent, const QString& start)>;

  struct Options {
    scheduler::EditorPurpose purpose = scheduler::EditorPurpose::Add;
    // The schedule of an update or import; none for a new one.
    std::optional<wire::SCHEDULE_PROGRAM_BOX> record;
    // Null: no connection, nothing is stored.
    TESKTV::SCHEDULE::ScheduleService* service = nullptr;
    // Where the artwork lies (<prefix>/share/quorvane); empty: installed.
    std::string dataFolder;
  };

  ScheduleEditorDialog(const scheduler::EditorContext& context, Options options, QWidget* parent = nullptr);
  ~ScheduleEditorDialog() override;

  const scheduler::ScheduleEditorModel& model() const { return *model_; }
  // The result of the last store; reload tells the list window to refill.
  const scheduler::SubmitResult& submitResult() const { return submit_; }

  // Message boxes and the folder browser, replaceable (tests answer them
  // without a desktop).
  void SetMessagePrompt(MessagePrompt prompt) { prompt_ = std::move(prompt); }
  void SetFolderPrompt(FolderPrompt prompt) { folderPrompt_ = std::move(prompt); }

  // The field a check sends the focus to.
  QWidget* fieldWidget(scheduler::EditorField field) const;
  QAbstractButton* advancedToggle() const { return advanced_; }
  bool advancedHasBitmap() const { return advancedIsBitmap_; }
  QWidget* advancedArea() const { return advancedArea_; }

  // Esc, Cancel and the close box ask first.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Build();
  QWidget* BuildSourceAndRecord();
  QWidget* BuildSerial();
  QWidget* BuildDate();
  QWidget* BuildDisk();
  QWidget* BuildAdvanced();
  void BuildAdvancedToggle();
  void Connect();

  // Model to screen.
  void ShowAll();
  void ShowTimes();
  void ShowRecurrence();
  void ShowSplit();
  void ShowFolder();
  void ShowDiskRow();
  void ShowLayout();

  void OnBrowse();
  void OnQuality();
  void OnSave();
  bool Ask(const scheduler::EditorMessage& message, bool yesNo);

  std::unique_ptr<scheduler::ScheduleEditorModel> model_;
  scheduler::ScheduleEditorTexts texts_;
  const LanguageTable& language_;
  Options options_;
  scheduler::SubmitResult submit_;
  MessagePrompt prompt_;
  FolderPrompt folderPrompt_;

  QComboBox* source_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* major_ = nullptr;
  QLabel* dot_ = nullptr;
  QLineEdit* minor_ = nullptr;
  QComboBox* afterRecord_ = nullptr;
  QCheckBox* once_ = nullptr;
  QCheckBox* weekdays_[scheduler::RecurrenceBoxes::kDays] = {};
  QDateEdit* date_ = nullptr;
  QTimeEdit* start_ = nullptr;
  QTimeEdit* duration_ = nullptr;
  QTimeEdit* end_ = nullptr;
  QLabel* saveTo_ = nullptr;
  QTableWidget* disks_ = nullptr;
  QAbstractButton* advanced_ = nullptr;
  bool advancedIsBitmap_ = false;
  QWidget* advancedArea_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QPushButton* browse_ = nullptr;
  QCheckBox* split_ = nullptr;
  QComboBox* splitList_ = nullptr;
  QLineEdit* splitSize_ = nullptr;
  QLabel* splitUnit_ = nullptr;
  QPushButton* quality_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool closing_ = false;
};

// The standard question and message boxes of the editor.
bool ShowEditorMessage(QWidget* parent, const scheduler::EditorMessage& message, bool yesNo);

}  // namespace quorvane::ui
