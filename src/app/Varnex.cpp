#include "app/Varnex.h"

#include "trend/TrendAttachment.h"
#include "console/VarnexDlg.h"
#include "VarnexVersion.h"

CHostApp::CHostApp(int& argc, char** argv) : m_app(argc, argv)
{
    QApplication::setApplicationName(QStringLiteral("Varnex"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVarnexVersion));
    QApplication::setDesktopFileName(QStringLiteral("varnex"));
}

bool CHostApp::InitInstance()
{
    CMainDlg dlg;
    TrendAttachment trend(dlg);
    dlg.exec();
    return false;
}
