// Writes PNGs of the schedule editor (collapsed and expanded) and of the
// bit-rate dialog:  xvfb-run -a scheduler_dialog_screenshots <folder> [code]
// (code: a language such as rcger; English by default).
// Texts come from the shipped language files (QUORVANE_SOURCE_DIR or the
// current folder as the source tree), artwork from the build tree
// (QUORVANE_BINARY_DIR/share/quorvane) when it was built.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "EditorUiSupport.h"
#include "scheduler/quality/RecordParamModel.h"
#include "scheduler/ui/RecordParamDialog.h"
#include "scheduler/ui/ScheduleEditorDialog.h"

namespace {

// Lets a window map and paint, then grabs it.
// (A local loop: quitting the application would close the editor, which
// asks before it goes.)
bool Shoot(QWidget& window, const QDir& out, const char* file) {
  window.show();
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  const QString path = out.filePath(QString::fromLatin1(file));
  if (!window.grab().save(path, "PNG")) {
    std::fprintf(stderr, "scheduler_dialog_screenshots: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: scheduler_dialog_screenshots <output folder> [language code]\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(".")) {
    std::fprintf(stderr, "scheduler_dialog_screenshots: cannot create %s\n", argv[1]);
    return 1;
  }
  quorvane::ui::testing::EditorEnvironment env;
  if (!env.ok() || !env.SetDevice("Living Room Box", 2, 1, 0)) return 1;
  if (argc == 3 && !env.UseLanguage(argv[2])) return 1;
  const char* binary = std::getenv("QUORVANE_BINARY_DIR");
  const std::string data = std::string(binary != nullptr ? binary : "build/default") + "/share/quorvane";

  using quorvane::ui::ScheduleEditorDialog;
  ScheduleEditorDialog::Options options;
  options.dataFolder = data;
  ScheduleEditorDialog editor(env.context(), options);
  bool ok = Shoot(editor, out, "editor-collapsed.png");
  editor.advancedToggle()->click();
  ok = Shoot(editor, out, "editor-expanded.png") && ok;
  editor.hide();

  quorvane::scheduler::QualityValues quality{1, 0, 0, 0, 64};
  auto model = quorvane::scheduler::RecordParamModel::ForEditor(quality, quorvane::scheduler::kSourceSVideo);
  quorvane::ui::RecordParamDialog rates(model, quorvane::scheduler::RecordParamTexts::Load(env.texts()));
  ok = Shoot(rates, out, "recordparam.png") && ok;
  return ok ? 0 : 1;
}
