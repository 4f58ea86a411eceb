#include "support/CtlProcess.h"

#include <QProcess>

// Runs varnexctl from its build path with a 15 s limit. A run that overruns is killed and comes
// back with empty output and exit code -1.
CtlRun RunCtl(const QStringList& arguments)
{
    QProcess ctl;
    ctl.start(QStringLiteral(VARNEXCTL_PATH), arguments);
    CtlRun run;
    if (!ctl.waitForFinished(15000)) {
        ctl.kill();
        ctl.waitForFinished(5000);
        return run;
    }
    run.exitCode = ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
    run.out = QString::fromUtf8(ctl.readAllStandardOutput());
    run.err = QString::fromUtf8(ctl.readAllStandardError());
    return run;
}
