/*
 * Builds the skinned list window, keeps it in step with ScheduleListModel and turns window events
 * into model calls. The constructor connects to the service, loads the skin, builds the tree list
 * and skin buttons, fills the rows and places everything before starting the timers. Most user
 * actions go to the model first and then call FillRows or UpdateRowLooks to redraw from the
 * model's rows and selection. Close requests arrive as posted messages and are handled later on
 * the event loop, guarded by a weak pointer. Window size, position and column widths are saved
 * once, when the window first closes.
 */
#include "scheduler/ui/ScheduleListWindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include "common/ui/SkinBitmap.h"
#include "interface/windows/ProgramWindows.h"
#include "platform/paths/PathJoin.h"
#include "scheduler/list/DateFormat.h"
#include "scheduler/app/SchedulerMessages.h"
#include "scheduler/skin/SkinControlIds.h"
#include "scheduler/skin/SkinLoader.h"
#include "scheduler/skin/SkinOutline.h"
#include "scheduler/skin/SkinPlacement.h"
#include "scheduler/ui/SkinBackground.h"
#include "scheduler/ui/SkinButton.h"
#include "scheduler/ui/SkinLabel.h"
#include "scheduler/ui/SkinWindowMask.h"

namespace quorvane::ui {

using platform::WindowMessage;
using scheduler::kColumnCount;
using scheduler::ScheduleListModel;

namespace {

// A half-second tick refreshes the row status and repaints the clock and next-recording labels.
constexpr int kTickMs = 500;
// A single-shot delay, started by WM_SCHEDULE_ACTIVE, before the model checks the recording again.
constexpr int kRecordingCheckMs = 30000;
// The square at the bottom-right corner that resizes the window.
constexpr int kResizeSquare = 8;
// Width of the status pictures in column 0, used for the icon size and the row size hint.
constexpr int kStatusIconWidth = 24;
constexpr int kRowHeight = 24;
// Used as the list background when the skin has no list record, and always as the alternate row
// colour.
const QColor kListTextBackground(89, 89, 89);
const QColor kDefaultListText(100, 250, 255);

// Copies the three 8-bit channels; alpha stays opaque.
QColor ToQColor(scheduler::Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

}  // namespace

// Order matters here: the connection is set up before the model gets its service, and the window
// is sized before the controls are placed. The model then picks the starting rectangle from the
// built-in default. The result is never smaller than the minimum size.
ScheduleListWindow::ScheduleListWindow(Context context, Flows flows, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      context_(std::move(context)),
      flows_(std::move(flows)),
      model_(context_.clock, context_.texts, context_.store, scheduler::UserListDatePattern()),
      connection_(this, context_.loop, context_.logger, context_.connect) {
  // Must run before service() is read on the next line, or the model gets the service of a
  // connection that was never set up.
  connection_.InitScheduleServ();
  model_.SetService(connection_.service());

  setObjectName("130");
  setWindowTitle(QString::fromStdString(model_.Title()));
  setAccessibleName(windowTitle());
  setMouseTracking(true);

  const platform::Status loaded = skin::LoadSkinStyle(context_.dataFolder, skin::kScheduleSkinFile, style_);
  skinLoaded_ = loaded.ok();
  // A skin without a minimum size falls back to the start size constants, so the window always has
  // a usable design size.
  const int designWidth = style_.minwidth > 0 ? style_.minwidth : skin::kSkinStartWidth;
  const int designHeight = style_.minheight > 0 ? style_.minheight : skin::kSkinStartHeight;
  setMinimumSize(designWidth + 1, designHeight + 1);

  BuildList();
  BuildButtons();
  ShowDatas();

  // The first placement uses Start mode at the design size, so the skin's design coordinates apply
  // before the model moves or resizes the window.
  ApplySkinStartOutline(*this);
  resize(designWidth + 1, designHeight + 1);
  PlaceControls(true);
  const scheduler::WindowRect rect = model_.InitialWindowRect({x(), y(), width(), height()});
  setGeometry(rect.left, rect.top, std::max(rect.width, minimumWidth()), std::max(rect.height, minimumHeight()));

  tick_ = new QTimer(this);
  tick_->setInterval(kTickMs);
  connect(tick_, &QTimer::timeout, this, [this] { OnTick(); });
  tick_->start();
  recordingCheck_ = new QTimer(this);
  recordingCheck_->setSingleShot(true);
  // After the model's check, the whole window is repainted so the row looks and labels catch up.
  connect(recordingCheck_, &QTimer::timeout, this, [this] {
    model_.OnRecordingCheckTimer();
    update();
  });

  // Without a starter, no learning check object is made and the IR learning status is never looked
  // at.
  if (context_.starter != nullptr) {
    learningCheck_ = std::make_unique<scheduler::LearningStatusCheck>(context_.store, *context_.starter,
                                                                       context_.loop, context_.wizardTray);
    learningCheck_->CheckIrLearningStatus();
  }
}

// The connection ends with its member (UnInitScheduleServ, once).
ScheduleListWindow::~ScheduleListWindow() { *alive_ = false; }

// Sets up the tree as a flat, single-selection row list. Header clicks sort through the model,
// selection changes go to the model, and the viewport's tooltips and double clicks go to
// eventFilter.
void ScheduleListWindow::BuildList() {
  list_ = new QTreeWidget(this);
  list_->setObjectName("1005");
  list_->setAccessibleName(QString::fromStdString(context_.texts.Text("INFO", "INFO_PRODUCT_NAME")));
  list_->setColumnCount(kColumnCount);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setIconSize(QSize(kStatusIconWidth, 20));
  list_->setSortingEnabled(false);
  QStringList headers;
  for (int column = 0; column < kColumnCount; ++column) headers << QString::fromStdString(model_.HeaderText(column));
  list_->setHeaderLabels(headers);
  QHeaderView* header = list_->header();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setDefaultAlignment(Qt::AlignCenter);
  header->setStretchLastSection(false);
  // The status column keeps its width: no dragging, no double-click fit.
  header->setSectionResizeMode(scheduler::kStatusColumn, QHeaderView::Fixed);
  // Each column starts at the model's width for it, given the header text's width plus 16 pixels
  // of padding.
  for (int column = 0; column < kColumnCount; ++column) {
    const int textWidth = header->fontMetrics().horizontalAdvance(headers[column]) + 16;
    header->resizeSection(column, model_.InitialColumnWidth(column, textWidth));
  }
  // Sorting is the model's. The tree's own sorting stays off, and the indicator only mirrors the
  // model's column and direction before the rows are rebuilt.
  connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
    if (logical == scheduler::kStatusColumn) return;
    model_.SortByColumn(logical);
    list_->header()->setSortIndicatorShown(true);
    list_->header()->setSortIndicator(logical, model_.sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    FillRows();
  });
  // With SingleSelection, at most one row is selected, so the first selected row, or none, is the
  // model's selection.
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    const auto selected = list_->selectionModel()->selectedRows();
    model_.Select(selected.isEmpty() ? std::nullopt : std::optional<int>(selected.first().row()));
    UpdateButtons();
    UpdateRowLooks();
    // The next-recording text is only shown while a row is selected, so it is cleared and the
    // window repainted when the selection goes.
    if (!model_.selected()) {
      nextText_.clear();
      update();
    }
  });
  list_->viewport()->installEventFilter(this);

