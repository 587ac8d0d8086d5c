#pragma once
// The colours of the "Harbor Mist" theme: calm blue-greys from night to
// fog, white text, and one clear colour per status.

#include <QColor>

namespace quorvane::artwork::hm {

inline const QColor kNight{0x16, 0x20, 0x2A};
inline const QColor kDeep{0x21, 0x30, 0x3F};
inline const QColor kSlate{0x2D, 0x40, 0x52};
inline const QColor kHarbor{0x3B, 0x54, 0x68};
inline const QColor kSteel{0x5A, 0x73, 0x88};
inline const QColor kMist{0x8E, 0xA5, 0xB7};
inline const QColor kFog{0xC4, 0xD1, 0xDB};
inline const QColor kPale{0xE6, 0xEC, 0xF1};
inline const QColor kWhite{0xFF, 0xFF, 0xFF};

// The wizard pages colour their radio buttons and check boxes with this
// brush, so the wizard's pictures are built on it.
inline const QColor kPage{8, 53, 164};
inline const QColor kPageDeep{5, 36, 116};

inline const QColor kAccent{0x5C, 0xC8, 0xF0};  // focus rings, highlighted step, LED digits
inline const QColor kBlue{0x3A, 0x86, 0xE0};    // waiting to record
inline const QColor kGreen{0x38, 0xB8, 0x74};   // recording, current, done
inline const QColor kRed{0xE2, 0x45, 0x3A};     // record dot, failure
inline const QColor kAmber{0xF2, 0xA3, 0x3A};   // warning
inline const QColor kTeal{0x2B, 0xB0, 0xA8};    // series recording

// What keyed pictures are blended onto at their edges: the surface each
// one is shown on.
inline const QColor kListMatte{0xFF, 0xFF, 0xFF};
inline const QColor kDialogMatte{0xF0, 0xF0, 0xF0};

}  // namespace quorvane::artwork::hm
