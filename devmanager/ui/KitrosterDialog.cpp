/*
 * Qt view of the device manager, built on the CKitrosterDlg model. The constructor builds the
 * widgets, cuts the image strip, lets the model initialise, shows its rows and then sizes the
 * columns. Button clicks, item clicks, selection changes, clicks beside the rows and the Space and
 * Delete keys are passed to the model, and all but the selection change are followed by Render,
 * which rebuilds the list from the model's rows and last selected row. While the tray waits for
 * the wizard, reject and closeEvent keep the dialog open.
 */
#include "devmanager/ui/KitrosterDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include "common/artwork/ArtworkTable.h"
#include "common/msgbox/MessageBoxVariant.h"
#include "common/ui/MessageBoxView.h"
#include "common/ui/SkinBitmap.h"
#include "devmanager/dialog/KitrosterTemplate.h"
#include "devmanager/ui/AboutKitrosterDialog.h"
#include "devmanager/ui/DeviceListDelegate.h"

namespace quorvane::ui {

namespace {

using devmanager::CKitrosterDlg;
using devmanager::DialogRect;
using devmanager::ToPixels;

constexpr int kListFontPixels = 16;  // "Verdana" of cell height 20
constexpr int kDialogFontPixels = 11;  // "Microsoft Sans Serif" 8

// Converts dialog units to pixels through ToPixels, then copies x, y, width and height into a
// QRect in that order.
QRect ToQRect(DialogRect units) {
  const DialogRect pixels = ToPixels(units);
  return {pixels.x, pixels.y, pixels.width, pixels.height};
}

// Passes the length explicitly, so the view needs no terminating null.
QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

KitrosterDialog::KitrosterDialog(devmanager::CKitrosterApp& app, std::string dataFolder, QWidget* parent)
    : QDialog(parent), app_(app), dataFolder_(std::move(dataFolder)), tray_(app.tray(), this) {
  // The model must exist before BuildControls, which reads its name column title and connects
  // signals that call into it.
  model_ = std::make_unique<CKitrosterDlg>(app_.DialogServices(*this, tray_));
  BuildControls();
  LoadImages();
  // Dialog initialisation: fill the list, then fit column 0 once.
  model_->OnInitDialog();
  // Render comes before FitColumns because RowsOverflow counts the list's items, so the rows must
  // already be in place.
  Render();
  FitColumns();
}

KitrosterDialog::~KitrosterDialog() = default;

void KitrosterDialog::BuildControls() {
  // The dialog and each control carry their template ids as object names.
  setObjectName(QString::number(devmanager::kDeviceManagerTemplate));
  setWindowTitle(ToQString(devmanager::kDialogCaption));
  setAccessibleName(windowTitle());
  // Dialog units are turned into pixels once, and the size stays fixed.
  const DialogRect size = ToPixels(devmanager::kDialogUnits);
  setFixedSize(size.width, size.height);
  QFont dialogFont;
  // Later families are used where the earlier ones are not installed.
  dialogFont.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("DejaVu Sans")});
  dialogFont.setPixelSize(kDialogFontPixels);
  setFont(dialogFont);

  const auto program = artwork::ArtworkPath(artwork::ArtworkProgram::Kitroster, artwork::res::kProgramIcon48, dataFolder_);
  // If the bitmap does not load, the window keeps the default icon.
  if (const auto icon = LoadSkinBitmap(program)) setWindowIcon(QIcon(QPixmap::fromImage(*icon)));

  // The system menu's "About" item: the window manager's menu cannot take
  // it, so the dialog's own context menu and F1 offer it.
  about_ = new QAction(ToQString(devmanager::kAboutMenuText), this);
  about_->setShortcut(QKeySequence(Qt::Key_F1));
  // WindowShortcut lets F1 work from any control in the dialog.
  about_->setShortcutContext(Qt::WindowShortcut);
  connect(about_, &QAction::triggered, this, &KitrosterDialog::ShowAbout);
  addAction(about_);
  // ActionsContextMenu shows the widget's own actions, so the menu holds only the About item.
  setContextMenuPolicy(Qt::ActionsContextMenu);

