/*
 * Shows the modal schedule editor over a ScheduleEditorModel that holds every value and rule.
 * Build lays out the widgets, and Connect sends each user action to a model setter. The Show
 * functions then redraw the affected widgets from the model, blocking signals where a redraw would
 * otherwise look like a new user action. Save asks the model to validate, focusing the offending
 * field on failure, and then submits the program. Cancel, Escape and the close box all go through
 * reject, which asks before discarding. The bit-rate and folder choices open their own dialogs and
 * hand the results back to the model.
 */
#include "scheduler/ui/ScheduleEditorDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimeEdit>
#include <QValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "common/artwork/ArtworkTable.h"
#include "common/ui/SkinBitmap.h"
#include "platform/paths/InstallFolders.h"
#include "scheduler/quality/RecordParamModel.h"
#include "scheduler/ui/BmpButton.h"
#include "scheduler/ui/RecordParamDialog.h"

namespace quorvane::ui {
namespace {

using scheduler::ClockTime;
using scheduler::EditorField;
using scheduler::EditorMessage;
using scheduler::MessageIcon;

// Control id the Advanced toggle reports its notifications with.
constexpr int kAdvancedToggleId = 1066;
// Transparent colour of the Advanced arrow bitmaps.
constexpr QRgb kMagenta = 0xFF00FF;
// The widths of the disk table's two columns, also used to give the table its exact fixed width.
constexpr int kDiskColumnWidth = 60;
constexpr int kTimeColumnWidth = 150;
// Room for the folder on the "Save to" line.
constexpr int kSaveToWidth = 220;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QLabel* MakeLabel(const std::string& text, QWidget* parent) {
  auto* label = new QLabel(Q(text), parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A caption whose mnemonic (given later by GiveMnemonics) focuses `buddy`.
QLabel* MakeBuddyLabel(const std::string& text, QWidget* buddy, QWidget* parent) {
  QLabel* label = MakeLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

// `text` with an Alt+letter mnemonic on its first letter that no earlier
// caption took (else on its first letter), a literal '&' doubled. Works on
// the looked-up text, so every language gets mnemonics.
QString WithMnemonic(const QString& text, QString& taken) {
  // at stays -1 when the text has no letter or digit. Then no mnemonic is placed and nothing is
  // added to taken.
  qsizetype at = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!text[i].isLetterOrNumber()) continue;
    if (at < 0) at = i;
    // Example: with taken "s", "Start time" skips 'S', picks 't', becomes "S&tart time" and adds
    // 't'. With taken "st", "St" falls back to its first letter and gives "&St".
    if (!taken.contains(text[i].toLower())) {
      at = i;
      break;
    }
  }
  QString marked;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (i == at) marked += u'&';
    // at never lands on '&', since '&' is not a letter or digit, so doubling keeps it literal: "A
    // & B" becomes "&A && B".
    if (text[i] == u'&') marked += u'&';
    marked += text[i];
  }
  if (at >= 0) taken += text[at].toLower();
  return marked;
}

// Gives the captions of `buddies` their mnemonics, in this order of
// preference for the letter.
void GiveMnemonics(QWidget* dialog, const std::vector<QWidget*>& buddies) {
  // Labels are found by searching the finished dialog, so this must run after every buddy label
  // exists. A buddy with no label gets no mnemonic.
  const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
  QString taken;
  // Buddies form the outer loop, so an earlier buddy wins a letter that a later one also wants.
  for (QWidget* buddy : buddies) {
    for (QLabel* label : labels) {
      if (label->buddy() == buddy) label->setText(WithMnemonic(label->text(), taken));
    }
  }
}

// Limits an edit to `limit` characters without cutting a longer text it
// already holds (a schedule made for another device).
void LimitLength(QLineEdit* edit, std::size_t limit) {
  // Example: a limit of 3 with "12345" already held gives 5, so the text stays whole; with "12"
  // held the limit stays 3.
  edit->setMaxLength(std::max(static_cast<int>(limit), static_cast<int>(edit->text().size())));
}

QTimeEdit* MakeTimePicker(const QString& format, const char* name, const std::string& accessible, QWidget* parent) {
  auto* picker = new QTimeEdit(parent);
  picker->setObjectName(QLatin1String(name));
  picker->setDisplayFormat(format);
  picker->setAccessibleName(Q(accessible));
  // Rules run when an entry is complete, not on every typed digit.
  picker->setKeyboardTracking(false);
  return picker;
}

// Seconds are dropped; only the hour and minute fields are shown.
QTime TimeOf(const wire::Date_Time& fields) { return QTime(fields.hh, fields.min); }

std::string StdString(const QString& text) { return text.toStdString(); }

}  // namespace

bool ShowEditorMessage(QWidget* parent, const EditorMessage& message, bool yesNo) {
  // Exclamation maps to a warning, Question to a question, and any other icon to none.
  const QMessageBox::Icon icon = message.icon == MessageIcon::Exclamation ? QMessageBox::Warning
                                 : message.icon == MessageIcon::Question  ? QMessageBox::Question
                                                                          : QMessageBox::NoIcon;
  QMessageBox box(icon, Q(message.caption), Q(message.text),
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.setAccessibleName(Q(message.caption));
  box.setAccessibleDescription(Q(message.text));
  const int answer = box.exec();
  // True for Yes or OK; No or any other answer gives false.
  return answer == QMessageBox::Yes || answer == QMessageBox::Ok;
}

ScheduleEditorDialog::ScheduleEditorDialog(const scheduler::EditorContext& context, Options options, QWidget* parent)
    : QDialog(parent),
      texts_(scheduler::ScheduleEditorTexts::Load(context.texts)),
      language_(context.texts),
      options_(std::move(options)) {
  // An empty data folder falls back to the installed one before the model and the artwork paths
  // use it.
  if (options_.dataFolder.empty()) options_.dataFolder = platform::InstalledDataFolder();
  // With a record, the model starts from that record; without one, it starts from the context
  // alone.
  model_ = options_.record ? std::make_unique<scheduler::ScheduleEditorModel>(context, *options_.record)
                           : std::make_unique<scheduler::ScheduleEditorModel>(context);
  setModal(true);
  // Connect needs the built widgets, and ShowAll fills them afterwards. ShowTimes blocks the time
  // signals, and the other setters only trigger signals that user actions emit, so filling sends
  // nothing back to the model.
  Build();
  Connect();
  ShowAll();
  start_->setFocus();
}

ScheduleEditorDialog::~ScheduleEditorDialog() = default;

void ScheduleEditorDialog::Build() {
  setWindowTitle(Q(texts_.title));
  setAccessibleName(Q(texts_.title));
  const std::string icon = artwork::ArtworkPath(artwork::ArtworkProgram::Scheduler, artwork::res::kProgramIcon48,
                                                options_.dataFolder);
  // If the icon bitmap fails to load, the window keeps its default icon.
  if (auto image = LoadSkinBitmap(icon)) setWindowIcon(QIcon(QPixmap::fromImage(*image)));

  // The toggle must exist before BuildDisk, which places advanced_ and reads advancedIsBitmap_.
  BuildAdvancedToggle();

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(BuildSourceAndRecord());
  left->addStretch(1);
  left->addWidget(BuildDisk());
  auto* right = new QVBoxLayout;
  right->addWidget(BuildSerial());
  right->addWidget(BuildDate());
  right->addStretch(1);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  save_ = new QPushButton(Q(texts_.save), this);
  save_->setObjectName(QStringLiteral("save"));
  save_->setAccessibleName(Q(texts_.save));
  // Enter saves, as OK does in a dialog.
  save_->setDefault(true);
  cancel_ = new QPushButton(Q(texts_.cancel), this);
  cancel_->setObjectName(QStringLiteral("cancel"));
  cancel_->setAccessibleName(Q(texts_.cancel));
  cancel_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addWidget(BuildAdvanced());
  layout->addLayout(buttons);
  // The window takes the size of what is shown: the Advanced toggle grows
  // and shrinks it, with the buttons 10 pixels above the bottom.
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The record fields first: they are what a schedule is mostly about.
  GiveMnemonics(this, {name_, major_, afterRecord_, source_, start_, duration_, end_, folder_, split_, quality_,
                       advanced_});
}

QWidget* ScheduleEditorDialog::BuildSourceAndRecord() {
  auto* box = new QWidget(this);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);

  auto* sourceGroup = new QGroupBox(Q(texts_.sourceGroup), box);
  sourceGroup->setAccessibleName(Q(texts_.sourceGroup));
  source_ = new QComboBox(sourceGroup);
  source_->setObjectName(QStringLiteral("source"));
  source_->setAccessibleName(Q(texts_.videoSource));
  for (std::size_t i = 0; i < scheduler::kSourceEntries.size(); ++i) {
    // The model is told the row index; each item also carries its kSourceEntries value as data.
    source_->addItem(Q(texts_.sources[i]), scheduler::kSourceEntries[i].value);
  }
  auto* sourceGrid = new QGridLayout(sourceGroup);
  sourceGrid->addWidget(MakeBuddyLabel(texts_.videoSource, source_, sourceGroup), 0, 0);
  sourceGrid->addWidget(source_, 0, 1);
  sourceGrid->setColumnStretch(1, 1);

  auto* recordGroup = new QGroupBox(Q(texts_.recordGroup), box);
  recordGroup->setAccessibleName(Q(texts_.recordGroup));
  name_ = new QLineEdit(recordGroup);
  name_->setObjectName(QStringLiteral("programName"));
  name_->setAccessibleName(Q(texts_.programName));
  name_->setMinimumWidth(200);
  major_ = new QLineEdit(recordGroup);
  major_->setObjectName(QStringLiteral("majorChannel"));
  major_->setAccessibleName(Q(texts_.channel));
  major_->setFixedWidth(64);
  // dot_ and minor_ are shown or hidden together by ShowAll, following the model's showMinor.
  dot_ = MakeLabel(".", recordGroup);
  minor_ = new QLineEdit(recordGroup);
  minor_->setObjectName(QStringLiteral("minorChannel"));
  minor_->setAccessibleName(Q(texts_.channel + " ."));
  minor_->setFixedWidth(48);
  auto* channel = new QHBoxLayout;
  channel->addWidget(major_);
  channel->addWidget(dot_);
  channel->addWidget(minor_);
  channel->addStretch(1);
  afterRecord_ = new QComboBox(recordGroup);
  afterRecord_->setObjectName(QStringLiteral("afterRecord"));
  afterRecord_->setAccessibleName(Q(texts_.afterRecord));
  for (std::size_t i = 0; i < scheduler::kAfterRecordEntries.size(); ++i) {
    afterRecord_->addItem(Q(texts_.afterRecordEntries[i]), scheduler::kAfterRecordEntries[i].value);
  }
  auto* recordGrid = new QGridLayout(recordGroup);
  recordGrid->addWidget(MakeBuddyLabel(texts_.programName, name_, recordGroup), 0, 0);
  recordGrid->addWidget(name_, 0, 1);
  recordGrid->addWidget(MakeBuddyLabel(texts_.channel, major_, recordGroup), 1, 0);
  recordGrid->addLayout(channel, 1, 1);
  recordGrid->addWidget(MakeBuddyLabel(texts_.afterRecord, afterRecord_, recordGroup), 2, 0);
  recordGrid->addWidget(afterRecord_, 2, 1);
  recordGrid->setColumnStretch(1, 1);

  column->addWidget(sourceGroup);
  column->addWidget(recordGroup);
  return box;
}

QWidget* ScheduleEditorDialog::BuildSerial() {
  auto* group = new QGroupBox(Q(texts_.serialGroup), this);
  group->setAccessibleName(Q(texts_.serialGroup));
  auto* grid = new QGridLayout(group);
  once_ = new QCheckBox(Q(texts_.once), group);
  once_->setObjectName(QStringLiteral("once"));
  once_->setAccessibleName(Q(texts_.once));
  grid->addWidget(once_, 0, 0);
  for (int i = 0; i < scheduler::RecurrenceBoxes::kDays; ++i) {
    auto* box = new QCheckBox(Q(texts_.weekdays[static_cast<std::size_t>(i)]), group);
    box->setObjectName(QStringLiteral("weekday%1").arg(i));
    box->setAccessibleName(Q(texts_.weekdays[static_cast<std::size_t>(i)]));
    // weekdays_ is indexed by position in the grid; kWeekdayBoxOrder turns a position into the
    // model's day. Placement: Once at row 0 column 0, box 0 at row 0 column 1, box 1 at row 1
    // column 0, and so on up to box 6 at row 3 column 1.
    weekdays_[i] = box;
    // Once, then Sunday .. Saturday, two to a row.
    grid->addWidget(box, (i + 1) / 2, (i + 1) % 2);
  }
  return group;
}

QWidget* ScheduleEditorDialog::BuildDate() {
  auto* group = new QGroupBox(Q(texts_.dateGroup), this);
  group->setAccessibleName(Q(texts_.dateGroup));
  date_ = new QDateEdit(group);
  date_->setObjectName(QStringLiteral("date"));
  date_->setAccessibleName(Q(texts_.dateGroup));
  // The date uses the user's locale long format.
  date_->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
  date_->setCalendarPopup(true);
  start_ = MakeTimePicker(QStringLiteral("H : m"), "startTime", texts_.startTime, group);
  duration_ = MakeTimePicker(QStringLiteral(" H : m"), "duration", texts_.duration, group);
  end_ = MakeTimePicker(QStringLiteral("H : m"), "endTime", texts_.endTime, group);
  auto* grid = new QGridLayout(group);
  grid->addWidget(date_, 0, 0, 1, 3);
  grid->addWidget(MakeBuddyLabel(texts_.startTime, start_, group), 1, 0);
  grid->addWidget(start_, 1, 1);
  grid->addWidget(MakeBuddyLabel(texts_.duration, duration_, group), 2, 0);
  grid->addWidget(duration_, 2, 1);
  grid->addWidget(MakeLabel(texts_.hourMinute, group), 2, 2);
  grid->addWidget(MakeBuddyLabel(texts_.endTime, end_, group), 3, 0);
  grid->addWidget(end_, 3, 1);
  grid->setColumnStretch(2, 1);
  return group;
}

QWidget* ScheduleEditorDialog::BuildDisk() {
  auto* box = new QWidget(this);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  auto* saveToCaption = MakeLabel(texts_.saveTo, box);
  saveTo_ = new QLabel(box);
  saveTo_->setObjectName(QStringLiteral("saveTo"));
  saveTo_->setTextFormat(Qt::PlainText);
  saveTo_->setAccessibleName(Q(texts_.saveTo));
  // A long folder is shortened in the middle rather than widening the window.
  saveTo_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* saveToRow = new QHBoxLayout;
  saveToRow->addWidget(saveToCaption);
  saveToRow->addWidget(saveTo_, 1);
  // Starts with no rows; ShowDiskRow puts in the one row.
  disks_ = new QTableWidget(0, 2, box);
  disks_->setObjectName(QStringLiteral("disks"));
  disks_->setAccessibleName(Q(texts_.disk + " / " + texts_.availableTime));
  disks_->setHorizontalHeaderLabels({Q(texts_.disk), Q(texts_.availableTime)});
  disks_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  disks_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  disks_->setColumnWidth(0, kDiskColumnWidth);
  disks_->setColumnWidth(1, kTimeColumnWidth);
  disks_->verticalHeader()->hide();
  disks_->setShowGrid(true);
  disks_->setSelectionBehavior(QAbstractItemView::SelectRows);
  disks_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  disks_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  disks_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  disks_->setTextElideMode(Qt::ElideMiddle);
  // Rows are the font height plus 8 pixels of padding.
  disks_->verticalHeader()->setDefaultSectionSize(disks_->fontMetrics().height() + 8);
  // Sized to show exactly the header and one row with scroll bars off. A frame width of 1 gives 60
  // + 150 + 2 = 212 pixels wide.
  const int frame = 2 * disks_->frameWidth();
  disks_->setFixedSize(kDiskColumnWidth + kTimeColumnWidth + frame,
                       disks_->horizontalHeader()->sizeHint().height() +
                           disks_->verticalHeader()->defaultSectionSize() + frame);

  auto* toggleRow = new QHBoxLayout;
  toggleRow->addWidget(advanced_);
  // A bitmap toggle has no text of its own, so a buddy caption beside it carries the name and,
  // through GiveMnemonics, the mnemonic. The push button shows its own text and gets no mnemonic.
  if (advancedIsBitmap_) {
    toggleRow->addWidget(MakeBuddyLabel(texts_.advanced, advanced_, box));
  }
  toggleRow->addStretch(1);

  column->addLayout(saveToRow);
  column->addWidget(disks_);
  column->addLayout(toggleRow);
  return box;
}

void ScheduleEditorDialog::BuildAdvancedToggle() {
  const auto arrow = [this](int state) {
    // States 0 to 3 pick consecutive artwork ids, passed to LoadBitmaps as the normal, pressed,
    // focused and disabled faces.
    return artwork::ArtworkPath(artwork::ArtworkProgram::Scheduler, artwork::res::kAdvanceArrowBase + state,
                                options_.dataFolder);
  };
  auto* bitmap = new BmpButton(kAdvancedToggleId, this);
  if (bitmap->LoadBitmaps(arrow(0), arrow(1), arrow(2), arrow(3))) {
    // Transparency and sizing come after loading because both work from the normal face.
    bitmap->SetTransparentColor(kMagenta);
    bitmap->SizeToContent();
    bitmap->setFixedSize(bitmap->sizeHint());
    advanced_ = bitmap;
    advancedIsBitmap_ = true;
  } else {
    // Without its bitmaps the toggle is a plain button with the label's text.
    delete bitmap;
    advanced_ = new QPushButton(Q(texts_.advanced), this);
    // Auto-default off, so Enter still goes to Save while the toggle has focus.
    static_cast<QPushButton*>(advanced_)->setAutoDefault(false);
  }
  advanced_->setObjectName(QStringLiteral("advanced"));
  advanced_->setAccessibleName(Q(texts_.advanced));
  advanced_->setToolTip(Q(texts_.advanced));
  // Not checkable: whether the area is expanded is held by the model, and each click only toggles
  // it there.
  advanced_->setCheckable(false);
}

QWidget* ScheduleEditorDialog::BuildAdvanced() {
  advancedArea_ = new QWidget(this);
  advancedArea_->setObjectName(QStringLiteral("advancedArea"));
  auto* grid = new QGridLayout(advancedArea_);
  grid->setContentsMargins(0, 0, 0, 0);

  folder_ = new QLineEdit(advancedArea_);
  folder_->setObjectName(QStringLiteral("folder"));
  folder_->setAccessibleName(Q(texts_.saveDestination));
  browse_ = new QPushButton(QStringLiteral("..."), advancedArea_);
  browse_->setObjectName(QStringLiteral("browse"));
  browse_->setAccessibleName(Q(texts_.saveDestination + " ..."));
  browse_->setAutoDefault(false);
  browse_->setFixedWidth(32);

  split_ = new QCheckBox(advancedArea_);
  split_->setObjectName(QStringLiteral("split"));
  split_->setAccessibleName(Q(texts_.splitFileSize));
  splitList_ = new QComboBox(advancedArea_);
  splitList_->setObjectName(QStringLiteral("splitList"));
  splitList_->setAccessibleName(Q(texts_.splitFileSize));
  for (const std::string& choice : texts_.splitChoices) splitList_->addItem(Q(choice));
  splitSize_ = new QLineEdit(advancedArea_);
  splitSize_->setObjectName(QStringLiteral("splitSize"));
  splitSize_->setAccessibleName(Q(texts_.splitFileSize + " (" + texts_.megabytes + ")"));
  // Only whole numbers from 0 to 9999999 can be typed.
  splitSize_->setValidator(new QIntValidator(0, 9999999, splitSize_));
  splitSize_->setFixedWidth(72);
  splitUnit_ = MakeLabel(texts_.megabytes, advancedArea_);

  quality_ = new QPushButton(Q(texts_.bitrateSetting), advancedArea_);
  quality_->setObjectName(QStringLiteral("quality"));
  quality_->setAccessibleName(Q(texts_.bitrateSetting));
  quality_->setAutoDefault(false);

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folder_, 1);
  folderRow->addWidget(browse_);
  auto* splitRow = new QHBoxLayout;
  splitRow->addWidget(split_);
  splitRow->addWidget(splitList_);
  splitRow->addWidget(splitSize_);
  splitRow->addWidget(splitUnit_);
  splitRow->addStretch(1);
  auto* qualityRow = new QHBoxLayout;
  qualityRow->addWidget(quality_);
  qualityRow->addStretch(1);

