// The program's name as the window, its tray icon and its boxes show it.
#pragma once

#include <QString>

namespace tessholm {

inline const QString PROGRAM_NAME = QStringLiteral("Meldeboje – Tidenbrief");

}  // namespace tessholm