  // The status pictures, magenta transparent; a missing one is skipped.
  const std::string statusFolder = platform::JoinPath(context_.dataFolder, "skin/Harbor Mist/schedule/Status");
  // A picture that fails to load still gets an empty icon. That keeps statusIcons_ indexed the
  // same as kStatusIconFiles, which UpdateRowLooks indexes by the row's icon value.
  for (const char* file : scheduler::kStatusIconFiles) {
    auto image = LoadSkinBitmap(platform::JoinPath(statusFolder, file));
    if (!image.ok()) {
      statusIcons_.emplace_back();
      continue;
    }
    QPixmap pixmap = QPixmap::fromImage(*image);
    pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
    statusIcons_.emplace_back(pixmap);
  }

  QPalette palette = list_->palette();
  QColor background = kListTextBackground;
  QColor text = kDefaultListText;
  // Skin colours for the list replace both defaults only when the skin has a list record.
  if (const skin::SkinControl* record = style_.Find(skin::kSkinScheduleList)) {
    background = ToQColor(record->bgcolor);
    text = ToQColor(record->textcolor);
  }
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::AlternateBase, kListTextBackground);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Highlight, QColor(200, 214, 226));
  palette.setColor(QPalette::HighlightedText, ToQColor(scheduler::kSelectedRowText));
  list_->setPalette(palette);
}

