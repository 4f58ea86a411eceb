/*
 * Builds the grip-test window and drives one GripTestRun at a time from it. StartTest checks the
 * plan form, the console session's open port and its entered board. It then clears the tables,
 * makes a fresh temporary folder and creates a new run whose signals feed OnCycle, OnProgress and
 * OnFinished. m_testing, set through SetRunning, is true from a start until that run's Finished
 * arrives, and while it is true the plan controls are locked and closing is refused. The run and
 * its folder outlive the end of the run so that SaveReport can copy its files, until the next
 * start replaces both.
 */
#include "gripwin/GripTestWindow.h"

#include "gripwin/CycleTable.h"
#include "gripwin/MeasureLabels.h"
#include "gripwin/PlanForm.h"
#include "gripwin/SummaryTable.h"
#include "griptest/PlanFile.h"
#include "protocol/CommandLimits.h"
#include "protocol/FieldNumber.h"
#include "protocol/FieldText.h"
#include "session/Session.h"
#include "ui/BesideConsole.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gripwin {
namespace {

QString AskForFolder(QWidget* owner)
{
    return QFileDialog::getExistingDirectory(owner, QStringLiteral("保存报告"), QDir::homePath());
}

QString AskForPlanFile(QWidget* owner)
{
    return QFileDialog::getOpenFileName(owner, QStringLiteral("载入测试计划"), QDir::homePath(),
                                        QStringLiteral("测试计划 (*.json)"));
}

// Rounds the time left up to whole seconds and shows minutes with two-digit seconds: 61001 ms
// becomes 62 s, shown as "1:02"; 0 ms shows "0:00".
QString Duration(qint64 ms)
{
    const qint64 seconds = (ms + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// An empty chooser falls back to the file dialogs above, so a caller may supply its own folder and
// plan-file choosers in their place; the window is a separate top-level window parented to the
// console.
GripTestWindow::GripTestWindow(gripper::Session& session, QWidget* console, ui::MessagePresenter& presenter,
                               ChooseFolder chooseFolder, ChoosePlanFile choosePlanFile)
    : QWidget(console, Qt::Window),
      m_session(session),
      m_presenter(presenter),
      m_chooseFolder(chooseFolder ? std::move(chooseFolder) : AskForFolder),
      m_choosePlanFile(choosePlanFile ? std::move(choosePlanFile) : AskForPlanFile)
{
    setWindowTitle(QStringLiteral("夹持测试"));
    if (console)
        setWindowIcon(console->windowIcon());

    auto* planBox = new QGroupBox(QStringLiteral("测试计划"), this);
    auto* planLayout = new QVBoxLayout(planBox);
    m_plan = new PlanForm(planBox);
    planLayout->addWidget(m_plan);
    m_load = new QPushButton(QStringLiteral("载入计划..."), planBox);
    planLayout->addWidget(m_load);
    planLayout->addStretch();

    m_start = new QPushButton(QStringLiteral("开始测试"), this);
    m_stop = new QPushButton(QStringLiteral("停止测试"), this);
    m_save = new QPushButton(QStringLiteral("保存报告"), this);
    m_progress = new QProgressBar(this);
    m_progressText = new QLabel(this);
    m_verdict = new QLabel(this);
    m_verdict->setAlignment(Qt::AlignCenter);
    QFont big = m_verdict->font();
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    m_verdict->setFont(big);
    // Keeps room for at least one and a half lines of the tripled font.
    m_verdict->setMinimumHeight(QFontMetrics(big).height() * 3 / 2);
    m_reasons = new QLabel(this);
    m_reasons->setObjectName(QStringLiteral("reasons"));
    m_reasons->setWordWrap(true);
    m_reasons->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* tabs = new QTabWidget(this);
    m_cycles = new CycleTable(tabs);
    m_summary = new SummaryTable(tabs);
    tabs->addTab(m_cycles, QStringLiteral("各次循环"));
    tabs->addTab(m_summary, QStringLiteral("汇总"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    buttons->addWidget(m_save);
    auto* right = new QVBoxLayout;
    right->addWidget(m_verdict);
    right->addWidget(m_reasons);
    right->addLayout(buttons);
    right->addWidget(m_progress);
    right->addWidget(m_progressText);
    right->addWidget(tabs, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(planBox);
    layout->addLayout(right, 1);

    connect(m_start, &QPushButton::clicked, this, &GripTestWindow::StartTest);
    connect(m_stop, &QPushButton::clicked, this, &GripTestWindow::StopTest);
    connect(m_save, &QPushButton::clicked, this, &GripTestWindow::SaveReport);
    connect(m_load, &QPushButton::clicked, this, &GripTestWindow::LoadPlan);
    // SetRunning leaves 保存报告 alone, so it is disabled here, until a run ends with files to save.
    SetRunning(false);
    m_save->setEnabled(false);
    ShowVerdict(QStringLiteral("未测试"), palette().color(QPalette::Mid));
    resize(kWantedSize);
}

// The frame round this window is not known before it is shown: the
// console's stands in for it.
void GripTestWindow::ShowBeside(QWidget& console)
{
    // The margins are the gap between the console's frame and its client area; the placement works
    // in frame rectangles, so both sizes are grown by them and the result shrunk again, because
    // setGeometry takes the client area.
    const QRect consoleFrame = console.frameGeometry();
    const QMargins frame(console.geometry().left() - consoleFrame.left(), console.geometry().top() - consoleFrame.top(),
                         consoleFrame.right() - console.geometry().right(),
                         consoleFrame.bottom() - console.geometry().bottom());
    const ui::BesidePlacement placed = ui::PlaceBesideConsole(
        console.screen()->availableGeometry(), consoleFrame, kWantedSize.grownBy(frame), kLeastSize.grownBy(frame));
    // The console is moved only when the placement returned a different frame for it.
    if (placed.console != consoleFrame)
        console.move(placed.console.topLeft());
    setGeometry(placed.window.marginsRemoved(frame));
    show();
}

GripTestWindow::~GripTestWindow() = default;

std::optional<int> GripTestWindow::TestedBoard()
{
    const int board = protocol::ReadFieldNumber(protocol::NormaliseFieldText(m_session.enteredBoard().toStdString()));
    // The broadcast address lies inside the board range but names no single board, so it is
    // refused along with any number outside kBoardIdRange.
    if (!protocol::kBoardIdRange.Contains(board) || board == protocol::BOARD_ID_BROADCAST)
        return std::nullopt;
    return board;
}

void GripTestWindow::StartTest()
{
    if (m_testing)
        return;
    // Checks go from the form to the link to the plan; each failure tells the operator and starts
    // nothing, leaving the last run's results on show.
    const QString windowProblem = m_plan->WindowProblem();
    if (!windowProblem.isEmpty()) {
        Tell(windowProblem);
        return;
    }
    const gripper::Link& link = m_session.link();
    if (!link.isOpen() || link.awaitedPort()) {
        Tell(QStringLiteral("请先在主窗口打开串口，再开始测试。"));
        return;
    }
    const std::optional<int> board = TestedBoard();
    if (!board) {
        Tell(QStringLiteral("夹持测试需要一块电路板的地址：请在主窗口的电路板号中输入 1 至 254。"));
        return;
    }
    griptest::GripPlan plan = m_plan->plan();
    // Limits the plan does not name are filled in before PlanProblem judges it, so the check sees
    // the limits the run will use.
    plan.FillDefaultLimits();
    const QString planProblem = griptest::PlanProblem(plan);
    if (!planProblem.isEmpty()) {
        Tell(QStringLiteral("测试计划无法使用：%1").arg(planProblem));
        return;
    }

    // The old run goes before its folder: replacing m_files destroys the previous QTemporaryDir,
    // which by default removes its folder and the last run's files with it.
    m_run.reset();
    m_files = std::make_unique<QTemporaryDir>();
    m_cycles->Clear();
    m_summary->Clear();
    m_reasons->clear();
    m_save->setEnabled(false);
    m_progress->setRange(0, plan.cycles);
    m_progress->setValue(0);
    m_progressText->setText(QStringLiteral("已完成 0/%1 次").arg(plan.cycles));
    ShowVerdict(QStringLiteral("测试中"), palette().color(QPalette::Highlight));

    m_run = std::make_unique<griptest::GripTestRun>(m_session, *board, plan);
    // When the temporary folder could not be made, the run is given no report folder.
    if (m_files->isValid())
        m_run->SetReportFolder(m_files->path());
    // Connected before Start, so nothing the run emits once started is missed.
    connect(m_run.get(), &griptest::GripTestRun::CycleFinished, this, &GripTestWindow::OnCycle);
    connect(m_run.get(), &griptest::GripTestRun::Progress, this, &GripTestWindow::OnProgress);
    connect(m_run.get(), &griptest::GripTestRun::Finished, this, &GripTestWindow::OnFinished);
    connect(m_run.get(), &griptest::GripTestRun::FileProblem, this,
            [this](const QString& message) { m_reasons->setText(QStringLiteral("记录文件写入失败：%1").arg(message)); });
    // Running is set before Start: should Start emit Finished before returning, OnFinished's
    // SetRunning(false) still comes last.
    SetRunning(true);
    m_run->Start();
}

void GripTestWindow::StopTest()
{
    // The run ends through its own Finished; m_testing stays true until then.
    if (m_run && m_run->running())
        m_run->Abort(QStringLiteral("stopped by the operator"));
}

void GripTestWindow::OnCycle(const griptest::CycleResult& result)
{
    m_cycles->Add(result);
    // The summary is redrawn from the run's totals after every cycle, not only at the end.
    m_summary->Show(m_run->summary());
}

void GripTestWindow::OnProgress(int done, int total, qint64 remainingMs)
{
    m_progress->setValue(done);
    m_progressText->setText(QStringLiteral("已完成 %1/%2 次，剩余约 %3").arg(done).arg(total).arg(Duration(remainingMs)));
}

void GripTestWindow::OnFinished(const griptest::Verdict& verdict)
{
    SetRunning(false);
    // Drawn once more at the end, which also covers a run that ended before any cycle finished.
    m_summary->Show(m_run->summary());
    // Indexed by the outcome's enumerator value, so the colours must keep the order of Outcome's
    // enumerators.
    static const QColor kColors[] = {QColor(0, 140, 60), QColor(200, 0, 0), QColor(220, 120, 0), QColor(120, 0, 0)};
    ShowVerdict(OutcomeLabel(verdict.outcome), kColors[static_cast<int>(verdict.outcome)]);
    QStringList lines;
    // Failed cycles are joined into one line, e.g. cycles 3 and 7 give "第 3、7 次", ahead of the
    // reasons one per line; this text replaces any file-problem message shown during the run.
    if (!verdict.failedCycles.empty()) {
        QStringList cycles;
        for (const int cycle : verdict.failedCycles)
            cycles << QString::number(cycle);
        lines << QStringLiteral("未通过的循环：第 %1 次").arg(cycles.join(QStringLiteral("、")));
    }
    for (const std::string& reason : verdict.reasons)
        lines << QString::fromStdString(reason);
    m_reasons->setText(lines.join(QLatin1Char('\n')));
    // 保存报告 is enabled only when the run has report files to copy.
    m_save->setEnabled(m_run->files().has_value());
}

void GripTestWindow::SaveReport()
{
    const std::optional<griptest::ReportFiles> files = m_run ? m_run->files() : std::nullopt;
    if (!files)
        return;
    const QString folder = m_chooseFolder(this);
    if (folder.isEmpty())
        return;
    QStringList saved;
    // Each of the three files keeps its own name in the chosen folder.
    for (const QString& path : {files->report, files->record, files->cycles}) {
        const QString target = QDir(folder).filePath(QFileInfo(path).fileName());
        // An existing file of that name is removed first because QFile::copy does not overwrite;
        // any failure stops the save, and files already copied stay where they are.
        if (QFile::exists(target) && !QFile::remove(target)) {
            Tell(QStringLiteral("无法覆盖 %1。").arg(QDir::toNativeSeparators(target)));
            return;
        }
        if (!QFile::copy(path, target)) {
            Tell(QStringLiteral("无法保存报告到 %1，请检查该文件夹是否可写、磁盘是否已满。")
                     .arg(QDir::toNativeSeparators(folder)));
            return;
        }
        saved << QFileInfo(target).fileName();
    }
    m_presenter.Show(this, {ui::BoxStyle::Notice, QStringLiteral("温馨提示"),
                            QStringLiteral("报告已保存到 %1：\n%2")
                                .arg(QDir::toNativeSeparators(folder), saved.join(QLatin1Char('\n')))});
}

void GripTestWindow::LoadPlan()
{
    const QString path = m_choosePlanFile(this);
    if (path.isEmpty())
        return;
    // The file is read over the form's current plan, so whatever ReadPlanFile does not set keeps
    // the form's values; on failure the form is left as it was.
    griptest::GripPlan plan = m_plan->plan();
    QString error;
    if (!griptest::ReadPlanFile(path, &plan, &error)) {
        Tell(QStringLiteral("测试计划无法使用：%1").arg(error));
        return;
    }
    // SetPlan also makes this plan the form's base, so the limits from the file reach later runs.
    m_plan->SetPlan(plan);
}

QString GripTestWindow::verdictText() const
{
    return m_verdict->text();
}

void GripTestWindow::ShowVerdict(const QString& text, const QColor& color)
{
    m_verdict->setText(text);
    // The colour goes into the label's own palette as its text colour.
    QPalette palette = m_verdict->palette();
    palette.setColor(QPalette::WindowText, color);
    m_verdict->setPalette(palette);
}

void GripTestWindow::SetRunning(bool running)
{
    // 保存报告 is not touched here: StartTest disables it and OnFinished decides whether it is enabled
    // again.
    m_testing = running;
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    m_load->setEnabled(!running);
    m_plan->setEnabled(!running);
}

// A test that runs keeps its window: closing it would leave the gripper
// cycling with nothing showing it.
void GripTestWindow::closeEvent(QCloseEvent* event)
{
    if (m_testing) {
        event->ignore();
        Tell(QStringLiteral("测试正在进行。请先按“停止测试”（或主窗口的急停），再关闭本窗口。"));
        return;
    }
    QWidget::closeEvent(event);
}

void GripTestWindow::Tell(const QString& text)
{
    m_presenter.Show(this, {ui::BoxStyle::Notice, QStringLiteral("温馨提示"), text});
}

}  // namespace gripwin