  add_ = new QPushButton(ToQString(devmanager::kAddButtonText), this);
  add_->setObjectName(QString::number(devmanager::kAddButtonId));
  add_->setGeometry(ToQRect(devmanager::kAddButtonUnits));
  add_->setAccessibleName(QStringLiteral("Add a device"));
  add_->setToolTip(add_->accessibleName());
  // Not auto-default, so it does not become the dialog's default button when it has focus.
  add_->setAutoDefault(false);
  connect(add_, &QPushButton::clicked, this, [this] {
    model_->OnAdd();
    Render();
  });

  list_ = new QTreeWidget(this);
  list_->setObjectName(QString::number(devmanager::kDeviceListId));
  list_->setGeometry(ToQRect(devmanager::kDeviceListUnits));
  list_->setAccessibleName(QStringLiteral("Devices"));
  list_->setAccessibleDescription(
      QStringLiteral("Space makes the selected device current; Delete removes it"));
  QFont listFont(QStringLiteral("Verdana"));
  listFont.setPixelSize(kListFontPixels);
  list_->setFont(listFont);  // the header takes it too
  list_->setColumnCount(3);
  const QString nameTitle = ToQString(model_->NameColumnTitle());
  list_->setHeaderLabels({QString(), nameTitle, QString()});
  // The image columns have no header text, so screen readers get names through AccessibleTextRole.
  list_->headerItem()->setData(CKitrosterDlg::kColumnState, Qt::AccessibleTextRole, QStringLiteral("Current"));
  list_->headerItem()->setData(CKitrosterDlg::kColumnRemove, Qt::AccessibleTextRole, QStringLiteral("Remove"));
  list_->header()->setDefaultAlignment(Qt::AlignCenter);
  list_->header()->setSectionsClickable(false);  // no sorting header
  list_->header()->setSectionsMovable(false);
  list_->header()->setStretchLastSection(false);
  // The image columns are narrower than the style's least width for the
  // header's font, and must keep the widths given.
  list_->header()->setMinimumSectionSize(1);
  list_->header()->setAccessibleName(QStringLiteral("Columns"));
  list_->setRootIsDecorated(false);
  list_->setItemsExpandable(false);
  // Uniform heights make the height of row 0 stand for every row, which RowsOverflow relies on.
  list_->setUniformRowHeights(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setAllColumnsShowFocus(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setMouseTracking(true);  // hot tracking
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setIconSize(QSize(CKitrosterDlg::kImageWidth, CKitrosterDlg::kImageWidth));
  list_->setItemDelegate(new DeviceListDelegate(list_));
  // Right clicks belong to the list, not to the dialog's menu.
  list_->setContextMenuPolicy(Qt::PreventContextMenu);
  // Mouse events arrive at the viewport and key events at the list itself, so both need the
  // filter.
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    const auto selected = list_->selectedItems();
    // Zero selected items, as after a clear, are ignored and not passed to the model as a row.
    if (selected.size() != 1) return;
    model_->OnItemSelected(list_->indexOfTopLevelItem(selected.front()));
    list_->setFocus();
  });
  connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
    model_->OnClick(list_->indexOfTopLevelItem(item), column);
    // The model decides what a click on the given row and column means; the list is then redrawn
    // from its state.
    Render();
  });

  // Hidden, as the template's editor always is.
  editor_ = new QLineEdit(this);
  editor_->setObjectName(QString::number(devmanager::kEditorId));
  editor_->setGeometry(ToQRect(devmanager::kEditorUnits));
  editor_->setAccessibleName(QStringLiteral("Device name editor"));
  editor_->hide();

  close_ = new QPushButton(ToQString(devmanager::kCloseButtonText), this);
  close_->setObjectName(QString::number(devmanager::kCloseButtonId));
  close_->setGeometry(ToQRect(devmanager::kCloseButtonUnits));
  close_->setAccessibleName(close_->text());
  close_->setAutoDefault(false);
  // Goes through the overridden reject, so Close does nothing while the wizard runs.
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void KitrosterDialog::LoadImages() {
  const auto strip = LoadSkinBitmap(
      artwork::ArtworkPath(artwork::ArtworkProgram::Kitroster, artwork::res::kKitrosterDeviceList, dataFolder_));
  // Without the strip, images_ stays null icons and hasImages returns false.
  if (!strip) return;
  // ARGB32 makes each pixel one QRgb on the scan line, so its alpha can be cleared in place.
  QImage images = strip->convertToFormat(QImage::Format_ARGB32);
  // White is the strip's transparent colour.
  for (int y = 0; y < images.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(images.scanLine(y));
    for (int x = 0; x < images.width(); ++x) {
      // Only the RGB bits are compared, so white of any alpha, such as 0xFFFFFFFF, becomes 0,
      // fully transparent.
      if ((line[x] & 0xFFFFFFu) == 0xFFFFFFu) line[x] = 0;
    }
  }
  const int width = CKitrosterDlg::kImageWidth;
  // Slices of kImageWidth are cut from the left; with a strip two widths wide only images 0 and 1
  // are filled and image 2 stays null.
  for (std::size_t i = 0; i < images_.size() && static_cast<int>(i + 1) * width <= images.width(); ++i) {
    images_[i] = QIcon(QPixmap::fromImage(images.copy(static_cast<int>(i) * width, 0, width, images.height())));
  }
}

