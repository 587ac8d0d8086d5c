/*
 * Shows a DeviceManager model as a three-column list with an add button and a close button. Every
 * click goes to the model, and Refresh then rebuilds the whole list from the model's rows. The
 * constructor connects the model to the tray for starting the wizard, loads the row icons from one
 * artwork strip and fills the model. The columns are refitted when the viewport resizes or the
 * rows change, and reactivation refreshes the list when the model asks for it.
 */
#include "wizard/ui/DeviceListDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/artwork/ArtworkTable.h"
#include "common/ui/SkinBitmap.h"
#include "wizard/tray/TrayMessages.h"
#include "wizard/ui/DeviceListPages.h"
#include "wizard/ui/IntroPageStyle.h"

namespace quorvane::ui {

using wizard::DeviceManager;

std::unique_ptr<QDialog> MakeDeviceManagerDialog(KeywiseContext& context, QWidget* parent) {
  // The default dialog removes a removed box's schedules through the service remover.
  return std::make_unique<DeviceListDialog>(context, std::make_unique<wizard::ServiceScheduleRemover>(), parent);
}

DeviceListDialog::DeviceListDialog(KeywiseContext& context, std::unique_ptr<wizard::ScheduleRemover> schedules,
                                   QWidget* parent)
    : QDialog(parent), schedules_(std::move(schedules)) {
  // "+" has the tray run the wizard and returns when it has closed; a tray
  // that can only be posted to is read again when the list is active again.
  TrayMessenger tray = context.sendToTray ? context.sendToTray : context.postToTray;
  // schedules_ is declared before model_, so the pointer handed in is already set, and model_ is
  // destroyed before the remover it points to.
  model_ = std::make_unique<DeviceManager>(
      DeviceManager::Services{context.store, context.texts, context.prompts, schedules_.get(),
                              [tray] { return tray && tray(wizard::WM_START_WIZARD, 0, 0); }});

  setObjectName(QStringLiteral("CDeviceManager"));
  setWindowTitle(ToQString(model_->caption()));
  setAccessibleName(windowTitle());
  resize(420, 300);

  auto* layout = new QVBoxLayout(this);
  add_ = new QPushButton(QStringLiteral("+"), this);
  // The object names carry the dialog's control ids.
  add_->setObjectName(QStringLiteral("button1027"));
  add_->setAccessibleName(QStringLiteral("Add a device"));
  add_->setToolTip(add_->accessibleName());
  add_->setFixedWidth(40);
  add_->setAutoDefault(false);
  layout->addWidget(add_, 0, Qt::AlignLeft);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("list1030"));
  list_->setAccessibleName(ToQString(model_->nameColumnTitle()));
  // The columns are mark, name and remove; only the name column has a header text.
  list_->setColumnCount(3);
  list_->setHeaderLabels({QString(), ToQString(model_->nameColumnTitle()), QString()});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setAllColumnsShowFocus(true);
  list_->setMouseTracking(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setIconSize(QSize(wizard::DeviceManager::kImageWidth, wizard::DeviceManager::kImageWidth));
  list_->header()->setAccessibleName(QStringLiteral("Columns"));
  list_->header()->setSectionsMovable(false);
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(QHeaderView::Fixed);
  list_->setStyleSheet(
      QStringLiteral("QTreeWidget::item { border-right: 1px solid #c0c0c0; "
                     "border-bottom: 1px solid #c0c0c0; }"
                     "QTreeWidget::item:selected { background: #0835a4; color: white; }"
                     "QTreeWidget::item:hover:!selected { background: #dce6fa; }"));
  QFont font(QStringLiteral("Verdana"));
  font.setPixelSize(16);  // cell height 20
  list_->setFont(font);
  // Resizes of the viewport reach eventFilter, which refits the columns.
  list_->viewport()->installEventFilter(this);
  layout->addWidget(list_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  close_ = new QPushButton(ToQString(model_->closeText()), this);
  close_->setObjectName(QStringLiteral("button2"));
  close_->setAccessibleName(close_->text());
  close_->setAutoDefault(false);
  buttons->addWidget(close_);
  layout->addLayout(buttons);

  LoadImages(context.dataFolder);
  connect(add_, &QPushButton::clicked, this, [this] {
    model_->Add();
    // Add may return only after the wizard has closed, so the list is rebuilt after it.
    Refresh();
  });
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
    // The model gets the row index and the column and decides the action; the list is then rebuilt
    // from its rows.
    model_->Click(list_->indexOfTopLevelItem(item), column);
    Refresh();
  });
  // A click beside the rows: the model keeps the earlier selection.
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    // Refresh selects the model's row again, which restores the emptied selection.
    if (list_->selectedItems().isEmpty() && model_->selectedRow() >= 0) Refresh();
  });

  model_->Fill();
  Refresh();
}

