#include "app/Varnex.h"

#include "app/ConsoleAttachments.h"
#include "app/QtChinese.h"
#include "console/VarnexDlg.h"
#include "portlink/PortLink.h"
#include "session/Session.h"
#include "VarnexVersion.h"

namespace app {

CHostApp::CHostApp(int& argc, char** argv) : m_app(argc, argv)
{
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVarnexVersion));
    QApplication::setDesktopFileName(QStringLiteral("varnex"));
    UseQtChinese(m_app);
}

// The link and the session under the console, the console over them, and
// what attaches beside them; the trend window is the console's own, so F12
// sends the stop from it too.
void CHostApp::RunConsole()
{
    gripper::PortLink link;
    gripper::Session session(link);
    console::CMainDlg dlg(session);
    ConsoleAttachments attachments(session, dlg);
    dlg.exec();
}

}  // namespace app
