// The program's icon, drawn in code so the window, the tray entry and the
// About box need no image plugin: a page with a bracketed "T".
#pragma once

#include <QIcon>
#include <QPixmap>

namespace tessary {

QPixmap ProgramPixmap(int size);
QIcon ProgramIcon();

}  // namespace tessary
