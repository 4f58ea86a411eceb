/*
 * Drives recordings for the console: Toggle either asks for a base name through m_chooseBase and
 * starts a Recording, or stops the one held. A started Recording is owned through m_recording, and
 * its Failed signal comes back to OnFailed, which lets it go. Every stop failure, run failure or
 * refused start reaches the operator through the presenter as a single warning. The last folder
 * used seeds the next suggested name, and the line description, when set, fills the traffic file's
 * header.
 */
#include "trend/RecordingControl.h"

#include "link/Link.h"
#include "record/TrafficLine.h"
#include "ui/MessagePresenter.h"
#include "VarnexVersion.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace trend {

RecordingControl::RecordingControl(QWidget* owner, ui::MessagePresenter& presenter, ChooseBase chooseBase,
                                   std::function<double()> now)
    : m_owner(owner),
      m_presenter(presenter),
      m_chooseBase(chooseBase ? std::move(chooseBase) : ChooseBase(&RecordingControl::AskForBase)),
      m_now(std::move(now))
{
}

RecordingControl::~RecordingControl() = default;

RecordingControl::Line RecordingControl::LineOf(const gripper::Link& link, const QString& boardField)
{
    const QString device = link.openDevice();
    const QString port = device.isEmpty() ? QStringLiteral("none open") : device;
    // A negative boardId means no command has been sent, so the address is taken from the board
    // field and marked as such.
    const QString board = link.boardId() >= 0 ? QString::number(link.boardId())
                                              : boardField + QStringLiteral(" (no command sent yet)");
    return {port, board};
}

QString RecordingControl::SuggestedBase() const
{
    // The name is varnex- followed by the local time as yyyyMMdd-HHmmss, placed in the last folder
    // recorded in, or else the home folder.
    const QString folder = m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
    return QDir(folder).filePath(
        QStringLiteral("varnex-%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

QString RecordingControl::AskForBase(QWidget* owner, const QString& suggested)
{
    QString base = QFileDialog::getSaveFileName(owner, QStringLiteral("开始记录"), suggested,
                                                QStringLiteral("记录文件 (*.csv *-traffic.txt)"), nullptr,
                                                QFileDialog::DontConfirmOverwrite);
    // A picked file loses its suffix, e.g. run.csv and run-traffic.txt both give the base run.
    for (const QString& suffix : {QStringLiteral(".csv"), QStringLiteral("-traffic.txt")}) {
        if (base.endsWith(suffix))
            base.chop(suffix.size());
    }
    if (base.isEmpty())
        return base;
    QStringList existing;
    for (const QString& path : {Recording::CsvPath(base), Recording::TrafficPath(base)}) {
        if (QFileInfo::exists(path))
            existing.append(QDir::toNativeSeparators(path));
    }
    // Any answer other than Yes cancels, returning an empty name just as the dialog does.
    if (!existing.isEmpty()
        && QMessageBox::question(owner, QApplication::applicationName(),
                                 QStringLiteral("以下文件已存在，要替换吗？\n%1").arg(existing.join(QLatin1Char('\n'))))
               != QMessageBox::Yes)
        return QString();
    return base;
}

void RecordingControl::Toggle()
{
    if (m_recording) {
        Stop();
        return;
    }
    const QString base = m_chooseBase(m_owner, SuggestedBase());
    if (!base.isEmpty())
        Start(base);
}

bool RecordingControl::Start(const QString& base)
{
    // Kept even when the start fails, so the next suggestion is in the folder just tried.
    m_lastFolder = QFileInfo(base).absolutePath();
    const Line line = m_describeLine ? m_describeLine() : Line{QStringLiteral("unknown"), QStringLiteral("unknown")};
    auto recording = std::make_unique<Recording>(
        base, m_now(), record::TrafficHeader(kVarnexVersion, line.port.toStdString(), line.board.toStdString()));
    QString error;
    // On a refused start the Recording is destroyed here; its Stop does nothing because it never
    // ran.
    if (!recording->Start(&error)) {
        Tell(error);
        return false;
    }
    connect(recording.get(), &Recording::Failed, this, &RecordingControl::OnFailed);
    m_recording = std::move(recording);
    emit RecordingChanged(true);
    return true;
}

void RecordingControl::Stop()
{
    if (!m_recording)
        return;
    QString error;
    const bool ok = m_recording->Stop(&error);
    // Reset before the signal, so that active() already returns null to listeners.
    m_recording.reset();
    emit RecordingChanged(false);
    if (!ok)
        Tell(error);
}

// The recording has closed its files already; it goes once the slot that
// reported the failure has returned.
void RecordingControl::OnFailed(const QString& message)
{
    // release() hands the object over without deleting it while its own signal is still being
    // delivered; from here on m_recording is null.
    m_recording.release()->deleteLater();
    emit RecordingChanged(false);
    Tell(message);
}

void RecordingControl::Tell(const QString& message)
{
    m_presenter.Show(m_owner, {ui::BoxStyle::Warning, QApplication::applicationName(), message});
}

}  // namespace trend
