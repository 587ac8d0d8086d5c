// The wizard's step banners (640 x 40, drawn over the sheet's width and a
// twelfth of its height): the highlighted step's name in the set's language
// on the left, the nine steps as numbered dots on the right. 185 carries
// only the wordmark.

#include <QLinearGradient>
#include <array>

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Drawers.h"
#include "tools/artwork/Palette.h"
#include "tools/artwork/Shapes.h"

namespace quorvane::artwork {
namespace {

using StepNames = std::array<const char*, res::kBannerSteps>;

// By the wizard's language index (kBannerLanguages): Get Ready, Device
// Naming, On-Screen Display, Max Digit, Confirm Input, Learning, Test,
// Interval, Done.
const std::array<StepNames, 10> kStepNames = {{
    {"Get Ready", "Device Naming", "On-Screen Display", "Max Digit", "Confirm Input", "Learning", "Test", "Interval",
     "Done"},
    {"Préparation", "Nom de l'appareil", "Affichage à l'écran", "Chiffres max.", "Confirmer la saisie", "Apprentissage",
     "Test", "Intervalle", "Terminé"},
    {"Preparación", "Nombre del dispositivo", "Visualización en pantalla", "Dígitos máx.", "Confirmar entrada",
     "Aprendizaje", "Prueba", "Intervalo", "Listo"},
    {"Vorbereitung", "Gerätename", "Bildschirmanzeige", "Max. Ziffern", "Eingabe bestätigen", "Anlernen", "Test",
     "Intervall", "Fertig"},
    {"Preparazione", "Nome dispositivo", "Visualizzazione su schermo", "Cifre max", "Conferma immissione",
     "Apprendimento", "Prova", "Intervallo", "Fine"},
    {"Preparação", "Nome do dispositivo", "Exibição na tela", "Dígitos máx.", "Confirmar entrada", "Aprendizagem",
     "Teste", "Intervalo", "Concluído"},
    {"Подготовка", "Имя устройства", "Экранная индикация", "Макс. цифр", "Подтверждение ввода", "Обучение", "Проверка",
     "Интервал", "Готово"},
    {"Προετοιμασία", "Όνομα συσκευής", "Ένδειξη οθόνης", "Μέγιστα ψηφία", "Επιβεβαίωση εισαγωγής", "Εκμάθηση", "Δοκιμή",
     "Διάστημα", "Τέλος"},
    {"準備", "裝置命名", "螢幕顯示", "最大位數", "確認輸入", "學習", "測試", "間隔", "完成"},
    {"准备", "设备命名", "屏幕显示", "最大位数", "确认输入", "学习", "测试", "间隔", "完成"},
}};

// The banner is drawn in a 640 x 40 design space; Banner scales the painter so that these units
// fill the entry's real size (for a 1280 x 80 entry, the scale is 2 both ways).
constexpr double kWidth = 640;
constexpr double kHeight = 40;

// Vertical gradient from slate to deep, a faint white line along the top and an accent line along
// the bottom; the 0.5 offsets centre each 1-pixel line on a pixel row so it stays sharp.
void Band(QPainter& p) {
  QLinearGradient fill(QPointF(0, 0), QPointF(0, kHeight));
  fill.setColorAt(0, hm::kSlate);
  fill.setColorAt(1, hm::kDeep);
  p.fillRect(QRectF(0, 0, kWidth, kHeight), fill);
  p.setPen(QPen(QColor(255, 255, 255, 36), 1));
  p.drawLine(QPointF(0, 0.5), QPointF(kWidth, 0.5));
  p.setPen(QPen(hm::kAccent, 1));
  p.drawLine(QPointF(0, kHeight - 0.5), QPointF(kWidth, kHeight - 0.5));
}

// The mark stays left of x = 38, where the text area begins.
void Mark(QPainter& p) {
  DrawRemote(p, QRectF(16, 7, 9, 26));
  DrawIrWaves(p, QPointF(20.5, 7), 60, 4, 3.5, 2, hm::kAccent, 1.4);
}

void Steps(QPainter& p, int current) {
  constexpr double kSpacing = 28, kDot = 18;
  // Right-aligns the row of dots: with nine steps, first = 640 - 18 - 8 * 28 - 9 = 389 and the
  // last centre is 613, so a plain last dot ends 18 units from the edge (the enlarged current dot
  // reaches 3 further).
  const double first = kWidth - 18 - (res::kBannerSteps - 1) * kSpacing - kDot / 2;
  const double y = kHeight / 2;
  p.setPen(QPen(hm::kSteel, 2));
  // The connecting line is drawn before the dots so they cover it.
  p.drawLine(QPointF(first, y), QPointF(first + (res::kBannerSteps - 1) * kSpacing, y));
  for (int s = 0; s < res::kBannerSteps; ++s) {
    const QPointF c(first + s * kSpacing, y);
    double d = kDot;
    QColor fill = hm::kSlate, ring = hm::kSteel, number = hm::kMist;
    // Steps before the current one look done (mist fill, deep number); the current one grows to 24
    // with an accent fill and white ring; later steps keep the slate default.
    if (s < current) {
      fill = hm::kMist;
      ring = hm::kMist;
      number = hm::kDeep;
    } else if (s == current) {
      d = 24;
      fill = hm::kAccent;
      ring = hm::kWhite;
      number = hm::kNight;
    }
    p.setPen(QPen(ring, s == current ? 2 : 1.2));
    p.setBrush(fill);
    p.drawEllipse(c, d / 2, d / 2);
    // The number is centred in the dot's bounding square by DrawText's default alignment.
    DrawText(p, QRectF(c.x() - d / 2, c.y() - d / 2, d, d), QString::number(s + 1),
             ArtFont(s == current ? 13 : 10, true), number);
  }
}

QImage Banner(const ArtworkEntry& e, int language, int step) {
  QImage canvas = NewCanvas(e.width, e.height);
  QPainter p(&canvas);
  PreparePainter(p);
  p.scale(e.width / kWidth, e.height / kHeight);
  Band(p);
  Mark(p);
  const QRectF textArea(38, 0, 330, kHeight - 1);
  // A negative step draws only the wordmark, without dots.
  if (step < 0) {
    DrawText(p, textArea, QStringLiteral("Keywise"), ArtFont(17, true), hm::kPale, Qt::AlignLeft | Qt::AlignVCenter);
  } else {
    // language must index one of the ten rows and step a column; neither is checked here.
    const QString name = QString::fromUtf8(kStepNames[static_cast<std::size_t>(language)][step]);
    // Rows 8 and 9 are the Chinese rows, so they take the Chinese font family.
    const Script script = language >= 8 ? Script::Chinese : Script::Latin;
    // FitFont shrinks the 17-pixel font until the name fits the 330-unit text area, so longer
    // translations come out smaller.
    DrawText(p, textArea, name, FitFont(ArtFont(17, true, script), name, textArea.width()), hm::kWhite,
             Qt::AlignLeft | Qt::AlignVCenter);
    Steps(p, step);
  }
  p.end();
  return Flatten(canvas, e.key, hm::kDeep);
}

}  // namespace

// Each set's index in kBannerSetBase also serves as its language index, and its resources run from
// that set's base, one per step; set and s are captured by value so every lambda keeps its own
// pair.
void AddBannerDrawers(DrawerMap& drawers) {
  using namespace res;
  drawers[{ArtworkProgram::Keywise, kWizardPlainBanner}] = [](const ArtworkEntry& e) { return Banner(e, 0, -1); };
  for (int set = 0; set < static_cast<int>(kBannerSetBase.size()); ++set) {
    for (int s = 0; s < kBannerSteps; ++s) {
      drawers[{ArtworkProgram::Keywise, kBannerSetBase[static_cast<std::size_t>(set)] + s}] =
          [set, s](const ArtworkEntry& e) { return Banner(e, set, s); };
    }
  }
}

}  // namespace quorvane::artwork