// Only skin records typed "button" become SkinButtons. Add, update, delete, delete-all and close
// get handlers, and other buttons are shown without one.
void ScheduleListWindow::BuildButtons() {
  for (const skin::SkinControl& record : style_.controls) {
    if (record.type != "button") continue;
    auto* button = new SkinButton(record, images_, &context_.texts, this);
    buttons_.push_back(button);
    switch (record.id) {
      case skin::kSkinAddButton:
        connect(button, &QAbstractButton::clicked, this, [this] {
          if (flows_.add) flows_.add(*this);
        });
        break;
      case skin::kSkinUpdateButton:
        connect(button, &QAbstractButton::clicked, this, [this] {
          // Update does nothing without a selection. The id passed is that of the selected model
          // row.
          if (flows_.update && model_.selected()) flows_.update(*this, model_.rows()[*model_.selected()].id);
        });
        break;
      case skin::kSkinDeleteButton:
        connect(button, &QAbstractButton::clicked, this, [this] { OnDelete(); });
        break;
      case skin::kSkinDeleteAllButton:
        connect(button, &QAbstractButton::clicked, this, [this] { OnDeleteAll(); });
        break;
      case skin::kSkinCloseButton:
        connect(button, &QAbstractButton::clicked, this, [this] { close(); });
        break;
      default:
        break;
    }
  }
  UpdateButtons();
}

// Linear search by control id. Returns null when the skin has no such button, so callers must
// check.
SkinButton* ScheduleListWindow::skinButton(int controlId) const {
  for (SkinButton* button : buttons_) {
    if (button->controlId() == controlId) return button;
  }
  return nullptr;
}

void ScheduleListWindow::PlaceControls(bool atStart) {
  // With no skin, the list fills the window with an 8-pixel margin. For example, a 400 x 300
  // window gives a list at 8,8 that is 384 x 284.
  if (!skinLoaded_ && style_.Empty()) {
    list_->setGeometry(8, 8, width() - 16, height() - 16);
    return;
  }
  const auto placements = skin::PlaceSkinControls(style_, width(), height(),
                                                  atStart ? skin::SkinPlacing::Start : skin::SkinPlacing::Resize);
  for (const skin::SkinPlacement& placement : placements) {
    // Placements name either the list or a skin button. An id that matches neither gives null and
    // is skipped.
    QWidget* control = placement.id == skin::kSkinScheduleList ? static_cast<QWidget*>(list_)
                                                               : static_cast<QWidget*>(skinButton(placement.id));
    if (control == nullptr) continue;
    // Controls the skin marks as resizable get the full rectangle. The others only move and keep
    // their size.
    if (placement.resize) {
      control->setGeometry(placement.rect.x, placement.rect.y, placement.rect.w, placement.rect.h);
    } else {
      control->move(placement.rect.x, placement.rect.y);
    }
  }
}

void ScheduleListWindow::ShowDatas() {
  model_.ShowDatas();
  // A fresh load from the service drops the sort indicator, since rows come back in the model's
  // load order.
  list_->header()->setSortIndicatorShown(false);
  FillRows();
}

// Rebuilds every item from the model. The signals are blocked so that clear() and the reselection
// below do not trigger the selection handler, which would push the selection back into the model.
void ScheduleListWindow::FillRows() {
  const QSignalBlocker block(list_);
  list_->clear();
  for (const scheduler::ListRow& row : model_.rows()) {
    auto* item = new QTreeWidgetItem(list_);
    // Column 0 gets no text because it carries the status picture. The row's id is stored in
    // column 0 under UserRole.
    for (int column = 1; column < kColumnCount; ++column) {
      item->setText(column, QString::fromStdString(row.texts[column]));
    }
    for (int column = 0; column < kColumnCount; ++column) item->setTextAlignment(column, Qt::AlignCenter);
    item->setData(0, Qt::UserRole, QString::fromStdString(row.id));
    // Room for the 24 x 20 status picture.
    item->setSizeHint(0, QSize(kStatusIconWidth, kRowHeight));
  }
  // Restores the model's selection in the rebuilt tree. The index is the row's position in
  // model_.rows().
  if (model_.selected()) {
    QTreeWidgetItem* item = list_->topLevelItem(*model_.selected());
    list_->setCurrentItem(item);
    item->setSelected(true);
  }
  UpdateRowLooks();
  UpdateButtons();
}

