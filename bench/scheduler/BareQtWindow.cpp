// The yardstick of the scheduler's start-up: a Qt Widgets program that
// shows one empty window and nothing else.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare Qt window"));
  window.resize(640, 480);
  window.show();
  return QApplication::exec();
}
