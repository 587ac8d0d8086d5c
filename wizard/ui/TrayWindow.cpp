/*
 * Puts the CTrayWnd model on the desktop. It registers a window endpoint so outside programs can
 * message the model, shows the notification icon and its menu, and runs the wizard sheet or device
 * list as modal dialogs when the model asks. Pages reach the model through the context's two tray
 * messengers: one queues on the program's loop, the other handles at once. A shared alive flag,
 * held by the window, lets queued messages and returning modal runs tell whether the window still
 * exists.
 */
#include "wizard/ui/TrayWindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <new>

#include "common/artwork/ArtworkTable.h"
#include "common/msgbox/MessageBoxVariant.h"
#include "common/ui/MessageBoxView.h"
#include "interface/windows/ProgramWindows.h"
#include "platform/debug/DebugOutput.h"
#include "platform/locale/UserLocale.h"
#include "wizard/tray/TrayMessages.h"
#include "wizard/ui/TrayMenu.h"
#include "wizard/ui/WizardSheetView.h"

#if __has_include("wizard/ui/DeviceListPages.h")
#include "wizard/ui/DeviceListPages.h"
#define KEYWISE_HAS_DEVICE_LIST 1
#endif

namespace quorvane::ui {
namespace {

using platform::WindowMessage;

// The framework's text for a window that could not be allocated.
constexpr char kOutOfMemory[] = "Out of memory.";

#ifndef KEYWISE_HAS_DEVICE_LIST
// Stands in for the device list while the program has none.
std::unique_ptr<QDialog> MakeDeviceManagerDialog(KeywiseContext& context, QWidget* parent) {
  // A dialog with the device-name label and a Close button that accepts it, which ends the exec in
  // RunDeviceList.
  auto dialog = std::make_unique<QDialog>(parent);
  dialog->setObjectName(QStringLiteral("CDeviceManager"));
  dialog->setWindowTitle(QStringLiteral("Device Manager"));
  auto* layout = new QVBoxLayout(dialog.get());
  layout->addWidget(new QLabel(QString::fromStdString(context.texts.Text("LAB", "LAB_DEVICE_NAME")), dialog.get()));
  auto* close = new QPushButton(QStringLiteral("Close"), dialog.get());
  QObject::connect(close, &QPushButton::clicked, dialog.get(), &QDialog::accept);
  layout->addWidget(close);
  return dialog;
}
#endif

}  // namespace

TrayWindow::TrayWindow(const KeywiseContext& services, Options options)
    : options_(std::move(options)), context_(services), model_(*this, services.store, services.prompts, services.starter) {
  // An empty language id is filled in before Create hands it to the model.
  if (options_.languageId.empty()) options_.languageId = platform::UserDefaultLanguageId();
  // The tray lives in this program: its pages' messages never need the bus.
  context_.postToTray = [this, alive = std::weak_ptr<bool>(alive_)](std::uint32_t message, std::uint64_t wParam,
                                                                     std::int64_t lParam) {
    // The message is handled on a later turn of the loop. The weak pointer fails to lock once
    // alive_ has been destroyed with the window, so a message still queued after teardown is
    // dropped.
    context_.loop.Post([this, alive, message, wParam, lParam] {
      if (alive.lock()) model_.HandleMessage(WindowMessage{message, wParam, lParam});
    });
    return true;
  };
  // Handled before returning, so a caller that sends a message which runs a wizard waits until
  // that wizard closes.
  context_.sendToTray = [this](std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
    model_.HandleMessage(WindowMessage{message, wParam, lParam});
    return true;
  };
  menu_ = std::make_unique<TrayMenu>([this](int command) { model_.OnCommand(command); });
  icon_ = std::make_unique<QSystemTrayIcon>();
  icon_->setIcon(QIcon(QString::fromStdString(
      artwork::ArtworkPath(artwork::ArtworkProgram::Keywise, artwork::res::kKeywiseTrayIcon, context_.dataFolder))));
  icon_->setToolTip(QString::fromStdString(wizard::CTrayWnd::Tooltip()));
  connect(icon_.get(), &QSystemTrayIcon::activated, this, &TrayWindow::OnActivated);
}

TrayWindow::~TrayWindow() {
  *alive_ = false;
  // Hiding the icon and releasing the endpoint first means the endpoint's handler, which calls
  // model_, is gone before the members it reaches are destroyed.
  RemoveIcon();
  endpoint_.reset();
}

platform::Status TrayWindow::Create() {
  platform::Status registered = platform::Status::Ok();
  auto endpoint = platform::WindowEndpoint::Register(windows::kLearningTrayClass, windows::kLearningTrayTitle,
                                                     [this](const WindowMessage& m) { return model_.HandleMessage(m); });
  if (endpoint.ok()) {
    endpoint_ = std::move(*endpoint);
    registered = endpoint_->AttachTo(context_.loop);
  } else {
    registered = endpoint.error();
  }
  model_.Create(options_.languageId);
  return registered;
}

// Each activation becomes a WM_TRAY_ICON message with the mouse event in lParam, so the model
// decides what each click does.
void TrayWindow::OnActivated(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Context:
      model_.HandleMessage({wizard::WM_TRAY_ICON, 0, wizard::kMouseRightButtonUp});
      break;
    case QSystemTrayIcon::DoubleClick:
      model_.HandleMessage({wizard::WM_TRAY_ICON, 0, wizard::kMouseLeftDoubleClick});
      break;
    default:
      // A single click only brings an open wizard or device list forward.
      model_.HandleMessage({wizard::WM_TRAY_ICON, 0, 0x0202});
      break;
  }
}