  grid->addWidget(MakeBuddyLabel(texts_.saveDestination, folder_, advancedArea_), 0, 0);
  grid->addLayout(folderRow, 0, 1);
  grid->addWidget(MakeBuddyLabel(texts_.splitFileSize, split_, advancedArea_), 1, 0);
  grid->addLayout(splitRow, 1, 1);
  grid->addWidget(MakeBuddyLabel(texts_.videoQuality, quality_, advancedArea_), 2, 0);
  grid->addLayout(qualityRow, 2, 1);
  grid->setColumnStretch(1, 1);
  return advancedArea_;
}

void ScheduleEditorDialog::Connect() {
  // A new source can change the disk row, so it is redrawn.
  connect(source_, &QComboBox::activated, this, [this](int index) {
    model_->ChooseSource(index);
    ShowDiskRow();
  });
  connect(afterRecord_, &QComboBox::activated, this, [this](int index) { model_->ChooseAfterRecord(index); });
  // textEdited comes only from the user, so ShowAll's setText calls do not loop back into the
  // model.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) { model_->SetName(StdString(t)); });
  connect(major_, &QLineEdit::textEdited, this, [this](const QString& t) { model_->SetMajorChannel(StdString(t)); });
  connect(minor_, &QLineEdit::textEdited, this, [this](const QString& t) { model_->SetMinorChannel(StdString(t)); });
  // A click on Once or a day can change the other boxes and whether the date is editable, so all
  // of them are redrawn from the model.
  connect(once_, &QCheckBox::clicked, this, [this] {
    model_->ClickOnce();
    ShowRecurrence();
  });
  for (int i = 0; i < scheduler::RecurrenceBoxes::kDays; ++i) {
    connect(weekdays_[i], &QCheckBox::clicked, this, [this, i] {
      model_->ClickDay(scheduler::kWeekdayBoxOrder[static_cast<std::size_t>(i)]);
      ShowRecurrence();
    });
  }
  // The date, start, duration and end depend on each other; setting one can move the others, so
  // all four are redrawn.
  connect(date_, &QDateEdit::dateChanged, this, [this](QDate date) {
    model_->SetDate(date.year(), date.month(), date.day());
    ShowTimes();
  });
  connect(start_, &QTimeEdit::timeChanged, this, [this](QTime time) {
    model_->SetStartTime(ClockTime{time.hour(), time.minute()});
    ShowTimes();
  });
  connect(duration_, &QTimeEdit::timeChanged, this, [this](QTime time) {
    model_->SetDuration(ClockTime{time.hour(), time.minute()});
    ShowTimes();
  });
  connect(end_, &QTimeEdit::timeChanged, this, [this](QTime time) {
    model_->SetEndTime(ClockTime{time.hour(), time.minute()});
    ShowTimes();
  });
  connect(folder_, &QLineEdit::textEdited, this, [this](const QString& t) { model_->SetFolderText(StdString(t)); });
  connect(browse_, &QPushButton::clicked, this, &ScheduleEditorDialog::OnBrowse);
  connect(split_, &QCheckBox::clicked, this, [this](bool ticked) {
    model_->SetSplitTicked(ticked);
    ShowSplit();
  });
  connect(splitList_, &QComboBox::activated, this, [this](int index) {
    model_->ChooseSplit(index);
    ShowSplit();
  });
  connect(splitSize_, &QLineEdit::textEdited, this,
          [this](const QString& t) { model_->SetSplitSizeText(StdString(t)); });
  connect(quality_, &QPushButton::clicked, this, &ScheduleEditorDialog::OnQuality);
  // clicked is QAbstractButton's signal, so this works for both the bitmap and the push-button
  // toggle.
  connect(advanced_, &QAbstractButton::clicked, this, [this] {
    model_->ToggleAdvanced();
    ShowLayout();
  });
  connect(save_, &QPushButton::clicked, this, &ScheduleEditorDialog::OnSave);
  // Cancel goes through the overridden reject, so the cancel question is asked.
  connect(cancel_, &QPushButton::clicked, this, &ScheduleEditorDialog::reject);
}

