#pragma once
// Keeps the emergency stop in reach while a box of the console is open.
//
// A box (a message box, the About box, a file dialog) holds back the
// operator's input to every other window of the program until it is
// dismissed, as modal boxes do, with one exception: a click on the one
// control left in reach goes through. Qt's own modality cannot make that
// exception (it drops a click on a window behind a modal one before any
// widget sees it), so the boxes that the console owns are shown without it
// and this filter holds the input back instead. The box's own popups
// (completion lists, drop-downs, menus, tooltips) take input as they would
// under Qt's modality.

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class QPoint;
class QWindow;

namespace console {

class BoxModality : public QObject {
public:
    // `console` owns the boxes; `reachable` (a control of the console)
    // takes clicks while they are open.
    BoxModality(QWidget& console, QWidget& reachable);

    // The box that takes input now; none when no box is open.
    QWidget* topBox() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeOver(QWidget* window);
    void Release(QWidget* window);
    static void ActivateSoon(QWidget* box);
    bool IsBlocked(const QWindow* window) const;
    static const QWindow* InputReceiver(const QWindow* window);
    bool FollowsControlPress(const QWindow* window, const QEvent* event);
    bool IsOnControl(const QWindow* window, const QPoint& at) const;

    QWidget& m_console;
    QWidget& m_reachable;
    QList<QPointer<QWidget>> m_boxes;  // oldest first
    bool m_pressOnControl = false;
};

}  // namespace console