void TrayWindow::FocusWizard() {
  if (wizard_ == nullptr) return;
  // It was made to stay above other windows before it showed: changing the
  // flags of a window on show would hide it, which ends a modal run.
  wizard_->raise();
  wizard_->activateWindow();
}

void TrayWindow::FocusDeviceList() {
  if (deviceList_ == nullptr) return;
  deviceList_->raise();
  deviceList_->activateWindow();
}

// Entries and side title are read from the model on every popup, so a change of language shows the
// next time the menu opens.
void TrayWindow::ShowMenu() {
  menu_->SetEntries(model_.MenuEntries(), QString::fromStdString(model_.SideTitle()));
  menu_->popup(QCursor::pos());
}

// Returns false after showing the out-of-memory box when the sheet cannot be allocated. Otherwise
// it runs the sheet modally and returns true whatever the user chose.
bool TrayWindow::RunWizard(wizard::LaunchMode mode) {
  std::unique_ptr<WizardSheetView> sheet;
  try {
    sheet = std::make_unique<WizardSheetView>(context_, mode, options_.languageId, nullptr, options_.pages);
  } catch (const std::bad_alloc&) {
    context_.prompts.ShowOk(kOutOfMemory);
    return false;
  }
  sheet->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // wizard_ points at the sheet only while exec runs; HasOpenWizard and FocusWizard depend on
  // that.
  wizard_ = sheet.get();
  const auto alive = std::weak_ptr<bool>(alive_);
  sheet->exec();
  // exec runs a nested loop in which this window may be destroyed; the weak pointer tells whether
  // the member may still be cleared.
  if (alive.lock()) wizard_ = nullptr;
  return true;
}

bool TrayWindow::RunDeviceList() {
  std::unique_ptr<QDialog> dialog;
  try {
    dialog = MakeDeviceManagerDialog(context_, nullptr);
  } catch (const std::bad_alloc&) {
    context_.prompts.ShowOk(kOutOfMemory);
    return false;
  }
  // A factory may return no dialog; nothing runs then, and false is returned.
  if (!dialog) return false;
  // deviceList_ is set only for the length of exec, as wizard_ is for the sheet.
  deviceList_ = dialog.get();
  const auto alive = std::weak_ptr<bool>(alive_);
  dialog->exec();
  if (alive.lock()) deviceList_ = nullptr;
  return true;
}

// Records whether the desktop has a notification area. Without one, the LAB_NO_TRAY text always
// goes to the debug output, and also to a box when the options ask for it.
void TrayWindow::AddIcon() {
  trayAvailable_ = QSystemTrayIcon::isSystemTrayAvailable();
  if (trayAvailable_) {
    icon_->show();
    return;
  }
  const std::string text = context_.texts.Text("LAB", "LAB_NO_TRAY");
  platform::DebugOutput("[CTrayWnd] " + text);
  if (!options_.noticeWithoutTray) return;
  // Not modal: the window goes on serving its messages meanwhile.
  noticeModel_ = std::make_unique<MessageBoxModel>(MessageBoxVariant::Wizard, MessageBoxMode::OkOnly);
  noticeModel_->LoadButtonTexts(context_.texts);
  noticeModel_->SetText(text);
  notice_ = std::make_unique<MessageBoxView>(
      *noticeModel_, MessageBoxBackgroundPath(MessageBoxVariant::Wizard, context_.dataFolder), nullptr);
  // Shown with show() instead of exec(), so AddIcon returns at once. The box lives in notice_
  // until the window goes or AddIcon replaces it.
  notice_->setModal(false);
  notice_->show();
}

void TrayWindow::RemoveIcon() {
  // Only hides the icon; it stays owned, and AddIcon can show it again.
  if (icon_) icon_->hide();
}

void TrayWindow::Quit() {
  if (options_.quit) {
    options_.quit();
  } else {
    QCoreApplication::exit(0);
  }
}

}  // namespace quorvane::ui