// Tells whether the rows need more height than one page of the list, which FitColumn0 takes into
// account.
bool KitrosterDialog::RowsOverflow() const {
  const int rows = list_->topLevelItemCount();
  if (rows == 0) return false;
  // One page: the list inside its frame, below the header.
  const int page = list_->height() - 2 * list_->frameWidth() - list_->header()->sizeHint().height();
  // The max guards the division below against a zero or negative size hint.
  const int rowHeight = std::max(1, list_->sizeHintForRow(0));
  // For example, a 200-pixel page with 20-pixel rows fits 10 rows, so 11 rows overflow.
  return rows > page / rowHeight;
}

void KitrosterDialog::FitColumns() {
  const int width = list_->width();
  // The three initial widths are derived from the list's width and applied before the model is
  // asked to fit one column.
  const auto widths = CKitrosterDlg::InitialColumnWidths(width);
  for (int column = 0; column < 3; ++column) list_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
  // The model gets the list width, the name and remove widths, the overflow flag and the current
  // state width; an empty result keeps the initial width.
  if (const auto fitted = model_->FitColumn0(width, widths[CKitrosterDlg::kColumnName],
                                             widths[CKitrosterDlg::kColumnRemove], RowsOverflow(),
                                             list_->columnWidth(CKitrosterDlg::kColumnState))) {
    list_->setColumnWidth(CKitrosterDlg::kColumnState, *fitted);
  }
}

