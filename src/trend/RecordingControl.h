#pragma once
// Starting and stopping a recording at the operator's request: asks for the
// base file name, creates the files, and tells the operator once when a
// recording cannot start or had to stop.

#include "trend/Recording.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace gripper {
class Link;
}

namespace ui {
class MessagePresenter;
}

namespace trend {

class RecordingControl : public QObject {
    Q_OBJECT

public:
    // Returns the base name chosen (without .csv), or an empty text when
    // the operator cancelled. `suggested` is a full path.
    using ChooseBase = std::function<QString(QWidget* owner, const QString& suggested)>;
    // The line a recording is made on, as its traffic file names it.
    struct Line {
        QString port;
        QString board;
    };

    // `now` reads the monotonic clock the recorded times come from.
    RecordingControl(QWidget* owner, ui::MessagePresenter& presenter, ChooseBase chooseBase,
                     std::function<double()> now);
    ~RecordingControl() override;

    // Tells where the next recordings are made; unnamed until set.
    void SetLineDescription(std::function<Line()> describe) { m_describeLine = std::move(describe); }
    // The link's port, and the address its replies are taken from (what the
    // board field shows, before any command was sent).
    static Line LineOf(const gripper::Link& link, const QString& boardField);

    // Stops a recording, or asks for a name and starts one.
    void Toggle();
    bool Start(const QString& base);
    void Stop();

    // The recording in progress, if any.
    Recording* active() const { return m_recording.get(); }
    // The name the next recording is offered under.
    QString SuggestedBase() const;

    // The file dialog, with a question before files are replaced.
    static QString AskForBase(QWidget* owner, const QString& suggested);

signals:
    void RecordingChanged(bool recording);

private:
    void OnFailed(const QString& message);
    void Tell(const QString& message);

    QWidget* m_owner;
    ui::MessagePresenter& m_presenter;
    ChooseBase m_chooseBase;
    std::function<double()> m_now;
    std::function<Line()> m_describeLine;
    std::unique_ptr<Recording> m_recording;
    QString m_lastFolder;
};

}  // namespace trend