void ScheduleListWindow::UpdateRowLooks() {
  const auto& rows = model_.rows();
  // Stops at the shorter of the tree and the model rows, so the two may briefly differ in count.
  for (int i = 0; i < list_->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    const int icon = static_cast<int>(rows[i].icon);
    // An icon value outside the loaded pictures shows no icon.
    item->setIcon(0, icon >= 0 && icon < static_cast<int>(statusIcons_.size()) ? statusIcons_[icon] : QIcon());
    item->setData(0, Qt::AccessibleTextRole, QString::fromStdString(model_.ToolTipText(i, 0)));
    const auto colour = model_.RowTextColour(i);
    for (int column = 0; column < kColumnCount; ++column) {
      // The model's row colour applies only to unselected rows. Otherwise the foreground is
      // cleared so the palette colour, or HighlightedText for the selected row, shows.
      if (colour && model_.selected() != i) {
        item->setForeground(column, ToQColor(*colour));
      } else {
        item->setData(column, Qt::ForegroundRole, QVariant());
      }
    }
  }
}

void ScheduleListWindow::UpdateButtons() {
  // Update and delete share one enabled state from the model. A missing button is skipped.
  const bool enabled = model_.UpdateAndDeleteEnabled();
  if (SkinButton* update = skinButton(skin::kSkinUpdateButton)) update->setEnabled(enabled);
  if (SkinButton* remove = skinButton(skin::kSkinDeleteButton)) remove->setEnabled(enabled);
}

void ScheduleListWindow::OnTick() {
  if (model_.RefreshStatus()) UpdateRowLooks();
  // The next-recording text is replaced only when the model has one and a row is selected.
  // Otherwise the old text stays.
  if (const auto next = model_.NextText(); next && model_.selected()) nextText_ = QString::fromStdString(*next);
  // Only the two labels change with the time.
  update(LabelArea(skin::kSkinClockLabel));
  update(LabelArea(skin::kSkinNextLabel));
}

// Returns true only when OK is chosen; any other answer returns false.
bool ScheduleListWindow::AskOkCancel(const ScheduleListModel::Question& question) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(question.caption),
                  QString::fromStdString(question.text), QMessageBox::Ok | QMessageBox::Cancel, this);
  box.setAccessibleName(box.windowTitle());
  return box.exec() == QMessageBox::Ok;
}

// The rows are rebuilt even when there was no question or the user cancelled. If the delete leaves
// no selection, the next-recording text is cleared.
void ScheduleListWindow::OnDelete() {
  const auto question = model_.DeleteQuestion();
  if (question && AskOkCancel(*question)) model_.DeleteSelected();
  FillRows();
  if (!model_.selected()) {
    nextText_.clear();
    update();
  }
}

void ScheduleListWindow::OnDeleteAll() {
  if (AskOkCancel(model_.DeleteAllQuestion())) model_.DeleteAll();
  FillRows();
  if (!model_.selected()) {
    nextText_.clear();
    update();
  }
}

// A double click with no selection starts the add flow; with a selection it starts the update flow
// for that row's id. Either flow may be missing, and then nothing happens.
void ScheduleListWindow::OnDoubleClick() {
  if (!model_.selected()) {
    if (flows_.add) flows_.add(*this);
  } else if (flows_.update) {
    flows_.update(*this, model_.rows()[*model_.selected()].id);
  }
}

std::int64_t ScheduleListWindow::HandleMessage(const WindowMessage& message, scheduler::ActiveProgram program) {
  switch (message.message) {
    // The 30-second recording check starts only when the model says the active program needs one.
    // Restarting a running single-shot timer pushes the check back.
    case scheduler::WM_SCHEDULE_ACTIVE:
      if (model_.OnScheduleActive(std::move(program))) recordingCheck_->start(kRecordingCheckMs);
      return 0;
    case scheduler::WM_SCHEDULE_STOPPED:
    // Both are turned into a posted close, so the window closes on a later loop turn rather than
    // inside the current handler.
    case scheduler::WM_CLOSE_LIST:
      PostToListWindow({platform::kCloseMessage, 0, 0}, nullptr);
      return 0;
    case scheduler::WM_RELOAD_SCHEDULES:
      ShowDatas();
      return 0;
    case windows::WM_IEPG_RECORD:
      // lParam is passed to the import flow as the file number. The flow's result is returned, or
      // 0 when there is no flow.
      return flows_.importIepg ? flows_.importIepg(*this, message.lParam) : 0;
    case platform::kCloseMessage:
      close();
      return 0;
    default:
      return 0;
  }
}

void ScheduleListWindow::PostToListWindow(const WindowMessage& message, scheduler::ActiveProgram program) {
  // The task holds only a weak pointer to alive_. Once the window is gone, the shared flag is
  // released, lock() yields null and the message is dropped.
  context_.loop.Post([this, alive = std::weak_ptr<bool>(alive_), message, program = std::move(program)]() mutable {
    if (alive.lock()) HandleMessage(message, std::move(program));
  });
}

