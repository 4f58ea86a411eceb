#include "bridge/BoardGripTest.h"

#include "bridge/LineBridge.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>

namespace bridge {

namespace {

// The record the run wrote, whole and on one line; empty (and said why)
// when it is not whole.
QByteArray ReadRecord(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("cannot read the grip test's record %1: %2").arg(path, file.errorString());
        return {};
    }
    QByteArray record = file.readAll();
    QJsonParseError parse;
    if (!QJsonDocument::fromJson(record, &parse).isObject()) {
        qWarning().noquote() << QStringLiteral("the grip test's record %1 is not whole: %2").arg(path, parse.errorString());
        return {};
    }
    // On one line, as every other message of the bridge is (mosquitto_sub
    // prints a message a line): the file breaks its lines only between the
    // record's parts, never inside a text, where JSON escapes a line break.
    record.replace('\n', QByteArray());
    return record;
}

}  // namespace

BoardGripTest::BoardGripTest(LineBridge& line, int board, const griptest::GripPlan& plan, QObject* parent)
    : QObject(parent), m_line(line), m_board(board), m_run(line.session(), board, plan)
{
    connect(&m_run, &griptest::GripTestRun::Finished, this, &BoardGripTest::OnFinished);
    connect(&m_run, &griptest::GripTestRun::FileProblem, this, [board](const QString& message) {
        qWarning().noquote() << QStringLiteral("board %1: grip test: %2").arg(board).arg(message);
    });
}

BoardGripTest::~BoardGripTest()
{
    ReleasePolling();
}

// Once only: a test that ended and waits to be deleted must not release the
// hold a newer test on the line has taken.
void BoardGripTest::ReleasePolling()
{
    if (m_holdingPolling)
        m_line.HoldPolling(false);
    m_holdingPolling = false;
}

QString BoardGripTest::Start()
{
    if (!m_folder.isValid())
        return QStringLiteral("no folder for the grip test's record: %1").arg(m_folder.errorString());
    m_run.SetReportFolder(m_folder.path());
    m_line.HoldPolling(true);
    m_holdingPolling = true;
    m_run.Start();
    if (!m_run.running()) {
        const std::vector<std::string>& reasons = m_run.verdict().reasons;
        return QStringLiteral("the grip test could not start: %1")
            .arg(reasons.empty() ? QString() : QString::fromStdString(reasons.front()));
    }
    qInfo().noquote() << QStringLiteral("board %1: grip test of %2 cycles started").arg(m_board).arg(m_run.plan().cycles);
    return {};
}

void BoardGripTest::OnFinished(const griptest::Verdict& verdict)
{
    ReleasePolling();
    QString reasons;
    for (const std::string& reason : verdict.reasons)
        reasons += QStringLiteral("; ") + QString::fromStdString(reason);
    qInfo().noquote() << QStringLiteral("board %1: grip test %2%3")
                             .arg(m_board)
                             .arg(QLatin1String(griptest::OutcomeName(verdict.outcome)), reasons);
    const QByteArray record = m_run.files() ? ReadRecord(m_run.files()->record) : QByteArray();
    emit Finished(m_board, record, verdict);
}

}  // namespace bridge