void ScheduleEditorDialog::ShowAll() {
  const scheduler::ScheduleEditorModel& m = *model_;
  source_->setCurrentIndex(m.sourceIndex());
  afterRecord_->setCurrentIndex(m.afterRecordIndex());
  name_->setText(Q(m.name()));
  major_->setText(Q(m.majorChannel()));
  // The limit is set after the text, so LimitLength sees the text already held.
  LimitLength(major_, m.majorLength());
  minor_->setText(Q(m.minorChannel()));
  LimitLength(minor_, m.minorLength());
  dot_->setVisible(m.showMinor());
  minor_->setVisible(m.showMinor());
  ShowRecurrence();
  ShowTimes();
  folder_->setText(Q(m.folder()));
  ShowFolder();
  ShowSplit();
  ShowDiskRow();
  ShowLayout();
}

void ScheduleEditorDialog::ShowTimes() {
  const scheduler::EditorTimes& times = model_->times();
  const wire::Date_Time start = times.startFields();
  const scheduler::ClockTime duration = times.duration();
  // Without the blockers, each redraw would emit dateChanged or timeChanged. That would send the
  // value back to the model and re-enter ShowTimes.
  const QSignalBlocker b1(date_), b2(start_), b3(duration_), b4(end_);
  date_->setDate(QDate(start.yy, start.mm, start.dd));
  start_->setTime(TimeOf(start));
  duration_->setTime(QTime(duration.hour, duration.minute));
  end_->setTime(TimeOf(times.endFields()));
}

