/*
 * Builds the learning page. MakeLearningPageModel wires the LearningPage model to the wizard
 * context, the default capture factories (with the context's finder when one is set) and the
 * default outside-window poster. LearningPageView shows the instruction, a four-column list of
 * keys and a hidden message. The model drives the view through the listener set in the
 * constructor: it asks for a refresh, reports button states, scrolls the list by one row or ends
 * the wizard. Refresh rebuilds the list rows only when their count changes, and FitColumns divides
 * the viewport width among the columns by the model's fractions.
 */
#include "wizard/ui/LearningPageView.h"

#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "wizard/ui/IntroPageStyle.h"

namespace quorvane::ui {

std::unique_ptr<wizard::LearningPage> MakeLearningPageModel(WizardContext& context) {
  wizard::CaptureFactories capture = wizard::CaptureFactories::Defaults();
  // An empty finder in the context leaves the default finder in place.
  if (context.makeFinder) capture.finder = context.makeFinder;
  return std::make_unique<wizard::LearningPage>(
      wizard::LearningPage::Services{context.store, context.texts, context.loop, context.prompts, std::move(capture),
                                     wizard::DefaultOutsideWindowPoster(), keydb::UserFolders::FromEnvironment()});
}

LearningPageView::LearningPageView(WizardContext& /*context*/, std::unique_ptr<wizard::LearningPage> model,
                                   QWidget* parent)
    : WizardPageView(parent), model_(std::move(model)) {
  setObjectName(QStringLiteral("page142"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 12, 24, 8);
  layout->setSpacing(8);

  instruction_ = MakePageLabel(model_->instructionText(), QStringLiteral("text1056"), this);
  layout->addWidget(instruction_);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("list1030"));
  list_->setAccessibleName(QStringLiteral("Learned keys"));
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  list_->setMouseTracking(true);  // hot tracking
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Per-item scrolling makes one scroll bar step equal one row, which the model's scroll request
  // relies on.
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont listFont(QStringLiteral("Verdana"));
  listFont.setPixelSize(16);  // cell height 20
  list_->setFont(listFont);
  list_->header()->setAccessibleName(QStringLiteral("Columns"));
  list_->header()->setSectionsMovable(false);
  // Fixed sections, because FitColumns sets every width itself and would overwrite a user's
  // resizing on the next refresh or resize.
  list_->header()->setSectionResizeMode(QHeaderView::Fixed);
  list_->header()->setStretchLastSection(false);
  // Grid lines: the report view draws them between cells.
  list_->setStyleSheet(
      QStringLiteral("QTreeWidget::item { border-right: 1px solid #c0c0c0; "
                     "border-bottom: 1px solid #c0c0c0; }"
                     "QTreeWidget::item:selected { background: #0835a4; color: white; }"
                     "QTreeWidget::item:hover:!selected { background: #dce6fa; }"));
  const auto titles = model_->columnTitles();
  QStringList headers;
  for (const auto& title : titles) headers << ToQString(title);
  list_->setHeaderLabels(headers);
  // The viewport is filtered, not the list, because its resize gives the area the columns must
  // fill.
  list_->viewport()->installEventFilter(this);
  layout->addWidget(list_, 1);

  message_ = MakePageLabel(model_->messageText(), QStringLiteral("text1131"), this);
  QPalette palette = message_->palette();
  palette.setColor(QPalette::WindowText, QColor(255, 230, 90));
  message_->setPalette(palette);
  // Hidden until Refresh finds messageShown set.
  message_->hide();
  layout->addWidget(message_);

  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    // The top-level item index is the model's row index, because Refresh fills items in row order.
    if (item != nullptr) model_->OnRowDoubleClicked(list_->indexOfTopLevelItem(item));
  });

  model_->SetListener({[this] { Refresh(); }, [this](unsigned buttons) { emit buttonsChanged(buttons); },
                       [this] {
                         // One step of the list: a row.
                         QScrollBar* bar = list_->verticalScrollBar();
                         bar->setValue(bar->value() + 1);
                       },
                       [this] { EndWizard(); }});
}

void LearningPageView::Refresh() {
  const auto& rows = model_->rows();
  // Items are recreated only when the row count changes; otherwise the existing items are reused
  // and only their texts change, which keeps the current item.
  if (list_->topLevelItemCount() != static_cast<int>(rows.size())) {
    list_->clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto* item = new QTreeWidgetItem(list_);
      // Columns 1 to 3 are centred; the label column stays left-aligned.
      for (int column = 1; column < 4; ++column) item->setTextAlignment(column, Qt::AlignCenter);
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(static_cast<int>(i));
    const auto& row = rows[i];
    item->setText(0, ToQString(row.label));
    item->setText(1, ToQString(row.first));
    item->setText(2, ToQString(row.second));
    item->setText(3, ToQString(row.result));
    // What a screen reader says for the row.
    item->setData(0, Qt::AccessibleTextRole,
                  ToQString(row.label + (row.result.empty() ? std::string(" not learned") : std::string(" learned"))));
  }
  // A selected row outside the list, such as -1, leaves the current item as it is.
  const int selected = model_->selectedRow();
  if (selected >= 0 && selected < list_->topLevelItemCount()) {
    QTreeWidgetItem* item = list_->topLevelItem(selected);
    if (list_->currentItem() != item) list_->setCurrentItem(item);
  }
  message_->setVisible(model_->messageShown());
  // Columns are refitted after every refresh as well as on each viewport resize.
  FitColumns();
}

bool LearningPageView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::Resize) FitColumns();
  return WizardPageView::eventFilter(watched, event);
}

void LearningPageView::FitColumns() {
  const int width = list_->viewport()->width();
  for (int column = 0; column < 4; ++column) {
    // Each width is the viewport width times the column's fraction, truncated; for example, a
    // 400-pixel viewport and a fraction of 0.25 give 100 pixels.
    list_->setColumnWidth(column, static_cast<int>(width * wizard::LearningPage::kColumnFractions[column]));
  }
}

void LearningPageView::EndWizard() {
  // Ends the wizard as cancelled without the cancel question: the user has
  // just chosen to give up the device.
  if (auto* sheet = qobject_cast<QDialog*>(window())) sheet->done(QDialog::Rejected);
}

}  // namespace quorvane::ui