// Uses the placed position from Resize mode but the skin record's own width and height. It falls
// back to the record's design position when no placement names it, and returns an empty rectangle
// without a record, which repaints nothing.
QRect ScheduleListWindow::LabelArea(int controlId) const {
  const skin::SkinControl* record = style_.Find(controlId);
  if (record == nullptr) return {};
  for (const skin::SkinPlacement& placement :
       skin::PlaceSkinControls(style_, width(), height(), skin::SkinPlacing::Resize)) {
    if (placement.id == controlId) return QRect(placement.rect.x, placement.rect.y, record->w, record->h);
  }
  return QRect(record->x, record->y, record->w, record->h);
}

void ScheduleListWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Without a skin, a flat fill stands in for the background. The labels are still drawn if the
  // style has records for them.
  if (skinLoaded_) {
    PaintSkinBackground(painter, style_, size(), images_);
  } else {
    painter.fillRect(rect(), QColor(62, 78, 94));
  }
  if (const skin::SkinControl* clock = style_.Find(skin::kSkinClockLabel)) {
    PaintSkinLabel(painter, *clock, LabelArea(skin::kSkinClockLabel), QString::fromStdString(model_.ClockText()));
  }
  if (const skin::SkinControl* next = style_.Find(skin::kSkinNextLabel)) {
    PaintSkinLabel(painter, *next, LabelArea(skin::kSkinNextLabel), nextText_);
  }
}

void ScheduleListWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceControls(false);
  // The window shape follows each new size; the list takes the focus afterwards.
  ApplySkinOutline(*this, size());
  list_->setFocus();
}

// The bottom-right 8 x 8 square. For example, in a 400 x 300 window it covers points with x of at
// least 392 and y of at least 292.
bool ScheduleListWindow::InResizeSquare(QPoint p) const {
  return p.x() >= width() - kResizeSquare && p.y() >= height() - kResizeSquare;
}

// The window is frameless, so a left press anywhere outside a child starts a system move, or a
// resize in the corner square. Other buttons, or a window with no native handle yet, go to
// QWidget.
void ScheduleListWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || windowHandle() == nullptr) return QWidget::mousePressEvent(event);
  if (InResizeSquare(event->position().toPoint())) {
    windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
  } else {
    windowHandle()->startSystemMove();
  }
}

void ScheduleListWindow::mouseMoveEvent(QMouseEvent* event) {
  setCursor(InResizeSquare(event->position().toPoint()) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

// Escape posts a close instead of closing at once, the same path as WM_CLOSE_LIST.
void ScheduleListWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    PostToListWindow({platform::kCloseMessage, 0, 0}, nullptr);
    return;
  }
  QWidget::keyPressEvent(event);
}

// Close can arrive more than once (the close button, posted close messages), so the state is saved
// and the destroyed flow called only the first time. The timers stop first so no tick runs during
// shutdown.
void ScheduleListWindow::closeEvent(QCloseEvent* event) {
  if (!stateSaved_) {
    stateSaved_ = true;
    tick_->stop();
    recordingCheck_->stop();
    std::array<int, kColumnCount> widths{};
    // Widths are read by logical column, so a column the user dragged to a new place keeps its own
    // width.
    for (int column = 0; column < kColumnCount; ++column) widths[column] = list_->header()->sectionSize(column);
    const QRect frame = geometry();
    model_.SaveWindowState(widths, {frame.x(), frame.y(), frame.width(), frame.height()});
    if (flows_.destroyed) flows_.destroyed();
  }
  event->accept();
}

bool ScheduleListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    // Tooltip events on the list are always consumed. The model's text for the cell under the
    // pointer is shown, or any tooltip is hidden when the text is empty or no cell is hit.
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      const QModelIndex index = list_->indexAt(help->pos());
      const std::string tip = index.isValid() ? model_.ToolTipText(index.row(), index.column()) : std::string();
      if (tip.empty()) {
        QToolTip::hideText();
      } else {
        QToolTip::showText(help->globalPos(), QString::fromStdString(tip), list_->viewport());
      }
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A double click on empty space clears the selection in both the tree and the model, with
      // signals blocked. OnDoubleClick then sees no selection and starts the add flow.
      if (!list_->indexAt(mouse->position().toPoint()).isValid()) {
        const QSignalBlocker block(list_);
        list_->clearSelection();
        model_.Select(std::nullopt);
      }
      OnDoubleClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorvane::ui