void ScheduleEditorDialog::ShowRecurrence() {
  const scheduler::RecurrenceBoxes& r = model_->recurrence();
  // setChecked emits no clicked signal, so these redraws do not reach ClickOnce or ClickDay.
  once_->setChecked(r.once());
  for (int i = 0; i < scheduler::RecurrenceBoxes::kDays; ++i) {
    weekdays_[i]->setChecked(r.day(scheduler::kWeekdayBoxOrder[static_cast<std::size_t>(i)]));
  }
  date_->setEnabled(r.dateEnabled());
}

void ScheduleEditorDialog::ShowSplit() {
  const scheduler::SplitSettings& s = model_->split();
  split_->setChecked(s.ticked());
  splitList_->setCurrentIndex(s.choice());
  splitList_->setEnabled(s.listEnabled());
  splitSize_->setText(Q(s.sizeText()));
  splitSize_->setEnabled(s.sizeEnabled());
  splitUnit_->setEnabled(s.sizeEnabled());
}

void ScheduleEditorDialog::ShowFolder() {
  const QString folder = Q(model_->saveToFolder());
  // Shortened in the middle to 220 pixels; the full path is in the tooltip.
  saveTo_->setText(saveTo_->fontMetrics().elidedText(folder, Qt::ElideMiddle, kSaveToWidth));
  saveTo_->setToolTip(folder);
}

