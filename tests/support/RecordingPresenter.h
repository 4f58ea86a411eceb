#pragma once
// Stands in for the operator at the console's message boxes: records each
// box and dismisses it, after `whileOpen` has run (to let time pass, or to
// act, while the box would be open).

#include "ui/MessagePresenter.h"

#include <QList>
#include <QStringList>
#include <functional>

class RecordingPresenter final : public ui::MessagePresenter {
public:
    void Show(QWidget*, const ui::BoxRequest& request) override
    {
        shown.append(request);
        if (whileOpen)
            whileOpen();
    }

    QStringList texts() const
    {
        QStringList out;
        for (const ui::BoxRequest& r : shown)
            out.append(r.text);
        return out;
    }

    QList<ui::BoxRequest> shown;
    std::function<void()> whileOpen;
};
