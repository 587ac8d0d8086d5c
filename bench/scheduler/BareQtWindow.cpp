// The yardsticks of the scheduler's start-up: a Qt Widgets program that
// shows one empty window and nothing else, or (with --text) one line of
// text, which makes Qt load its fonts as every window with text does.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare Qt window"));
  if (withText) {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Start Time"), &window));
  }
  window.resize(640, 480);
  window.show();
  return QApplication::exec();
}