void ScheduleEditorDialog::ShowDiskRow() {
  const auto& row = model_->diskRow();
  // Without a row from the model, the table keeps what it already shows.
  if (!row) return;
  disks_->setRowCount(1);
  auto* disk = new QTableWidgetItem(Q(row->disk));
  disk->setTextAlignment(Qt::AlignCenter);
  disk->setToolTip(Q(row->disk));
  auto* time = new QTableWidgetItem(Q(row->available));
  time->setTextAlignment(Qt::AlignCenter);
  // setItem deletes any item already at that cell, so the previous row's items are replaced, not
  // leaked.
  disks_->setItem(0, 0, disk);
  disks_->setItem(0, 1, time);
}

void ScheduleEditorDialog::ShowLayout() { advancedArea_->setVisible(model_->expanded()); }

QWidget* ScheduleEditorDialog::fieldWidget(EditorField field) const {
  switch (field) {
    case EditorField::Name:
      return name_;
    case EditorField::MajorChannel:
      return major_;
    case EditorField::MinorChannel:
      return minor_;
    case EditorField::Folder:
      return folder_;
  }
  // Any other field gives nullptr.
  return nullptr;
}

bool ScheduleEditorDialog::Ask(const EditorMessage& message, bool yesNo) {
  // When prompt_ is set, it answers in place of a message box.
  return prompt_ ? prompt_(this, message, yesNo) : ShowEditorMessage(this, message, yesNo);
}