void KitrosterDialog::Render() {
  // Showing the model must not come back to it through the selection.
  const QSignalBlocker quiet(list_);
  const auto& rows = model_->rows();
  const int count = static_cast<int>(rows.size());
  // Rows are reused, so the list keeps its scroll position.
  while (list_->topLevelItemCount() > count) delete list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
  while (list_->topLevelItemCount() < count) new QTreeWidgetItem(list_);
  for (int i = 0; i < count; ++i) {
    const auto& row = rows[static_cast<std::size_t>(i)];
    QTreeWidgetItem* item = list_->topLevelItem(i);
    const QString name = QString::fromStdString(row.name);
    const bool current = row.stateImage == CKitrosterDlg::kImageCurrent;
    // stateImage and removeImage index images_, whose three entries are the remove mark, not
    // current and current.
    item->setIcon(CKitrosterDlg::kColumnState, images_[static_cast<std::size_t>(row.stateImage)]);
    item->setData(CKitrosterDlg::kColumnState, Qt::UserRole, row.stateImage);
    item->setData(CKitrosterDlg::kColumnState, Qt::AccessibleTextRole,
                  current ? QStringLiteral("Current device") : QStringLiteral("Not current"));
    item->setToolTip(CKitrosterDlg::kColumnState,
                     current ? QStringLiteral("Current device") : QStringLiteral("Make this device current"));
    item->setText(CKitrosterDlg::kColumnName, name);
    item->setTextAlignment(CKitrosterDlg::kColumnName, Qt::AlignCenter);
    item->setIcon(CKitrosterDlg::kColumnRemove, images_[static_cast<std::size_t>(row.removeImage)]);
    item->setData(CKitrosterDlg::kColumnRemove, Qt::UserRole, row.removeImage);
    item->setData(CKitrosterDlg::kColumnRemove, Qt::AccessibleTextRole, QStringLiteral("Remove ") + name);
    item->setToolTip(CKitrosterDlg::kColumnRemove, QStringLiteral("Remove this device"));
  }
  // The selection is taken from the model again; a negative or out-of-range row leaves nothing
  // selected, and the blocked signals keep this from reaching OnItemSelected.
  list_->clearSelection();
  const int selected = model_->lastSelectedRow();
  if (selected >= 0 && selected < count) {
    QTreeWidgetItem* item = list_->topLevelItem(selected);
    list_->setCurrentItem(item);
    item->setSelected(true);
  }
  list_->viewport()->update();
}

bool KitrosterDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Press, release and double click beside the rows are all consumed, so Qt never clears the
      // selection itself.
      if (list_->itemAt(mouse->position().toPoint()) == nullptr) {
        // Beside the rows the list keeps its selection: the last selected
        // row is shown selected again.
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
          // Only a left release reaches the model, as row -1; logicalIndexAt gives -1 when x lies
          // past the last column.
          model_->OnClick(-1, list_->header()->logicalIndexAt(mouse->position().toPoint().x()));
        }
        // Redrawing puts back the model's selected row.
        Render();
        list_->setFocus();
        return true;
      }
    }
  } else if (watched == list_ && event->type() == QEvent::KeyPress) {
    // Keys for what only the mouse could do on the images.
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys act on the model's last selected row rather than on Qt's current item, and only when no
    // modifier is held.
    const int row = model_->lastSelectedRow();
    if (row >= 0 && key->modifiers() == Qt::NoModifier &&
        (key->key() == Qt::Key_Space || key->key() == Qt::Key_Delete)) {
      // Space stands for a click on the state image and Delete for a click on the remove image.
      model_->OnClick(row, key->key() == Qt::Key_Space ? CKitrosterDlg::kColumnState : CKitrosterDlg::kColumnRemove);
      Render();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

int KitrosterDialog::Run(MessageBoxModel& box) {
  // The skinned view takes its background from the box's variant and the data folder; its result
  // is returned to the model.
  MessageBoxView view(box, MessageBoxBackgroundPath(box.variant(), dataFolder_), this);
  return view.Run();
}

void KitrosterDialog::ShowAbout() {
  AboutKitrosterDialog about(dataFolder_, this);
  // exec makes the about box modal over this dialog.
  about.exec();
}

void KitrosterDialog::reject() {
  // Escape also ends up here, so neither Escape nor Close ends the dialog while the wizard runs.
  if (tray_.waiting()) return;
  QDialog::reject();
}

void KitrosterDialog::closeEvent(QCloseEvent* event) {
  if (tray_.waiting()) {
    // Ignoring the event keeps the window open when the window manager's close is used during the
    // wait.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace quorvane::ui
