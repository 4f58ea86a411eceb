#pragma once
// Qt's own texts in Chinese, as the console's are: the standard buttons of
// questions, the file dialogs, the edit fields' menus.

#include <QCoreApplication>

namespace app {

// Installs Qt's Chinese translations into `application`, from the program's
// own translations folder (where the Windows package ships them) or else
// from Qt's. Nothing changes where neither has them.
void UseQtChinese(QCoreApplication& application);

}  // namespace app