void ScheduleEditorDialog::OnBrowse() {
  const QString start = Q(model_->folder());
  std::optional<QString> chosen;
  // When folderPrompt_ is set, it replaces the folder dialog; no value or an empty one counts as
  // cancelled.
  if (folderPrompt_) {
    chosen = folderPrompt_(this, start);
  } else {
    const QString folder = QFileDialog::getExistingDirectory(this, Q(texts_.saveDestination), start,
                                                             QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty()) chosen = folder;
  }
  // A cancelled choice changes nothing.
  if (!chosen || chosen->isEmpty()) return;
  model_->ChooseFolder(StdString(*chosen));
  // setText does not emit textEdited, so SetFolderText is not called on top of ChooseFolder.
  folder_->setText(*chosen);
  ShowFolder();
  ShowDiskRow();
}

void ScheduleEditorDialog::OnQuality() {
  // The values read before the dialog opens are handed back to QualityDialogClosed, together with
  // whether OK closed it.
  scheduler::QualityValues values = model_->quality();
  // The quality model lives on this stack frame, so it outlives the dialog as RecordParamDialog
  // requires.
  scheduler::RecordParamModel quality = scheduler::RecordParamModel::ForEditor(values, model_->selectedSource());
  RecordParamDialog dialog(quality, scheduler::RecordParamTexts::Load(language_), this);
  const bool ok = dialog.exec() == QDialog::Accepted;
  model_->QualityDialogClosed(values, ok);
  ShowDiskRow();
}

