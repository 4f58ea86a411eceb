#pragma once
// The grip-test window beside the console: the plan, 开始测试 and 停止测试,
// the progress with the time left, the cycles as they finish, the summary
// and a large verdict, and 保存报告. The test runs on the console's session,
// on the port it has open and the board address it has entered; the stop
// from the console (急停, F12) ends it.

#include "griptest/GripTestRun.h"
#include "ui/MessagePresenter.h"

#include <QSize>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace gripper {
class Session;
}

namespace gripwin {

class CycleTable;
class PlanForm;
class SummaryTable;

class GripTestWindow : public QWidget {
    Q_OBJECT

public:
    // Asks for a folder (the report's or a plan file's); empty when the
    // operator cancels.
    using ChooseFolder = std::function<QString(QWidget* owner)>;
    using ChoosePlanFile = std::function<QString(QWidget* owner)>;

    GripTestWindow(gripper::Session& session, QWidget* console, ui::MessagePresenter& presenter,
                   ChooseFolder chooseFolder = {}, ChoosePlanFile choosePlanFile = {});
    ~GripTestWindow() override;

    // Shows the window for the first time beside `console`, without covering
    // it (see ui/BesideConsole.h); the console moves if the two must share
    // the screen.
    void ShowBeside(QWidget& console);
    static constexpr QSize kWantedSize{1000, 560};
    static constexpr QSize kLeastSize{640, 400};

    void StartTest();
    void StopTest();
    void SaveReport();
    void LoadPlan();

    PlanForm& planForm() { return *m_plan; }
    const griptest::GripTestRun* run() const { return m_run.get(); }
    // From 开始测试 until the run has ended (its stop frame out, when it
    // was stopped).
    bool testing() const { return m_testing; }
    QString verdictText() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The board the console addresses, when it is one board's address.
    std::optional<int> TestedBoard();
    void OnCycle(const griptest::CycleResult& result);
    void OnProgress(int done, int total, qint64 remainingMs);
    void OnFinished(const griptest::Verdict& verdict);
    void ShowVerdict(const QString& text, const QColor& color);
    void SetRunning(bool running);
    void Tell(const QString& text);

    gripper::Session& m_session;
    ui::MessagePresenter& m_presenter;
    ChooseFolder m_chooseFolder;
    ChoosePlanFile m_choosePlanFile;
    PlanForm* m_plan = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_save = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QLabel* m_verdict = nullptr;
    QLabel* m_reasons = nullptr;
    CycleTable* m_cycles = nullptr;
    SummaryTable* m_summary = nullptr;
    // The files of the last run, kept until the next one starts or the
    // window goes; 保存报告 copies them where the operator chooses.
    std::unique_ptr<QTemporaryDir> m_files;
    // Kept until the next run starts: a run ends only once its stop frame
    // has gone out.
    std::unique_ptr<griptest::GripTestRun> m_run;
    bool m_testing = false;
};

}  // namespace gripwin