void DeviceListDialog::LoadImages(const std::string& dataFolder) {
  const auto strip = LoadSkinBitmap(
      artwork::ArtworkPath(artwork::ArtworkProgram::Keywise, artwork::res::kWizardDeviceList, dataFolder));
  // A missing or unreadable strip leaves all three icons empty, and the rows then show no
  // pictures.
  if (!strip.ok()) return;
  QImage images = strip->convertToFormat(QImage::Format_ARGB32);
  // White is the transparent colour of the strip.
  for (int y = 0; y < images.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(images.scanLine(y));
    for (int x = 0; x < images.width(); ++x) {
      // The alpha byte is ignored: any pixel whose colour bits are all white becomes fully
      // transparent.
      if ((line[x] & 0xFFFFFFu) == 0xFFFFFFu) line[x] = 0;
    }
  }
  const int width = DeviceManager::kImageWidth;
  // Slices kImageWidth wide are cut in strip order: bin, empty box, check mark. A strip only 2.5
  // widths wide yields two icons and leaves the check mark empty.
  for (int i = 0; i < 3 && (i + 1) * width <= images.width(); ++i) {
    images_[static_cast<std::size_t>(i)] = QIcon(QPixmap::fromImage(images.copy(i * width, 0, width, images.height())));
  }
}

void DeviceListDialog::Refresh() {
  // Rebuilding the rows must not come back here through the selection.
  const QSignalBlocker quiet(list_);
  const auto& rows = model_->rows();
  list_->clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    auto* item = new QTreeWidgetItem(list_);
    // markImage picks the icon and, compared with kImageCurrent, also picks the mark's accessible
    // text.
    const bool current = row.markImage == DeviceManager::kImageCurrent;
    item->setIcon(DeviceManager::kColumnMark, images_[static_cast<std::size_t>(row.markImage)]);
    item->setData(DeviceManager::kColumnMark, Qt::AccessibleTextRole,
                  current ? QStringLiteral("Current device") : QStringLiteral("Make current"));
    item->setText(DeviceManager::kColumnName, ToQString(row.name));
    item->setIcon(DeviceManager::kColumnRemove, images_[DeviceManager::kImageBin]);
    item->setData(DeviceManager::kColumnRemove, Qt::AccessibleTextRole, QStringLiteral("Remove"));
    item->setToolTip(DeviceManager::kColumnRemove, QStringLiteral("Remove"));
  }
  const int selected = model_->selectedRow();
  // A model row beyond the rebuilt list is left unselected.
  if (selected >= 0 && selected < list_->topLevelItemCount()) list_->setCurrentItem(list_->topLevelItem(selected));
  FitColumns();
}

void DeviceListDialog::FitColumns() {
  const int width =
      list_->viewport()->width() + (list_->verticalScrollBar()->isVisible() ? list_->verticalScrollBar()->width() : 0);
  const int nameWidth = static_cast<int>(width * DeviceManager::kColumnFractions[1]);
  const int removeWidth = static_cast<int>(width * DeviceManager::kColumnFractions[2]);
  list_->setColumnWidth(DeviceManager::kColumnName, nameWidth);
  list_->setColumnWidth(DeviceManager::kColumnRemove, removeWidth);
  const int rowHeight = list_->topLevelItemCount() > 0 ? list_->visualItemRect(list_->topLevelItem(0)).height() : 0;
  // fits is true when there are no rows or when all rows together are no taller than the viewport.
  const bool fits = rowHeight == 0 || rowHeight * list_->topLevelItemCount() <= list_->viewport()->height();
  // When FitMarkColumn returns nothing, the mark column keeps its width.
  if (const auto mark = DeviceManager::FitMarkColumn(width, nameWidth, removeWidth, fits,
                                                     list_->columnWidth(DeviceManager::kColumnMark))) {
    list_->setColumnWidth(DeviceManager::kColumnMark, *mark);
  }
}

void DeviceListDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // A wizard started with "+" has closed over the list.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && model_->Activated()) Refresh();
}

bool DeviceListDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::Resize) FitColumns();
  // The event is passed on, so the viewport still handles its own resize.
  return QDialog::eventFilter(watched, event);
}

}  // namespace quorvane::ui