void ScheduleEditorDialog::OnSave() {
  const scheduler::SaveResult result = model_->Save();
  if (!result.saved) {
    // The message is shown first; focus moves to the field after it is dismissed.
    if (result.message) Ask(*result.message, false);
    if (result.focus) {
      QWidget* field = fieldWidget(*result.focus);
      // The folder lives in the Advanced area: show it to focus it.
      if (field == folder_ && !model_->expanded()) {
        model_->ToggleAdvanced();
        ShowLayout();
      }
      field->setFocus(Qt::OtherFocusReason);
      // Selecting the whole text lets the user's next typing replace it.
      if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
    }
    return;
  }
  wire::SCHEDULE_PROGRAM_BOX base{};
  // The base record stays zero-initialised unless an import has a record; in that case the
  // imported record is the base.
  if (options_.purpose == scheduler::EditorPurpose::Import && options_.record) base = *options_.record;
  submit_ = scheduler::SubmitSchedule(options_.service, options_.purpose, model_->program(), base, language_);
  // A submit error keeps the dialog open, with the product name as the message caption.
  if (!submit_.errorText.empty()) {
    Ask({language_.Text("INFO", "INFO_PRODUCT_NAME"), submit_.errorText, MessageIcon::None}, false);
    return;
  }
  // Set before accept, so any later reject or close skips the cancel question.
  closing_ = true;
  accept();
}

void ScheduleEditorDialog::reject() {
  // Escape, Cancel and the close box all end here; the dialog closes only on Yes, or when it is
  // already closing.
  if (closing_ || Ask(model_->CancelQuestion(), true)) {
    closing_ = true;
    QDialog::reject();
  }
}

void ScheduleEditorDialog::closeEvent(QCloseEvent* event) {
  // The event is ignored, so the window stays open unless reject closes it.
  event->ignore();
  reject();
}

}  // namespace quorvane::ui
